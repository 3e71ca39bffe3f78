// The gamepad's focus on a pad stop, a place that is not a button: it takes the focus as a button
// would, hears the D-pad first (a move it uses keeps the focus, one it leaves moves it on), takes
// the south button for itself instead of a tap of the game, and is told when the focus comes and
// goes, also when it goes away with its object.
#include "uiFixture.h"

using namespace platform;
using uitest::UiScene;

TEST_F(UiScene, APadStopHoldsTheFocusHearsThePadAndLetsMovesItLeavesPass) {
  makeScene();
  auto place = [&](const char* name, Vector2 at) {
    return element(name, canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, at, {200, 100});
  };
  GameObject* slotObj = place("slot", {0, 0});
  auto* slot = slotObj->addComponent<PadStop>();
  GameObject* upObj = place("up", {0, 600});
  upObj->addComponent<UIImage>();
  auto* up = upObj->addComponent<Button>();
  std::vector<Vector2> used;
  std::vector<bool> shown;
  int presses = 0;
  slot->onMove = [&](Vector2 d) {
    if (d.x == 0) return false;
    used.push_back(d);
    return true;
  };
  auto pressSub = slot->onPress.subscribe([&] { ++presses; });
  auto focusSub = slot->onFocus.subscribe([&](bool on) { shown.push_back(on); });
  frame();
  auto pad = [&](PadButton b) {
    input->padButton(b, true);
    frame();
    input->padButton(b, false);
    frame();
  };

  pad(PadButton::DpadDown);
  EXPECT_EQ(ui->focused(), slot) << "the first press: the place nearest the middle";
  EXPECT_EQ(shown, (std::vector<bool>{true}));
  pad(PadButton::DpadRight);
  pad(PadButton::DpadLeft);
  EXPECT_EQ(used, (std::vector<Vector2>{{1, 0}, {-1, 0}}));
  EXPECT_EQ(ui->focused(), slot) << "moves it uses keep the focus";

  pad(PadButton::DpadUp);
  EXPECT_EQ(ui->focused(), up) << "a move it leaves goes on to the button that way";
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));
  pad(PadButton::DpadDown);
  ASSERT_EQ(ui->focused(), slot);

  input->padButton(PadButton::South, true);
  frame();
  EXPECT_EQ(presses, 1);
  EXPECT_FALSE(input->getMouseButton(0)) << "the stop's press is no tap of the game";
  input->padButton(PadButton::South, false);
  frame();
  EXPECT_EQ(presses, 1);

  slotObj->setActive(false);
  frame();
  EXPECT_EQ(ui->focused(), nullptr) << "its place went";
  EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false}));
}
