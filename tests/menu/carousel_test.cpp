// The level carousel: drag along z within its clamp, the snap on release, the selection and its
// class-wide notification.
#include <gtest/gtest.h>

#include "carouselRig.h"
#include "platform/core/log.h"

using namespace platform;
using namespace menutest;

namespace {

// Plays finger input against a four-card carousel in a live scene and checks where it comes to
// rest and what it announces. Card i is in place when the carousel stands at z = -3i, so its range
// runs from -9 to 0. A release looks for the nearest numbered card, updates the static
// selectedIndex, tells the subscribers if the selection changed, and glides there; SetSelected
// goes straight to a card and raises even for the same index. Index and subscriber list belong to
// the class and outlive a scene, so they are reset around each test.
struct Carousel : ::testing::Test {
  Scene scene;
  Runtime loop{scene};
  std::unique_ptr<CarouselRig> rig;
  std::vector<int> heard;
  // Declared after heard, so it is destroyed before the vector its callback writes to.
  CallbackList<int>::Subscription listening;

  void SetUp() override {
    Time::reset();
    Screen::reset();
    resetClassWide();
    rig = std::make_unique<CarouselRig>(scene, 4);
    // Subscribed last, after the reset has emptied the class-wide list and the rig is built, so
    // heard holds just what the test itself causes.
    listening = zScrollController::onSelectionChanged.subscribe([this](int s) { heard.push_back(s); });
  }
  // Runs while the fixture's members are still alive, so no class-wide state of this test reaches
  // the next one.
  void TearDown() override { resetClassWide(); }
  InputSystem& in() { return scene.system<InputSystem>(); }
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) loop.frame(1.0f / 60);
  }
  // Puts the carousel where a drag would have left it, then releases the pointer somewhere
  // off the carousel, and lets the glide finish.
  void restAtAndRelease(float z) {
    // Written straight to the transform, so no drag is involved; it is the release below that
    // makes the carousel look for a card.
    rig->scroll()->setPosition({0, 0, z});
    in().pointerDown(CarouselRig::screenOf(5, 5));
    frames();
    in().pointerUp(CarouselRig::screenOf(5, 5));
    // 20 frames are a third of a second, longer than the 0.2 s glide.
    frames(20);
  }
};

}  // namespace

TEST_F(Carousel, ReleaseOnTheRestingCarouselRaisesNothing) {
  frames();
  // Makes card 1 the selection and -3 its resting place, so the release that follows has neither
  // an index to change nor a distance to cover.
  rig->carousel->SetSelected(1);
  frames();
  EXPECT_FLOAT_EQ(rig->z(), -3);
  // Drops the 1 that SetSelected announced, which would otherwise hide whether the release raised
  // anything.
  heard.clear();
  restAtAndRelease(-3);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(zScrollController::selectedIndex, 1);
  EXPECT_FLOAT_EQ(rig->z(), -3);
}

TEST_F(Carousel, DragMovesOnlyZWithinTheClampAndTheReleaseSnapsToTheNearestCard) {
  struct Case {
    const char* what;
    float dx, dz;    // the finger's move after pressing, in world units
    float draggedZ;  // where the carousel is while still held
    int selected;    // after the release
    float restZ;     // after the glide
    bool raised;
  };
  // With cards 3 apart the snap changes over at 1.5: at -1.4 card 0 is 1.4 away and card 1 is 1.6,
  // so 0 stays selected; at -1.6 it is the other way round. A drag of -20 stops at -9, card 3.
  // Rows that end on card 0 raise nothing, because each case starts with 0 selected.
  const Case cases[] = {
      {"a short way back", 0, -4, -4, 1, -3, true},
      {"past the lower bound", 0, -20, -9, 3, -9, true},
      {"past the upper bound", 0, 5, 0, 0, 0, false},
      {"sideways, a little back", 4, -1.4f, -1.4f, 0, 0, false},
      {"sideways, over half a card", -6, -1.6f, -1.6f, 1, -3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig->scroll()->setPosition({0, 0, 0});
    // Set directly, not through SetSelected, so the starting state of the case announces nothing
    // and starts no movement.
    zScrollController::selectedIndex = 0;
    // Brings physics up to date with the position just written, as the press below has to land on
    // the carousel.
    Physics::syncTransforms();
    frames();
    heard.clear();
    // Pressed away from the centre on purpose: the carousel must move by the finger's travel, not
    // jump to the finger. A move of -4 has to give z = -4, not 0.3 - 4 = -3.7.
    in().pointerDown(CarouselRig::screenOf(0.2f, 0.3f));
    frames();
    in().pointerMove(CarouselRig::screenOf(0.2f + c.dx, 0.3f + c.dz));
    frames(2);
    Vector3 held = rig->scroll()->position();
    EXPECT_FLOAT_EQ(held.x, 0);
    EXPECT_FLOAT_EQ(held.y, 0);
    EXPECT_NEAR(held.z, c.draggedZ, 1e-4f);
    EXPECT_TRUE(heard.empty()) << "nothing is announced while the finger is down";

    in().pointerUp();
    frames();
    EXPECT_EQ(zScrollController::selectedIndex, c.selected);
    EXPECT_EQ(heard, c.raised ? std::vector<int>{c.selected} : std::vector<int>{})
        << "the selection is announced as the glide begins";
    // Together with the frame after the release this makes 16 frames, about 0.27 s, enough for the
    // 0.2 s glide to end.
    frames(15);
    EXPECT_NEAR(rig->z(), c.restZ, 1e-4f);
    EXPECT_FLOAT_EQ(rig->scroll()->position().x, 0);
  }
}

// First times a glide from -4 to -3, then interrupts one on its way from -7 to -6.
TEST_F(Carousel, TheGlideTakesAFifthOfASecondAndAPressTakesTheCarouselFromIt) {
  frames();
  rig->scroll()->setPosition({0, 0, -4});
  Physics::syncTransforms();
  in().pointerDown(CarouselRig::screenOf(0, 0));
  frames();
  in().pointerUp();
  frames();
  // Read after the frame that handled the release, so the loop below runs to 0.2 s from there. Its
  // 1e-4 allowance keeps float rounding from adding a frame.
  float t0 = Time::time();
  frames(6);  // 0.1 s
  EXPECT_GT(rig->z(), -4);
  EXPECT_LT(rig->z(), -3);
  while (Time::time() - t0 < 0.2f - 1e-4f) frames();
  EXPECT_NEAR(rig->z(), -3, 1e-4f);

  // A press during a glide: the finger wins, and the old glide writes no more.
  rig->scroll()->setPosition({0, 0, -7});
  Physics::syncTransforms();
  // Press and release fall between two frames, and the release must still start a glide: from -7,
  // card 2 at -6 is 1 away and card 3 at -9 is 2 away.
  in().pointerDown(CarouselRig::screenOf(0, 0));
  in().pointerUp();
  frames(3);
  float gliding = rig->z();
  // These two bounds prove that the glide is really under way; without them the rest could pass
  // with nothing to interrupt.
  ASSERT_GT(gliding, -7);
  ASSERT_LT(gliding, -6);
  in().pointerDown(CarouselRig::screenOf(0, 0));
  frames();
  float pressed = rig->z();
  in().pointerMove(CarouselRig::screenOf(0, 1));
  // Longer than a whole glide, so an old one still writing would have pulled the carousel to -6 by
  // now.
  frames(20);
  EXPECT_NEAR(rig->z(), pressed + 1, 1e-4f) << "the carousel stays under the held finger";
}

// Distances are taken in all axes. At -4.5 cards 1 and 2 are both 1.5 away and the earlier wins.
// At -5 card 2 is only 1 away in z, but 3 units sideways make it about 3.16, so card 1 wins at 2.
// A card whose name is not a number is passed over: at -3.5 card 1 would win at 0.5, yet card 2 is
// taken at 2.5.
TEST_F(Carousel, NearestCardByFullDistanceEarlierOnATieAndOnlyDecimalNames) {
  struct Case {
    const char* what;
    float restZ;   // where the release finds the carousel
    int sideways;  // card moved 3 units along x (-1: none)
    int renamed;   // card given a name that is not a number (-1: none)
    int selected;
    float finalZ;
  };
  const Case cases[] = {
      {"tie between cards 1 and 2", -4.5f, -1, -1, 1, -3},
      {"card 2 nearer in z, farther in space", -5, 2, -1, 1, -3},
      {"the nearest card has no number", -3.5f, -1, 1, 2, -6},
      {"no number on the tie's first card", -4.5f, -1, 1, 2, -6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 4; ++i) {
      Transform* card = rig->scroll()->getChild(i);
      // Names and positions of all four cards are written anew in each case, so a rename or a
      // sideways move does not leak into the next.
      card->gameObject()->name = i == c.renamed ? "two" : decimal(i);
      card->setLocalPosition({i == c.sideways ? 3.0f : 0.0f, 0, kCardStep * i});
    }
    // No case expects 0, so each release has a change to announce.
    zScrollController::selectedIndex = 0;
    heard.clear();
    restAtAndRelease(c.restZ);
    EXPECT_EQ(zScrollController::selectedIndex, c.selected);
    EXPECT_EQ(heard, std::vector<int>{c.selected});
    EXPECT_NEAR(rig->z(), c.finalZ, 1e-4f);
  }
}

TEST_F(Carousel, CardsWithoutNumbersOrNoCardsLeaveTheCarouselAlone) {
  // Leaves no card with a number, so the release has no candidate: the carousel stays at -4
  // instead of snapping to -3, and the index is untouched.
  for (Transform* card : rig->scroll()->children()) card->gameObject()->name = "card";
  restAtAndRelease(-4);
  EXPECT_FLOAT_EQ(rig->z(), -4);
  EXPECT_EQ(zScrollController::selectedIndex, 0);
  EXPECT_TRUE(heard.empty());
}

TEST_F(Carousel, SetSelectedLandsAtOnceAndAlwaysRaises) {
  frames();
  rig->carousel->SetSelected(2);
  EXPECT_EQ(zScrollController::selectedIndex, 2);
  EXPECT_EQ(heard, std::vector<int>{2}) << "raised inside the call";
  frames();
  EXPECT_FLOAT_EQ(rig->z(), -6) << "in place by the end of the frame";
  // Here the call differs from a release, which stays silent when the selection is unchanged.
  rig->carousel->SetSelected(2);
  EXPECT_EQ(heard, (std::vector<int>{2, 2})) << "the same index is announced again";

  // Every subscriber hears, in subscription order; one that left hears nothing.
  std::vector<std::string> order;
  auto a = zScrollController::onSelectionChanged.subscribe([&](int) { order.push_back("a"); });
  auto b = zScrollController::onSelectionChanged.subscribe([&](int) { order.push_back("b"); });
  // Leaves before c joins, which shows that a removal disturbs neither b's place nor the order of
  // later arrivals.
  a.reset();
  auto c = zScrollController::onSelectionChanged.subscribe([&](int) { order.push_back("c"); });
  rig->carousel->SetSelected(0);
  EXPECT_EQ(order, (std::vector<std::string>{"b", "c"}));

  // Selected during a glide: the carousel ends on the selected card, not where the glide went.
  rig->scroll()->setPosition({0, 0, -4});
  Physics::syncTransforms();
  in().pointerDown(CarouselRig::screenOf(0, 0));
  in().pointerUp();
  frames(2);
  // The glide from -4 was heading for card 1 at -3; card 3 puts the carousel at -9, so the two
  // outcomes cannot be confused.
  rig->carousel->SetSelected(3);
  frames(20);
  EXPECT_FLOAT_EQ(rig->z(), -9);

  // Created just before the bad call, so a captured line can only come from there on.
  LogCapture log;
  heard.clear();
  // One past the last card, whose index is 3. The call must leave the index alone, raise nothing
  // and write to the log.
  rig->carousel->SetSelected(4);
  EXPECT_EQ(zScrollController::selectedIndex, 3) << "no card 4: nothing changes";
  EXPECT_TRUE(heard.empty());
  EXPECT_FALSE(log.lines().empty());
}

namespace {
// Subscribes while enabled, as the start menu does.
struct Listener : Behaviour {
  // Filled in by the scene builder after addComponent returns. The callback reads it when it is
  // called, not when it subscribes, so it has to be set before the first selection.
  std::vector<int>* heard = nullptr;
  CallbackList<int>::Subscription sub;
  void onEnable() override {
    sub = zScrollController::onSelectionChanged.subscribe([this](int s) { heard->push_back(s); });
  }
  void onDisable() override { sub.reset(); }
};
}  // namespace

TEST(CarouselReload, SelectionAndSubscribersOutliveTheSceneThatMadeThem) {
  Time::reset();
  Screen::reset();
  resetClassWide();
  Scene scene;
  Runtime loop(scene);
  std::vector<int> heard;
  // Gains one rig per load; back() is the rig of the scene now running.
  std::vector<std::unique_ptr<CarouselRig>> rigs;
  scene.registerBuilder(0, [&](Scene& s) {
    rigs.push_back(std::make_unique<CarouselRig>(s, 4));
    s.createObject("menu")->addComponent<Listener>()->heard = &heard;
  });
  // The load is carried out by the next frame, so the rig exists only after it.
  scene.loadScene(0);
  loop.frame(1.0f / 60);
  rigs.back()->carousel->SetSelected(3);
  EXPECT_EQ(heard, std::vector<int>{3});
  scene.loadScene(0);
  loop.frame(1.0f / 60);
  EXPECT_EQ(zScrollController::selectedIndex, 3);
  EXPECT_EQ(zScrollController::onSelectionChanged.size(), 1)
      << "the old scene's listener left on its way out";
  heard.clear();
  rigs.back()->carousel->SetSelected(1);
  EXPECT_EQ(heard, std::vector<int>{1});
  // This test has no fixture to clean up after it, so it clears the class-wide state itself.
  resetClassWide();
}
