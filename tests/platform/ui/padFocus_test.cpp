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
  auto pad = [&](PadButton b) { padPress(b); };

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

// A panel whose veil takes the presses under it keeps the focus as it keeps a pointer: the D-pad
// moves only among what a press could reach, the panel takes the focus to its first place when it
// comes over it and gives it back when it goes, panels over panels unwinding in turn. A small card
// covers only what lies under it; a veil that is itself a button (pressed to close) is no place; a
// pointer's press ends it all, so that closing with the mouse brings no focus back.
TEST_F(UiScene, APanelOverTheFocusKeepsItToThePanelAndGivesItBack) {
  makeScene();
  auto button = [&](const char* name, Transform* parent, Vector2 at) {
    GameObject* go = element(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, at, {200, 100});
    go->addComponent<UIImage>();
    return go->addComponent<Button>();
  };
  Button* top = button("top", canvas->transform(), {0, 300});
  Button* mid = button("mid", canvas->transform(), {0, 0});
  GameObject* slotObj =
      element("slot", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -300}, {200, 100});
  auto* slot = slotObj->addComponent<PadStop>();
  const Vector3 midScale = mid->transform()->localScale();

  GameObject* veil = element("veil", canvas->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  veil->addComponent<UIImage>()->raycastTarget = true;
  Button* veilButton = veil->addComponent<Button>();  // a press beside the panel's card closes it
  Button* ok = button("ok", veil->transform(), {0, 250});
  Button* no = button("no", veil->transform(), {0, -200});
  veil->setActive(false);
  GameObject* card =
      element("card", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 250}, {300, 200});
  card->addComponent<UIImage>()->raycastTarget = true;
  Button* yes = button("yes", card->transform(), {0, 0});
  card->setActive(false);
  frame();

  auto pad = [&](PadButton b) { padPress(b); };
  struct Move {
    PadButton button;
    Behaviour* lands;
    const char* why;
  };
  auto walk = [&](std::initializer_list<Move> moves) {
    for (const Move& m : moves) {
      pad(m.button);
      EXPECT_EQ(ui->focused(), m.lands)
          << m.why << ", not " << (ui->focused() ? ui->focused()->name() : "none");
    }
  };

  walk({{PadButton::DpadUp, mid, "the first press, nearest the middle"}});
  veil->setActive(true);
  frame();
  EXPECT_EQ(ui->focused(), ok) << "the panel's first button";
  EXPECT_NEAR(mid->transform()->localScale().x, midScale.x, 1e-5f) << "the covered button shrinks back";
  walk({{PadButton::DpadDown, no, "down, on the panel"},
        {PadButton::DpadDown, no, "the slot under the veil is out of reach"},
        {PadButton::DpadUp, ok, "up, on the panel"},
        {PadButton::DpadUp, ok, "the top button under the veil is out of reach"}});
  EXPECT_NEAR(veilButton->transform()->localScale().x, 1, 1e-5f) << "the veil never had the focus";

  // A card over part of the panel: it takes the focus from what it covers, not the rest.
  card->setActive(true);
  frame();
  EXPECT_EQ(ui->focused(), yes);
  walk({{PadButton::DpadDown, no, "the panel's button below the card is still in reach"},
        {PadButton::DpadUp, yes, "and ok under the card is not"}});
  card->setActive(false);
  frame();
  EXPECT_EQ(ui->focused(), ok) << "back to where the card found it";
  veil->setActive(false);
  frame();
  EXPECT_EQ(ui->focused(), mid) << "back to where the panel found it";
  walk({{PadButton::DpadDown, slot, "the slot, in reach again"}});

  // Over a pad stop too; then the mouse closes the panel, and no focus comes back.
  veil->setActive(true);
  frame();
  EXPECT_EQ(ui->focused(), ok) << "a panel over the slot";
  input->pointerDown({5, 5});
  frame();
  input->pointerUp({5, 5});
  veil->setActive(false);
  frame();
  frame();
  EXPECT_EQ(ui->focused(), nullptr) << "a pointer's press ended the focus for good";
  EXPECT_NEAR(top->transform()->localScale().x, 1, 1e-5f);

  // With the panel open and no focus yet, the first press goes to the panel's first button.
  veil->setActive(true);
  frame();
  walk({{PadButton::DpadDown, ok, "the panel's first, though another of it is nearer the middle"}});
}
