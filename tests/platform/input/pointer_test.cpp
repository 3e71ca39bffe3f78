/*
 * Checks how pointer, touch, key and axis events become the state that game code reads during a
 * frame. The tests feed events to a scene's InputSystem, then call sampleInput(), or run a Runtime
 * frame, and compare what can be read with what is expected. Events fed between two samples are
 * seen together at the second one, so the order of feeding and sampling decides which frame an
 * edge belongs to. One test reads through a behaviour to cover update() and fixedUpdate(), and the
 * last goes through the static Input calls.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"
#include "platform/window/screen.h"
#include "support/freshState.h"

using namespace platform;

namespace {

using Fresh = test::FreshTest;

// The three readings of button 0 in one frame, compared as a whole. The stream operator lets a
// failed expectation print them by name.
struct Edges {
  bool held, down, up;
  friend bool operator==(const Edges&, const Edges&) = default;
  friend std::ostream& operator<<(std::ostream& o, const Edges& e) {
    return o << "{held " << e.held << ", down " << e.down << ", up " << e.up << "}";
  }
};
Edges edges(const InputSystem& in) {
  return {in.getMouseButton(0), in.getMouseButtonDown(0), in.getMouseButtonUp(0)};
}

// Reads the pointer in update(), as the game's behaviours do.
class PointerReader : public Behaviour {
 public:
  std::vector<Edges> seen;
  // Counts fixed steps, not presses: one press adds as many as its frame has steps.
  int fixedDowns = 0;
  void update() override {
    seen.push_back({Input::getMouseButton(0), Input::getMouseButtonDown(0), Input::getMouseButtonUp(0)});
  }
  void fixedUpdate() override { fixedDowns += Input::getMouseButtonDown(0) ? 1 : 0; }
};

}  // namespace

using PointerEdges = Fresh;

TEST_F(PointerEdges, PressHeldAndReleaseHoldForOneFrameEachAndBothMayComeInOneFrame) {
  Scene scene;
  InputSystem& in = scene.system<InputSystem>();
  enum Ev { Down, Up };
  struct Frame {
    std::vector<Ev> events;
    Edges expect;
  };
  // The rows share one InputSystem, so each depends on the state the rows before it left. The
  // second Down in a row yields no edge because the button was held already, and the last Up
  // yields none because it was already released.
  const std::vector<Frame> frames = {
      {{Down}, {true, true, false}},     {{}, {true, false, false}},
      {{Up}, {false, false, true}},      {{}, {false, false, false}},
      {{Down, Up}, {false, true, true}},  // a tap inside one frame: seen pressed and released, not held
      {{}, {false, false, false}},       {{Down}, {true, true, false}},
      {{Up, Down}, {true, true, true}},  // released and pressed again in one frame: still held
      {{Down}, {true, false, false}},    // a second down while held is not a new press
      {{Up}, {false, false, true}},      {{Up}, {false, false, false}},
  };
  for (std::size_t i = 0; i < frames.size(); ++i) {
    for (Ev e : frames[i].events) e == Down ? in.pointerDown({10, 20}) : in.pointerUp({10, 20});
    in.sampleInput();
    EXPECT_EQ(edges(in), frames[i].expect) << "frame " << i;
  }
}

// The edge belongs to the rendered frame, not to a step of the simulation, so a frame with several
// fixed steps repeats it in each of them.
TEST_F(PointerEdges, BehavioursSeeEachEdgeInExactlyOneUpdateAndEveryFixedStepOfThatFrame) {
  Scene scene;
  Runtime loop(scene);
  auto* reader = scene.createObject("reader")->addComponent<PointerReader>();
  InputSystem& in = scene.system<InputSystem>();
  loop.frame(1.0f / 60);
  in.pointerDown({5, 5});
  // The clock stands at about 0.0167 s after the first frame and at 0.0667 s after this one, which
  // passes 0.02, 0.04 and 0.06. The next frame passes 0.08, so a press edge that lingered would
  // raise the count to 4.
  loop.frame(0.05f);  // three fixed steps in this frame (at 0.02, 0.04 and 0.06 s)
  loop.frame(1.0f / 60);
  in.pointerUp({5, 5});
  loop.frame(1.0f / 60);
  // Entry 0 is the idle frame before the press, so the press, hold and release are entries 1 to 3.
  ASSERT_EQ(reader->seen.size(), 4u);
  EXPECT_EQ(reader->seen[1], (Edges{true, true, false}));
  EXPECT_EQ(reader->seen[2], (Edges{true, false, false}));
  EXPECT_EQ(reader->seen[3], (Edges{false, false, true}));
  EXPECT_EQ(reader->fixedDowns, 3) << "every fixed step of the press frame sees the press";
}

TEST_F(PointerEdges, TheFirstFingerIsThePrimaryPointerAsTheMouseIs) {
  Scene scene;
  InputSystem& in = scene.system<InputSystem>();
  in.touch(7, TouchPhase::Began, {100, 200});
  in.sampleInput();
  EXPECT_EQ(edges(in), (Edges{true, true, false}));
  EXPECT_EQ(in.mousePosition(), (Vector2{100, 200}));
  in.touch(9, TouchPhase::Began, {300, 400});  // a second finger changes nothing
  in.touch(7, TouchPhase::Moved, {110, 210});
  in.sampleInput();
  EXPECT_EQ(edges(in), (Edges{true, false, false}));
  EXPECT_EQ(in.mousePosition(), (Vector2{110, 210}));
  EXPECT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Moved);
  // The delta is measured from the last sampled position: (110, 210) less (100, 200).
  EXPECT_EQ(in.getTouch(0).deltaPosition, (Vector2{10, 10}));
  EXPECT_EQ(in.getTouch(1).phase, TouchPhase::Began);
  // Finger 9 is still down and moves in the same frame, yet it does not take over as the primary
  // pointer, so the release edge appears and the position stays with finger 7.
  in.touch(7, TouchPhase::Ended, {110, 210});
  in.touch(9, TouchPhase::Moved, {320, 420});
  in.sampleInput();
  EXPECT_EQ(edges(in), (Edges{false, false, true}))
      << "lifting the first finger releases, whatever others do";
  EXPECT_EQ(in.mousePosition(), (Vector2{110, 210})) << "other fingers do not move the pointer";
  in.sampleInput();
  EXPECT_EQ(in.touchCount(), 1) << "ended touches are gone the frame after";
  EXPECT_EQ(in.getTouch(5).phase, TouchPhase::Ended) << "out of range reads an ended touch";
  in.touch(42, TouchPhase::Moved, {1, 1});  // a finger never seen going down is ignored
  in.sampleInput();
  EXPECT_EQ(in.touchCount(), 1);
}

TEST_F(PointerEdges, KeysHaveEdgesAndDirectionKeysCountAsAHeldPress) {
  Scene scene;
  InputSystem& in = scene.system<InputSystem>();
  in.key(KeyCode::Space, true);
  in.sampleInput();
  EXPECT_TRUE(in.getKeyDown(KeyCode::Space));
  EXPECT_TRUE(in.getKey(KeyCode::Space));
  EXPECT_FALSE(in.getMouseButton(0)) << "space is not a direction key";
  in.key(KeyCode::Space, false);
  // Space goes up and the arrow goes down before one sample. The new press edge therefore comes
  // from the arrow, as space never counted as a press.
  in.key(KeyCode::RightArrow, true);
  in.sampleInput();
  EXPECT_TRUE(in.getKeyUp(KeyCode::Space));
  EXPECT_FALSE(in.getKey(KeyCode::Space));
  EXPECT_EQ(edges(in), (Edges{true, true, false}));
  EXPECT_FLOAT_EQ(in.getAxis("Horizontal"), 1);
  in.key(KeyCode::W, true);
  // The mouse joins the held keys: the primary stays held, and the tap is a press that began
  // (the match starts on one while a key steers).
  in.pointerDown({50, 50});
  in.sampleInput();
  EXPECT_EQ(edges(in), (Edges{true, true, false}));
  in.sampleInput();
  EXPECT_EQ(edges(in), (Edges{true, false, false}));
  // Right and W together give (1, 1), which is scaled to length 1, so each axis reads 1 / sqrt(2).
  // The pointer is down as well but has not moved from where it pressed, so it adds no steering.
  EXPECT_NEAR(in.getAxis("Horizontal"), 0.7071f, 1e-4f) << "diagonals are no longer than 1";
  EXPECT_NEAR(in.getAxis("Vertical"), 0.7071f, 1e-4f);
  in.pointerUp({50, 50});
  in.key(KeyCode::RightArrow, false);
  in.sampleInput();
  // Two of the three sources let go here. The release edge waits for the last one, since the press
  // is the union of the pointer and the direction keys.
  EXPECT_EQ(edges(in), (Edges{true, false, false})) << "W still holds the press";
  in.key(KeyCode::W, false);
  in.sampleInput();
  EXPECT_EQ(edges(in), (Edges{false, false, true}));
  EXPECT_EQ(in.getAxis("Vertical"), 0);
}

TEST_F(PointerEdges, FloatingJoystickAppearsWherePressBeginsAndFollowsWithinItsRadius) {
  Scene scene;
  InputSystem& in = scene.system<InputSystem>();
  in.joystickRadius = 100;
  struct Step {
    bool down, up;
    Vector2 pointer;
    Vector2 axes;
    bool active;
  };
  // An axis is the pointer's offset from the press point divided by the radius of 100: 250 - 200
  // gives 0.5 and 220 - 300 gives -0.8. At x = 500 the offset of 300 is cut to 1. On release the
  // axes drop to 0 although the pointer is then 60 pixels from the centre.
  const std::vector<Step> steps = {
      {true, false, {200, 300}, {0, 0}, true},      {false, false, {250, 300}, {0.5f, 0}, true},
      {false, false, {200, 220}, {0, -0.8f}, true}, {false, false, {500, 300}, {1, 0}, true},  // clamped
      {false, false, {200, 300}, {0, 0}, true},     {false, true, {260, 300}, {0, 0}, false},
      {true, false, {400, 100}, {0, 0}, true},  // a new press puts the joystick where it begins
      {false, false, {400, 150}, {0, 0.5f}, true},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    if (s.down)
      in.pointerDown(s.pointer);
    else if (s.up)
      in.pointerUp(s.pointer);
    else
      in.pointerMove(s.pointer);
    in.sampleInput();
    EXPECT_NEAR(in.getAxis("Horizontal"), s.axes.x, 1e-5f) << "step " << i;
    EXPECT_NEAR(in.getAxis("Vertical"), s.axes.y, 1e-5f) << "step " << i;
    EXPECT_EQ(in.joystick().active, s.active) << "step " << i;
    if (s.active) {
      // The drawn handle is held inside the radius too, not just the axes; the extra 0.001 allows
      // for float rounding.
      EXPECT_LE((in.joystick().handle - in.joystick().center).magnitude(), 100.001f);
    }
  }
  EXPECT_EQ(in.joystick().center, (Vector2{400, 100}));

  // Without a joystick on screen a press moves no axes; held values win over everything.
  in.joystickEnabled = false;
  // The last step left the pointer down, so it is released and sampled first, which makes the next
  // press a new one. Its 80 pixel drag would read 0.8 if the joystick were still on.
  in.pointerUp({400, 150});
  in.sampleInput();
  in.pointerDown({10, 10});
  in.pointerMove({90, 10});
  in.sampleInput();
  EXPECT_EQ(in.getAxis("Horizontal"), 0);
  in.setAxis("Horizontal", -0.25f);
  in.setAxis("Vertical", 7);  // clamped
  in.sampleInput();
  EXPECT_FLOAT_EQ(in.getAxis("Horizontal"), -0.25f);
  EXPECT_FLOAT_EQ(in.getAxis("Vertical"), 1);
  // Clearing gives the axis back to the keys and the joystick. No key is held and the joystick is
  // off, so it reads 0.
  in.clearAxis("Horizontal");
  in.sampleInput();
  EXPECT_EQ(in.getAxis("Horizontal"), 0);
}

TEST_F(PointerEdges, DefaultJoystickRadiusScalesWithTheScreen) {
  Scene scene;
  InputSystem& in = scene.system<InputSystem>();
  Screen::setSize(1080, 1920);
  in.pointerDown({500, 500});
  in.sampleInput();
  // The radius is 0.12 * 1080 = 129.6 pixels, so a drag of 64.8 pixels is half of it.
  in.pointerMove({500 + 0.06f * 1080, 500});
  in.sampleInput();
  EXPECT_NEAR(in.getAxis("Horizontal"), 0.5f, 1e-4f) << "the radius is 12% of the shorter side";
}

TEST_F(PointerEdges, StaticCallsReadTheCurrentScenesSystemAndUnknownAxesReadZero) {
  EXPECT_FALSE(Input::getMouseButton(0)) << "no scene: nothing is pressed";
  EXPECT_EQ(Input::getAxis("Horizontal"), 0);
  Scene scene;
  // Creating the scene is enough to make it the one that the static calls use; nothing is
  // registered by hand.
  Input::system()->pointerDown({3, 4});
  Input::system()->sampleInput();
  EXPECT_TRUE(Input::getMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), (Vector3{3, 4, 0}));
  EXPECT_EQ(Input::system(), &scene.system<InputSystem>());
  LogCapture log;
  EXPECT_EQ(Input::getAxis("Jump"), 0);
  EXPECT_EQ(Input::getAxis("Jump"), 0);
  EXPECT_EQ(log.count("Input axis Jump is not set up"), 1) << "reported once, not every frame";
  // Button 0 is down and on its press edge at this point, so these show that other indices,
  // negative ones included, do not fall back to it.
  EXPECT_FALSE(Input::getMouseButton(7));
  EXPECT_FALSE(Input::getMouseButtonDown(-1));
}
