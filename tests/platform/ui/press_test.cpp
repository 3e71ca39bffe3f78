#include "uiFixture.h"

using namespace platform;
using uitest::UiScene;

namespace {

struct Board : UiScene {
  void SetUp() override {
    UiScene::SetUp();
    makeScene();
    // A 200 x 100 button at the canvas centre; on 540 x 960 the canvas scale is 0.5, so it
    // covers screen x 220..320, y 455..505.
    GameObject* b =
        element("button", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    image = b->addComponent<UIImage>();
    button = b->addComponent<Button>();
    sub = button->onClick.subscribe([this] { ++clicks; });
    // A label on top of the button: not blocking, so presses on it reach the button below.
    element("label", b->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})
        ->addComponent<Text>()
        ->setText("Play");
    // A blocking panel at the top, and a plain picture (not blocking) at the bottom.
    GameObject* p = element("panel", canvas->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 200});
    p->addComponent<UIImage>()->raycastTarget = true;
    element("picture", canvas->transform(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 200})
        ->addComponent<UIImage>();
    frame();
  }
  void press(Vector2 at) {
    input->pointerDown(at);
    frame();
  }
  void release(Vector2 at) {
    input->pointerUp(at);
    frame();
  }
  UIImage* image = nullptr;
  Button* button = nullptr;
  int clicks = 0;
  CallbackList<>::Subscription sub;
};

}  // namespace

TEST_F(Board, AClickIsAPressAndAReleaseOnTheButton) {
  press({270, 480});
  EXPECT_TRUE(button->isPressed());
  EXPECT_FALSE(image->color() * Color::white() == Color::black());
  EXPECT_EQ(clicks, 0);
  release({275, 470});
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->isPressed());

  // Dragged off before the release: no click; the pressed look goes while off it.
  press({270, 480});
  input->pointerMove({100, 700});
  frame();
  EXPECT_FALSE(button->isPressed());
  release({100, 700});
  EXPECT_EQ(clicks, 1);
  // A press that starts elsewhere and ends on the button is no click either.
  press({100, 300});
  release({270, 480});
  EXPECT_EQ(clicks, 1);
  // A tap: down and up within one frame.
  input->pointerDown({270, 480});
  input->pointerUp({270, 480});
  frame();
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(Input::getMouseButtonDown(0)) << "nor does the game see the tap";
}

// What the game reads while the UI holds a press: no pointer, no tap edge, no joystick.
TEST_F(Board, PressesOnButtonsAndBlockingElementsDoNotReachTheGame) {
  struct Case {
    const char* where;
    Vector2 at;
    bool game;
  } cases[] = {{"button", {270, 480}, false},
               {"label on the button", {250, 470}, false},
               {"blocking panel", {50, 920}, false},
               {"plain picture", {50, 40}, true},
               {"empty canvas", {100, 300}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    input->pointerDown(c.at);
    frame();
    EXPECT_EQ(Input::getMouseButtonDown(0), c.game);
    EXPECT_EQ(Input::getMouseButton(0), c.game);
    EXPECT_EQ(input->joystick().active, c.game);
    input->pointerMove(c.at + Vector2{60, 0});
    frame();
    EXPECT_EQ(Input::getAxis("Horizontal") > 0.5f, c.game);
    input->pointerUp(c.at);
    frame();
    EXPECT_EQ(Input::getMouseButtonUp(0), c.game);
    EXPECT_FALSE(input->pressClaimed());
  }
}

TEST_F(Board, HiddenOrDisabledElementsTakeNoPress) {
  struct Case {
    const char* what;
    std::function<void(bool)> hide;
  } cases[] = {
      {"object inactive", [this](bool h) { button->gameObject()->setActive(!h); }},
      {"canvas inactive", [this](bool h) { canvas->gameObject()->setActive(!h); }},
      {"button disabled",
       [this](bool h) {
         button->setEnabled(!h);
         image->setEnabled(!h);
       }},
      {"not interactable", [this](bool h) { button->interactable = !h; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.hide(true);
    frame();
    press({270, 480});
    EXPECT_TRUE(Input::getMouseButtonDown(0)) << "the game has the press";
    release({270, 480});
    EXPECT_EQ(clicks, 0);
    c.hide(false);
    frame();
  }
  press({270, 480});
  release({270, 480});
  EXPECT_EQ(clicks, 1) << "shown again, it works";
}

// The joystick shows where the finger went down and goes with its object.
TEST_F(Board, OnScreenJoystickFollowsThePressAndSwitchesTheAxes) {
  GameObject* stickObj =
      element("Joystick", canvas->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  GameObject* baseObj =
      element("base", stickObj->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
  baseObj->addComponent<UIImage>()->setSprite(UiAtlas::shared().circle());
  GameObject* handleObj =
      element("handle", stickObj->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {60, 60});
  handleObj->addComponent<UIImage>()->setSprite(UiAtlas::shared().circle());
  auto* stick = stickObj->addComponent<OnScreenJoystick>();
  stick->base = baseObj->getComponent<RectTransform>();
  stick->handle = handleObj->getComponent<RectTransform>();
  frame();
  EXPECT_FALSE(baseObj->activeSelf()) << "hidden while nothing is pressed";
  press({100, 300});
  EXPECT_TRUE(baseObj->activeSelf());
  EXPECT_LT((screenOf(baseObj->transform()->position()) - Vector2{100, 300}).magnitude(), 0.05f);
  input->pointerMove({400, 300});  // far past the reach: the handle stops at the rim
  frame();
  float reach = input->joystick().radius;
  EXPECT_LT((screenOf(handleObj->transform()->position()) - Vector2{100 + reach, 300}).magnitude(), 0.05f);
  EXPECT_NEAR(baseObj->getComponent<RectTransform>()->size().x * canvas->scaleFactor(), 2 * reach, 0.01f);
  EXPECT_NEAR(Input::getAxis("Horizontal"), 1, 1e-5f);
  release({400, 300});
  EXPECT_FALSE(baseObj->activeSelf());

  stickObj->setActive(false);
  press({100, 300});
  input->pointerMove({200, 300});
  frame();
  EXPECT_EQ(Input::getAxis("Horizontal"), 0) << "no joystick shown, no axes";
  EXPECT_TRUE(Input::getMouseButton(0)) << "the press itself still reaches the game";
  release({200, 300});
  stickObj->setActive(true);
  press({100, 300});
  input->pointerMove({200, 300});
  frame();
  EXPECT_GT(Input::getAxis("Horizontal"), 0);
  release({200, 300});
}

// A high-density display: the window is 540 x 960 points, its drawable 1080 x 1920 pixels, and
// the screen the UI lays out on is the drawable. A click given in window points (as the desktop
// reports it) lands on the button that is drawn under it. Xvfb has no density of its own, so the
// window's mapping is driven here with the sizes such a display gives.
TEST_F(UiScene, AClickInWindowPointsLandsOnTheButtonDrawnUnderItAtDoubleDensity) {
  Screen::setSize(1080, 1920);
  makeScene();
  // 200 x 100 at the centre, at canvas scale 1: pixels x 440..640, y 910..1010, which is window
  // points x 220..320 and y 455..505 from the top.
  GameObject* b =
      element("button", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
  b->addComponent<UIImage>();
  auto* button = b->addComponent<Button>();
  int clicks = 0;
  auto sub = button->onClick.subscribe([&] { ++clicks; });
  frame();
  struct Case {
    Vector2 point;  // window points, from the top-left
    bool hits;
  };
  const Case cases[] = {
      {{300, 470}, true},   // pixels (600, 980)
      {{265, 500}, true},   // pixels (530, 920), near the bottom edge
      {{215, 480}, false},  // pixels (430, 960): just left of it
      {{265, 440}, false},  // pixels (530, 1040): just above it
      {{500, 950}, false},  // pixels (1000, 20); taken unscaled it would be on the button
  };
  int want = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
    Vector2 at = windowPointToPixels(c.point, 540, 960, 1080, 1920);
    EXPECT_EQ(static_cast<bool>(ui->raycast(at)), c.hits);
    input->pointerDown(at);
    input->pointerUp(at);
    frame();
    want += c.hits ? 1 : 0;
    EXPECT_EQ(clicks, want);
  }
}
