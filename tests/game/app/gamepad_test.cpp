// A gamepad on SDL's virtual joystick, through the real window's events: plugged in while the
// menu shows, the D-pad's first press puts a visible focus on the level card, left and right (and
// the shoulders) step the cards as a swipe does, down walks the focus to PLAY and back up, and the
// south button on the card plays the level it shows; the south button taps the match to a start, the left
// stick steers with the joystick under the animal, the four haptic types rumble apart, and pulling the pad
// out lets go of the stick.
#include "game/app/gamepad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "animals/player.h"
#include "game/scenes/pausePanel.h"
#include "game/scenes/settingsPanel.h"
#include "menu/StartMenu.h"
#include "menu/zScrollController.h"
#include "platform/render/image.h"
#include "platform/services/haptics.h"
#include "platform/ui/ui.h"
#include "support/shippedMatch.h"

using namespace platform;

namespace {

struct Rumbles {
  std::vector<std::pair<Uint16, Uint16>> asked;
};

// A controller that SDL maps button for button and axis for axis.
struct VirtualPad {
  Rumbles rumbles;
  int index = -1;
  SDL_Joystick* joystick = nullptr;

  VirtualPad() {
    SDL_VirtualJoystickDesc d;
    SDL_zero(d);
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = "virtual test pad";
    d.userdata = &rumbles;
    d.Rumble = [](void* user, Uint16 low, Uint16 high) {
      static_cast<Rumbles*>(user)->asked.emplace_back(low, high);
      return 0;
    };
    index = SDL_JoystickAttachVirtualEx(&d);
    if (index >= 0) joystick = SDL_JoystickOpen(index);
  }
  ~VirtualPad() { unplug(); }
  void unplug() {
    if (!joystick) return;
    SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    SDL_JoystickClose(joystick);
    joystick = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }
  void button(SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0);
  }
  void axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(joystick, a, v); }
  // A press and its release, with the frames that read each.
  void press(test::ShippedMatch& m, SDL_GameControllerButton b) {
    button(b, true);
    m.frames(2);
    button(b, false);
    m.frames(2);
  }
};

}  // namespace

TEST(Gamepad, MenuFocusTapSteerRumbleAndUnplug) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "needs a display";
  // Coins for the second level, so the menu opens on card 1 with card 0 also playable.
  test::ShippedMatch m(test::shippedContent(), true, 1.0f / 60,
                       [](MemoryStore& s) { s.setInt("_coins", 25); });
  ASSERT_TRUE(m.window);
  m.input().useWindow(*m.window);
  grazers::anchorStickOnPlayer(*m.scene);
  m.frames(3);
  ASSERT_EQ(m.input().padCount(), 0);
  ASSERT_EQ(zScrollController::selectedIndex, 1);

  // The test's window is hidden and has no focus; SDL drops pad input for unfocused programs.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  VirtualPad pad;
  ASSERT_NE(pad.joystick, nullptr) << SDL_GetError();
  m.frames(2);
  EXPECT_EQ(m.input().padCount(), 1) << "plugged in during play";

  auto* menu = m.scene->findObjectOfType<StartMenu>();
  ASSERT_TRUE(menu && menu->playButton && menu->scroll);
  Button* play = menu->playButton->getComponent<Button>();
  UiSystem& ui = m.scene->system<UiSystem>();
  auto press = [&](SDL_GameControllerButton b) { pad.press(m, b); };
  auto frameOf = [&](int card) {
    return menu->scroll->getChild(card)->gameObject()->getComponent<UIImage>();
  };
  auto gold = [&](int card) {
    Color c = frameOf(card)->color();
    return c.b < 0.5f && c.r > 0.9f;
  };

  // The first press focuses the card in the middle of the screen; its frame shows it.
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  m.frames(1);
  EXPECT_TRUE(m.input().getPadButton(PadButton::DpadDown));
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
  m.frames(2);
  ASSERT_NE(ui.focused(), nullptr);
  PadStop* card = dynamic_cast<PadStop*>(ui.focused());
  ASSERT_NE(card, nullptr) << "the first focus is on the card, not " << ui.focused()->name();
  EXPECT_TRUE(gold(1));
  Transform* rim = menu->transform()->find("Layout/CardFocus");
  ASSERT_NE(rim, nullptr);
  EXPECT_TRUE(rim->gameObject()->activeInHierarchy()) << "the rim around the card's slot";

  // Left and right step the cards as a swipe does: a glide, the selection, the level panel. The
  // shoulders do the same; past either end nothing moves.
  const float restZ = menu->scroll->position().z;
  struct Step {
    SDL_GameControllerButton button;
    int selected;
  };
  const Step steps[] = {{SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0},     {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0},
                        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 2},
                        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1},  {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0}};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.button);
    press(st.button);
    m.seconds(0.3f);
    EXPECT_EQ(zScrollController::selectedIndex, st.selected);
    EXPECT_EQ(m.gm()->currentEnvironment(), st.selected) << "stored as a swipe's selection is";
    EXPECT_EQ(ui.focused(), card) << "the focus stays on the card";
    EXPECT_TRUE(gold(st.selected));
    for (int other : {0, 1, 2, 3})
      if (other != st.selected) {
        EXPECT_FALSE(gold(other)) << other;
      }
    if (const char* keep = std::getenv("GRAZERS_KEEP_SCREENSHOTS"); keep && *keep && st.selected == 2) {
      writePng("/tmp/grazers-gamepad-locked-card.png", m.scene->system<Renderer>().readFrame());
      std::printf("a locked card in focus: /tmp/grazers-gamepad-locked-card.png\n");
    }
  }
  EXPECT_NE(menu->scroll->position().z, restZ) << "the cards glided onto card 0";
  EXPECT_TRUE(menu->levelLock && !menu->levelLock->activeInHierarchy()) << "card 0 is open";

  // Down walks the focus to PLAY, shown larger; the card lets its frame go.
  for (int i = 0; i < 4 && ui.focused() != play; ++i) press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  ASSERT_EQ(ui.focused(), play) << "down leads to PLAY";
  EXPECT_FALSE(gold(0));
  EXPECT_FALSE(rim->gameObject()->activeInHierarchy());
  const Vector3 big = play->transform()->localScale();
  if (const char* keep = std::getenv("GRAZERS_KEEP_SCREENSHOTS"); keep && *keep) {
    writePng("/tmp/grazers-gamepad-focus.png", m.scene->system<Renderer>().readFrame());
    std::printf("the focus: /tmp/grazers-gamepad-focus.png\n");
  }
  // And up, back to the card, which PLAY gives its size back to.
  for (int i = 0; i < 4 && ui.focused() != card; ++i) press(SDL_CONTROLLER_BUTTON_DPAD_UP);
  ASSERT_EQ(ui.focused(), card) << "up leads back to the card";
  EXPECT_NEAR(play->transform()->localScale().x, big.x / 1.15f, 1e-4f);
  if (const char* keep = std::getenv("GRAZERS_KEEP_SCREENSHOTS"); keep && *keep) {
    writePng("/tmp/grazers-gamepad-card.png", m.scene->system<Renderer>().readFrame());
    std::printf("the card's focus: /tmp/grazers-gamepad-card.png\n");
  }

  // South on the card plays the level it shows.
  press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(menu->loadingPanel->activeInHierarchy()) << "south on the card pressed PLAY";
  press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  EXPECT_EQ(zScrollController::selectedIndex, 0) << "the level being loaded stays selected";
  m.seconds(1.5f);
  gameManager* gm = m.gm();
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(gm->currentEnvironment(), 0);
  ASSERT_FALSE(gm->gameStarted);
  EXPECT_EQ(ui.focused(), nullptr) << "the menu went with its card";
  press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(gm->gameStarted) << "south tapped the match to a start";

  // The stick: full right steers right, the joystick shows under the animal.
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  m.frames(3);
  EXPECT_NEAR(m.input().getAxis("Horizontal"), 1, 1e-3);
  EXPECT_NEAR(m.input().getAxis("Vertical"), 0, 1e-3);
  EXPECT_TRUE(m.input().getMouseButton(0)) << "a held stick is a held press";
  const JoystickState& j = m.input().joystick();
  ASSERT_TRUE(j.active);
  player* me = nullptr;
  for (player* p : m.scene->findObjectsOfType<player>())
    if (p->isLive()) me = p;
  ASSERT_NE(me, nullptr);
  Vector3 s = Camera::main()->worldToScreenPoint(me->transform()->position());
  // Placed as the frame's input was read, before that frame's step moved the animal on.
  EXPECT_NEAR(j.center.x, s.x, 8);
  EXPECT_NEAR(j.center.y, s.y, 8);
  EXPECT_NEAR(j.handle.x - j.center.x, j.radius, 1);
  Vector3 from = me->transform()->position();
  m.seconds(0.5f);
  EXPECT_GT((me->transform()->position() - from).magnitude(), 0.1f) << "the animal walks";
  // Inside the dead zone it lets go.
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 3000);
  m.frames(2);
  EXPECT_FALSE(m.input().joystick().active);
  EXPECT_FALSE(m.input().getMouseButton(0));

  // Rumble: each haptic type its own pattern, on this pad.
  Haptics::clearRequests();
  for (HapticType t :
       {HapticType::Success, HapticType::Failure, HapticType::HeavyImpact, HapticType::MediumImpact})
    Haptics::play(t);
  m.frames(1);
  EXPECT_EQ(Haptics::requests().size(), 4u);
  std::set<std::pair<Uint16, Uint16>> patterns;
  for (auto p : pad.rumbles.asked)
    if (p.first || p.second) patterns.insert(p);
  EXPECT_EQ(patterns.size(), 4u) << "four distinct rumbles asked for";
  Haptics::shutdown();

  // Pulled out mid-steer (SDL's stick up is negative; ours, as the joystick's, positive): the
  // stick lets go.
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -32767);
  m.frames(2);
  EXPECT_NEAR(m.input().getAxis("Vertical"), 1, 1e-3);
  pad.unplug();
  m.frames(3);
  EXPECT_EQ(m.input().padCount(), 0);
  EXPECT_NEAR(m.input().getAxis("Vertical"), 0, 1e-3);
  EXPECT_FALSE(m.input().joystick().active);
}

// The panels keep the pad's focus as their veils keep a pointer: on the menu the help panel and
// the settings panel take the focus to their first button when they open over it, the D-pad never
// leaves them for a button under the veil (nor lands on the veil the pointer closes the settings
// with), and closing gives the focus back to the button that opened them. In the match the pad's
// start button pauses, the D-pad's first press lands on RESUME, the focus walks the pause panel's
// buttons only (and the settings' over it, then back to its gear) and south resumes; at the end
// the panel's button is the one place, and south on it goes on to the next match.
TEST(Gamepad, PanelsKeepTheFocusAndGiveItBack) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "needs a display";
  grazers::Content content = test::shippedContent();
  for (grazers::Environment& e : content.environments) e.levelTime = 3;
  test::ShippedMatch m(content, true);
  ASSERT_TRUE(m.window);
  m.input().useWindow(*m.window);
  m.frames(3);
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  VirtualPad pad;
  ASSERT_NE(pad.joystick, nullptr) << SDL_GetError();
  m.frames(2);
  UiSystem& ui = m.scene->system<UiSystem>();
  auto press = [&](SDL_GameControllerButton b) { pad.press(m, b); };
  auto name = [&] { return std::string(ui.focused() ? ui.focused()->name() : "none"); };
  auto on = [&](Button* b) { return ui.focused() == static_cast<Behaviour*>(b); };
  const SDL_GameControllerButton dpad[] = {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                                           SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
  // Every way out of the panel, twice over: the focus stays on it, and on none of the veils.
  auto staysOn = [&](GameObject* panel, const char* what) {
    for (int round = 0; round < 2; ++round)
      for (SDL_GameControllerButton b : dpad) {
        press(b);
        ASSERT_NE(ui.focused(), nullptr) << what;
        EXPECT_TRUE(ui.focused()->transform()->isChildOf(panel->transform()))
            << what << ": the focus went under it, to " << name();
        EXPECT_NE(ui.focused()->gameObject(), panel) << what << ": the focus is on the veil";
      }
  };
  // Walks the focus to a button the greedy way, by where it shows.
  auto reach = [&](Button* target) {
    for (int i = 0; i < 12 && !on(target); ++i) {
      Vector2 to = m.centreOf(target->gameObject()), from = m.centreOf(ui.focused()->gameObject());
      Vector2 d = to - from;
      bool across = std::abs(d.x) > std::abs(d.y);
      if (i % 3 == 2) across = !across;  // now and then the other way, past a place in between
      press(across ? (d.x > 0 ? dpad[3] : dpad[2]) : (d.y > 0 ? dpad[0] : dpad[1]));
    }
    return on(target);
  };

  auto* menu = m.scene->findObjectOfType<StartMenu>();
  ASSERT_NE(menu, nullptr);
  Transform* helpT = menu->transform()->find("Layout/HelpButton");
  GameObject* help = menu->transform()->find("Settings")->gameObject();
  ASSERT_TRUE(helpT && help);
  Button* helpButton = helpT->gameObject()->getComponent<Button>();
  Button* gear = menu->settingButton->getComponent<Button>();
  auto* settings = m.scene->findObjectOfType<grazers::settingsPanel>();
  ASSERT_TRUE(settings);

  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  ASSERT_NE(ui.focused(), nullptr);
  ASSERT_TRUE(reach(helpButton)) << "on " << name();
  press(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(help->activeInHierarchy()) << "south opened the help";
  EXPECT_EQ(name(), "Close") << "the help's one button";
  if (const char* keep = std::getenv("GRAZERS_KEEP_SCREENSHOTS"); keep && *keep) {
    writePng("/tmp/grazers-gamepad-help.png", m.scene->system<Renderer>().readFrame());
    std::printf("the focus on the help: /tmp/grazers-gamepad-help.png\n");
  }
  staysOn(help, "help");
  press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_FALSE(help->activeInHierarchy()) << "south closed it";
  EXPECT_TRUE(on(helpButton)) << "back on the help's button, not " << name();

  ASSERT_TRUE(reach(gear)) << "on " << name();
  press(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(settings->isOpen());
  EXPECT_TRUE(on(settings->switches[0].button.get())) << "the first switch, not " << name();
  if (const char* keep = std::getenv("GRAZERS_KEEP_SCREENSHOTS"); keep && *keep) {
    writePng("/tmp/grazers-gamepad-settings.png", m.scene->system<Renderer>().readFrame());
    std::printf("the focus on the settings: /tmp/grazers-gamepad-settings.png\n");
  }
  staysOn(settings->panel.get(), "settings");
  ASSERT_TRUE(reach(settings->close.get())) << "on " << name();
  press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_FALSE(settings->isOpen());
  EXPECT_TRUE(on(gear)) << "back on the gear, not " << name();

  // The match: the pad's start pauses; the first D-pad press lands on the pause panel.
  m.play(0);
  m.tap();
  gameManager* gm = m.gm();
  ASSERT_TRUE(gm->gameStarted);
  auto* pause = m.scene->findObjectOfType<grazers::matchPause>();
  settings = m.scene->findObjectOfType<grazers::settingsPanel>();
  ASSERT_TRUE(settings);
  ASSERT_TRUE(pause);
  press(SDL_CONTROLLER_BUTTON_START);
  ASSERT_TRUE(pause->paused());
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_TRUE(on(pause->resumeButton.get())) << "the panel's first button, not " << name();
  if (const char* keep = std::getenv("GRAZERS_KEEP_SCREENSHOTS"); keep && *keep) {
    writePng("/tmp/grazers-gamepad-pause.png", m.scene->system<Renderer>().readFrame());
    std::printf("the focus on the pause panel: /tmp/grazers-gamepad-pause.png\n");
  }
  staysOn(pause->panel.get(), "pause");
  // The settings over the pause panel: a panel over a panel, and back to the gear that opened it.
  Button* pauseGear =
      pause->panel->transform()->find("Panel/SettingsButton")->gameObject()->getComponent<Button>();
  ASSERT_TRUE(reach(pauseGear)) << "on " << name();
  press(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(settings->isOpen());
  EXPECT_TRUE(on(settings->switches[0].button.get())) << "the first switch, not " << name();
  staysOn(settings->panel.get(), "settings over the pause panel");
  ASSERT_TRUE(reach(settings->close.get())) << "on " << name();
  press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_FALSE(settings->isOpen());
  EXPECT_TRUE(pause->paused()) << "closing the settings left the match paused";
  EXPECT_TRUE(on(pauseGear)) << "back on the pause panel's gear, not " << name();
  for (Button* b : {pause->menuButton.get(), pause->restartButton.get(), pause->resumeButton.get()})
    EXPECT_TRUE(reach(b)) << b->name() << ", on " << name();
  press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_FALSE(pause->paused()) << "south on RESUME";
  EXPECT_EQ(ui.focused(), nullptr) << "nothing of the match under the veil took the focus";

  // The end: its button is the only place, and south on it goes on.
  *gm->scoreBoard.find("Player") += 300;
  for (int i = 0; i < 60 * 12 && !gm->levelCompletePanel->activeInHierarchy(); ++i) m.frames(1);
  ASSERT_TRUE(gm->levelCompletePanel->activeInHierarchy());
  Transform* next = gm->levelCompletePanel->transform()->find("nextBtn");
  ASSERT_NE(next, nullptr);
  for (int i = 0; i < 60 * 5 && !next->gameObject()->activeInHierarchy(); ++i) m.frames(1);
  ASSERT_TRUE(next->gameObject()->activeInHierarchy());
  staysOn(gm->levelCompletePanel.get(), "the end panel");
  EXPECT_EQ(ui.focused()->gameObject(), next->gameObject());
  press(SDL_CONTROLLER_BUTTON_A);
  m.seconds(1.5f);
  ASSERT_NE(m.gm(), nullptr);
  EXPECT_FALSE(m.gm()->levelCompletePanel->activeInHierarchy()) << "south on NEXT went on";
}
