// A gamepad on SDL's virtual joystick, through the real window's events: plugged in while the
// menu shows, the D-pad walks a visible focus to PLAY and the south button presses it, the south
// button taps the match to a start, the left stick steers with the joystick under the animal,
// the four haptic types rumble apart, and pulling the pad out lets go of the stick.
#include "game/app/gamepad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "animals/player.h"
#include "menu/StartMenu.h"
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
};

}  // namespace

TEST(Gamepad, MenuFocusTapSteerRumbleAndUnplug) {
  if (!Window::displayAvailable()) GTEST_SKIP() << "needs a display";
  test::ShippedMatch m(test::shippedContent(), true);
  ASSERT_TRUE(m.window);
  m.input().useWindow(*m.window);
  grazers::anchorStickOnPlayer(*m.scene);
  m.frames(3);
  ASSERT_EQ(m.input().padCount(), 0);

  // The test's window is hidden and has no focus; SDL drops pad input for unfocused programs.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  VirtualPad pad;
  ASSERT_NE(pad.joystick, nullptr) << SDL_GetError();
  m.frames(2);
  EXPECT_EQ(m.input().padCount(), 1) << "plugged in during play";

  // The D-pad: the first press focuses a button, shown larger; down from there reaches PLAY.
  auto* menu = m.scene->findObjectOfType<StartMenu>();
  ASSERT_TRUE(menu && menu->playButton);
  UiSystem& ui = m.scene->system<UiSystem>();
  auto press = [&](SDL_GameControllerButton b) {
    pad.button(b, true);
    m.frames(2);
    pad.button(b, false);
    m.frames(2);
  };
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  m.frames(1);
  EXPECT_TRUE(m.input().getPadButton(PadButton::DpadDown));
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
  m.frames(2);
  ASSERT_NE(ui.focused(), nullptr);
  Vector3 before = ui.focused()->transform()->localScale();
  Button* first = ui.focused();
  for (int i = 0; i < 4 && ui.focused() != menu->playButton->getComponent<Button>(); ++i)
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  ASSERT_EQ(ui.focused(), menu->playButton->getComponent<Button>()) << "down leads to PLAY";
  if (first != ui.focused())
    EXPECT_EQ(first->transform()->localScale(), before / 1.15f) << "the old one shrinks back";
  EXPECT_GT(ui.focused()->transform()->localScale().x, 1.1f * (before / 1.15f).x);

  if (const char* keep = std::getenv("GRAZERS_KEEP_SCREENSHOTS"); keep && *keep) {
    writePng("/tmp/grazers-gamepad-focus.png", m.scene->system<Renderer>().readFrame());
    std::printf("the focus: /tmp/grazers-gamepad-focus.png\n");
  }
  press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(menu->loadingPanel->activeInHierarchy()) << "south pressed PLAY";
  m.seconds(1.5f);
  gameManager* gm = m.gm();
  ASSERT_NE(gm, nullptr);
  ASSERT_FALSE(gm->gameStarted);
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
