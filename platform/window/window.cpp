/*
 * Opens an SDL window with an OpenGL context and turns SDL's event stream into the engine's own
 * input events. Window::open builds the window step by step and returns null with a reason when a
 * needed step fails; the destructor takes down whatever had been made. pollEvents drains SDL's
 * queue: closing and resizing go out as callbacks at once, while pointer, key, gamepad and focus
 * events wait in events_ until takeEvents hands them over. Pointer positions leave here in
 * drawable pixels with y up, the same space as Screen, which refreshScreen keeps current. The free
 * functions parse a window size from text and translate gamepad buttons and axes to and from
 * names.
 */
#include "platform/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <map>

#include "platform/core/log.h"
#include "platform/window/app.h"
#include "platform/window/screen.h"

namespace platform {

namespace {

// Largest width or height accepted, shared by parseWindowSize, Window::open and Window::setSize so
// that a size that parses also passes the other two checks.
constexpr int kMaxSide = 16384;
// Queued input events beyond this are dropped: a stalled frame must not grow memory forever.
constexpr std::size_t kMaxQueuedEvents = 4096;

// Letters and digits are cast straight across, which holds as long as KeyCode gives them the same
// values as SDL (their ASCII codes). Function keys go by offset, so KeyCode must keep F1 to F12
// consecutive: SDLK_F3 is SDLK_F1 + 2 and becomes KeyCode::F1 + 2. The rest needs a case each, and
// a key without one becomes None, which pollEvents drops.
KeyCode fromSdl(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(k);
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(k);
  if (k >= SDLK_F1 && k <= SDLK_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_RETURN:
      return KeyCode::Return;
    // Both Enter keys become Return, so a game cannot tell them apart.
    case SDLK_KP_ENTER:
      return KeyCode::Return;
    case SDLK_ESCAPE:
      return KeyCode::Escape;
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_PLUS:
      return KeyCode::Plus;
    case SDLK_COMMA:
      return KeyCode::Comma;
    case SDLK_MINUS:
      return KeyCode::Minus;
    case SDLK_PERIOD:
      return KeyCode::Period;
    case SDLK_EQUALS:
      return KeyCode::Equals;
    case SDLK_DELETE:
      return KeyCode::Delete;
    case SDLK_KP_PLUS:
      return KeyCode::KeypadPlus;
    case SDLK_KP_MINUS:
      return KeyCode::KeypadMinus;
    case SDLK_UP:
      return KeyCode::UpArrow;
    case SDLK_DOWN:
      return KeyCode::DownArrow;
    case SDLK_LEFT:
      return KeyCode::LeftArrow;
    case SDLK_RIGHT:
      return KeyCode::RightArrow;
    case SDLK_LSHIFT:
      return KeyCode::LeftShift;
    case SDLK_RSHIFT:
      return KeyCode::RightShift;
    case SDLK_LCTRL:
      return KeyCode::LeftControl;
    case SDLK_RCTRL:
      return KeyCode::RightControl;
    case SDLK_LALT:
      return KeyCode::LeftAlt;
    case SDLK_RALT:
      return KeyCode::RightAlt;
    default:
      return KeyCode::None;
  }
}

// Reads one side of a size, with spaces around it allowed. from_chars stops at the first character
// that is not a digit, so the end pointer is checked too: "720" passes, "720p" does not. A number
// too large for int comes back as an error in ec. out is written on success alone.
bool parseSide(std::string_view s, int& out) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.empty()) return false;
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v < 1 || v > kMaxSide) return false;
  out = v;
  return true;
}

}  // namespace

// Splits at the first separator: "1280x720" parts at index 4 into "1280" and "720", and "800 *
// 600" works since parseSide trims spaces. A second separator stays in the right half and makes it
// fail, as in "1x2x3".
bool parseWindowSize(std::string_view text, int& width, int& height) {
  std::size_t sep = text.find_first_of("xX*,");
  if (sep == std::string_view::npos) return false;
  // Both sides are parsed into locals first, so a bad height does not leave the caller with a
  // changed width.
  int w = 0, h = 0;
  if (!parseSide(text.substr(0, sep), w) || !parseSide(text.substr(sep + 1), h)) return false;
  width = w;
  height = h;
  return true;
}

// The SDL objects that the window owns. Pads are keyed by instance id, the id that SDL's button,
// axis and removal events carry; each pointer is closed on removal or in the destructor.
struct Window::Handles {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::map<SDL_JoystickID, SDL_GameController*> pads;
};

namespace {

// Indexed by the value of PadButton, so the order here must follow the enum.
constexpr std::string_view kPadButtonNames[] = {
    "south",      "east",         "west",          "north",  "back",     "guide",    "start",    "leftstick",
    "rightstick", "leftshoulder", "rightshoulder", "dpadup", "dpaddown", "dpadleft", "dpadright"};
constexpr std::string_view kPadAxisNames[] = {"leftx",  "lefty",       "rightx",
                                              "righty", "lefttrigger", "righttrigger"};
// These catch a name missing after the enum grows, but not two names in the wrong order.
static_assert(std::size(kPadButtonNames) == static_cast<std::size_t>(PadButton::Count));
static_assert(std::size(kPadAxisNames) == static_cast<std::size_t>(PadAxis::Count));

// SDL names the face buttons by their letters on an Xbox pad; here they go by position, so A is
// South. Count stands for "no such button", and padEvent drops events that get it.
PadButton padButtonFromSdl(Uint8 b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::South;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::East;
    case SDL_CONTROLLER_BUTTON_X:
      return PadButton::West;
    case SDL_CONTROLLER_BUTTON_Y:
      return PadButton::North;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE:
      return PadButton::Guide;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return PadButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return PadButton::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadButton::DpadRight;
    default:
      return PadButton::Count;
  }
}

}  // namespace

// Count and anything beyond it give "none", and padButtonFromName turns "none", like any unknown
// name, back into Count.
std::string_view padButtonName(PadButton b) {
  auto i = static_cast<std::size_t>(b);
  return i < std::size(kPadButtonNames) ? kPadButtonNames[i] : "none";
}
PadButton padButtonFromName(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kPadButtonNames); ++i)
    if (kPadButtonNames[i] == name) return static_cast<PadButton>(i);
  return PadButton::Count;
}
std::string_view padAxisName(PadAxis a) {
  auto i = static_cast<std::size_t>(a);
  return i < std::size(kPadAxisNames) ? kPadAxisNames[i] : "none";
}
// The match is exact, case included: "leftx" is found, "LeftX" gives Count.
PadAxis padAxisFromName(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kPadAxisNames); ++i)
    if (kPadAxisNames[i] == name) return static_cast<PadAxis>(i);
  return PadAxis::Count;
}

bool Window::displayAvailable() {
  // Only whether the environment names a display: one that is named but cannot be reached is a
  // failure to report, not a reason to run without pixels.
  auto set = [](const char* v) {
    // A variable that is set but empty counts as not set.
    const char* s = std::getenv(v);
    return s && *s;
  };
  // A driver that draws no pixels overrides a named display, so a run with SDL_VIDEODRIVER=dummy
  // is headless even on a desktop. Any other driver name still needs one of the two display
  // variables below.
  if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && *driver) {
    std::string d = driver;
    if (d == "dummy" || d == "offscreen") return false;
  }
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// The caller owns the window returned. On failure the result is null and the reason goes to error,
// which may itself be null.
std::unique_ptr<Window> Window::open(const WindowOptions& o, std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<Window> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (o.width < 1 || o.height < 1 || o.width > kMaxSide || o.height > kMaxSide)
    return fail("window size " + std::to_string(o.width) + "x" + std::to_string(o.height) +
                " is out of range");
  // Touches must not also arrive as mouse clicks, nor clicks as touches: the input layer maps
  // both onto the one primary pointer itself.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, o.highDpi ? "0" : "1");
  // SDL counts the inits of a subsystem, and the destructor gives back this one. The static below
  // takes one more, once per process, which nothing gives back; that is what keeps video loaded
  // after the last window closes.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("SDL video: ") + SDL_GetError());
  // Once a window has opened, video and the GL driver stay loaded for the life of the process:
  // reopening is cheap, and a driver unloaded at exit leaves leak reports that name no library.
  static const bool pinned = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
  (void)pinned;

  // From here on a failed step resets w, and the destructor undoes the inits made so far; it copes
  // with a window or context that is still null.
  std::unique_ptr<Window> w(new Window());
  w->h_ = std::make_unique<Handles>();
  w->gles_ = o.gles;
  w->fullscreenKeys_ = o.fullscreenKeys;
  // Without controller support the game still plays with the mouse, keys and touch.
  if (o.gamepads) {
    w->gamepads_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!w->gamepads_) Log::warning(std::string("Window: no gamepad support: ") + SDL_GetError());
  }
  // The size to return to when full screen ends. It has to be set here because a window opened in
  // full screen has no windowed size to measure.
  w->windowedWidth_ = o.width;
  w->windowedHeight_ = o.height;
  // GL attributes are global to SDL and outlast a window, so they are cleared first, lest an
  // earlier window's choices carry over. They must be set before SDL_CreateWindow, which picks the
  // pixel format from them.
  SDL_GL_ResetAttributes();
  if (o.gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The renderer draws into its own offscreen frame and copies it here, so the window's own
  // buffer needs no depth.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

  Uint32 flags = SDL_WINDOW_OPENGL;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  // The desktop kind of full screen keeps the monitor's current mode, so the size asked for above
  // is not the size the window gets.
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const std::string& title = o.title.empty() ? App::description().name : o.title;
  w->h_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                   o.height, flags);
  if (!w->h_->window) {
    // The message is copied before the reset, because the destructor makes SDL calls of its own
    // that could replace it.
    std::string why = std::string("SDL window: ") + SDL_GetError();
    w.reset();
    return fail(why);
  }
  w->h_->context = SDL_GL_CreateContext(w->h_->window);
  if (!w->h_->context) {
    std::string why =
        std::string(o.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core") + " context: " + SDL_GetError();
    w.reset();
    return fail(why);
  }
  SDL_GL_MakeCurrent(w->h_->window, w->h_->context);
  // The swap interval belongs to the current context, hence after SDL_GL_MakeCurrent. vsync_
  // records whether the driver accepted it, not merely that it was asked for.
  if (o.vsync)
    w->vsync_ = SDL_GL_SetSwapInterval(1) == 0;
  else
    SDL_GL_SetSwapInterval(0);
  w->refreshScreen();
  return w;
}

// The order matters: listeners of beforeDestroy run first, with this window's context current, so
// they can still delete their GL objects; then the context goes, then the window it was made for,
// then the pads and the subsystems. A window whose context was never made raises nothing.
Window::~Window() {
  if (!h_) return;
  if (h_->context) {
    SDL_GL_MakeCurrent(h_->window, h_->context);
    beforeDestroy.raise();
  }
  if (h_->context) SDL_GL_DeleteContext(h_->context);
  if (h_->window) SDL_DestroyWindow(h_->window);
  // Pads are opened only while gamepads_ is true, so when it is false there are none to close and
  // no init to give back.
  if (gamepads_) {
    for (auto& [id, pad] : h_->pads) SDL_GameControllerClose(pad);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// In screen points, the unit of SDL's mouse positions. On a display with two pixels to a point, a
// window 540 wide has a drawableWidth of 1080 when high DPI is on.
int Window::width() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(h_->window, &w, &h);
  return w;
}
int Window::height() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(h_->window, &w, &h);
  return h;
}
int Window::drawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(h_->window, &w, &h);
  return w;
}
int Window::drawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(h_->window, &w, &h);
  return h;
}

// An out-of-range size is logged and leaves the window as it was. onResize is not raised here; it
// follows from pollEvents when SDL reports the change.
bool Window::setSize(int width, int height) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
    Log::error("Window size " + std::to_string(width) + "x" + std::to_string(height) +
               " is out of range; ignored");
    return false;
  }
  SDL_SetWindowSize(h_->window, width, height);
  refreshScreen();
  noteWindowedSize();
  return true;
}

void Window::setFullscreen(bool fullscreen) {
  if (fullscreen == this->fullscreen()) return;
  // The size has to be noted before the switch, since afterwards the window measures as large as
  // the desktop.
  noteWindowedSize();
  // When the switch fails, nothing else has changed and no callback is raised.
  if (SDL_SetWindowFullscreen(h_->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::warning(std::string("Window: cannot ") + (fullscreen ? "enter" : "leave") +
                 " full screen: " + SDL_GetError());
    return;
  }
  // Out of full screen, some window managers hand back the desktop's size; ask for ours.
  if (!fullscreen) SDL_SetWindowSize(h_->window, windowedWidth_, windowedHeight_);
  // Screen is updated before the callbacks, so listeners already read the new size and mode there.
  // A size event that SDL queues for the switch raises onResize again from pollEvents, so
  // listeners must accept the same size twice.
  refreshScreen();
  onFullscreenChanged.raise(fullscreen);
  onResize.raise(drawableWidth(), drawableHeight());
}

// Does nothing in full screen, so the remembered size stays the windowed one whatever resize
// events arrive meanwhile.
void Window::noteWindowedSize() {
  if (fullscreen()) return;
  int w = width(), h = height();
  if (w > 0 && h > 0) {
    windowedWidth_ = w;
    windowedHeight_ = h;
  }
}

bool Window::fullscreen() const {
  // The desktop flag includes the bit of plain full screen, so this is true for either kind.
  return (SDL_GetWindowFlags(h_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// Call it after anything that can change the size or the mode: Screen holds copies, and cameras
// and the pointer go by them.
void Window::refreshScreen() {
  int dw = drawableWidth(), dh = drawableHeight();
  Screen::setSize(dw, dh);
  Screen::setFullScreenFlag(fullscreen());
}

// Scales points to pixels and turns y from down to up. With a window of 540x960 and a drawable of
// 1080x1920, the point (100, 200) scales by 2 and becomes (200, 1920 - 400) = (200, 1520). A
// window side of 0 counts as 1, which avoids a division by zero.
Vector2 windowPointToPixels(Vector2 point, int windowWidth, int windowHeight, int drawableWidth,
                            int drawableHeight) {
  const float sx = static_cast<float>(drawableWidth) / static_cast<float>(std::max(1, windowWidth));
  const float sy = static_cast<float>(drawableHeight) / static_cast<float>(std::max(1, windowHeight));
  return {point.x * sx, static_cast<float>(drawableHeight) - point.y * sy};
}

void Window::pollEvents() {
  SDL_Event e;
  int ww = 1, wh = 1, dw = 1, dh = 1;
  // Event positions are in screen points; the pointer works in drawable pixels.
  auto measure = [&] {
    ww = width();
    wh = height();
    dw = drawableWidth();
    dh = drawableHeight();
  };
  // Measured once per call instead of once per event, then again wherever the loop below learns of
  // a new size, so that later positions in the same batch are converted with the right one.
  measure();
  // When the queue is full the new event is dropped and those already waiting are kept.
  auto push = [&](WindowEvent ev) {
    if (events_.size() < kMaxQueuedEvents) events_.push_back(ev);
  };
  auto mousePos = [&](int x, int y) {
    return windowPointToPixels({static_cast<float>(x), static_cast<float>(y)}, ww, wh, dw, dh);
  };
  // SDL gives touches as fractions of the window from its top left, so they scale by the drawable
  // size directly: (0.25, 0.25) on 1080x1920 becomes (270, 1440).
  auto touchPos = [&](float x, float y) { return Vector2{x * dw, (1.0f - y) * dh}; };
  // The engine counts left, right, middle as 0, 1, 2, whereas SDL puts the middle button second.
  // Other buttons give -1 and are dropped.
  auto button = [](Uint8 b) {
    return b == SDL_BUTTON_LEFT ? 0 : (b == SDL_BUTTON_RIGHT ? 1 : (b == SDL_BUTTON_MIDDLE ? 2 : -1));
  };
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        // Closing the last window brings both a close event and SDL_QUIT; closeRequested_ makes
        // sure that onClose is raised once.
        if (!closeRequested_) {
          closeRequested_ = true;
          onClose.raise();
        }
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE && !closeRequested_) {
          closeRequested_ = true;
          onClose.raise();
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                   e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                   e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                   e.window.event == SDL_WINDOWEVENT_RESTORED) {
          // Queued with the input, so that a recording keeps it at its frame.
          WindowEvent ev;
          // The value is 1 when the user is back and 0 when away. Minimising can bring both a
          // focus loss and a minimise event, so the same value may be queued twice in a row.
          ev.kind = WindowEvent::Kind::Focus;
          ev.value =
              e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED;
          push(ev);
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   e.window.event == SDL_WINDOWEVENT_RESIZED) {
          // Screen, the windowed size and the local measurements are all brought up to date before
          // listeners run. SDL can send both kinds of event for one resize, which raises onResize
          // twice with the same size.
          refreshScreen();
          noteWindowedSize();
          measure();
          onResize.raise(dw, dh);
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // Drops mouse events that SDL made from touches; the finger events already carry the same
        // press.
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        int b = button(e.button.button);
        if (b < 0) break;
        WindowEvent ev;
        ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::Kind::MouseDown : WindowEvent::Kind::MouseUp;
        ev.button = b;
        ev.position = mousePos(e.button.x, e.button.y);
        push(ev);
        break;
      }
      case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        WindowEvent ev;
        ev.kind = WindowEvent::Kind::MouseMove;
        ev.position = mousePos(e.motion.x, e.motion.y);
        push(ev);
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        WindowEvent ev;
        ev.kind = e.type == SDL_FINGERDOWN
                      ? WindowEvent::Kind::TouchDown
                      : (e.type == SDL_FINGERUP ? WindowEvent::Kind::TouchUp : WindowEvent::Kind::TouchMove);
        // finger tells touches apart here; gamepad events use the same field for the pad's
        // instance id.
        ev.finger = static_cast<std::int64_t>(e.tfinger.fingerId);
        ev.position = touchPos(e.tfinger.x, e.tfinger.y);
        push(ev);
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
      case SDL_CONTROLLERAXISMOTION:
        if (gamepads_) padEvent(&e);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        bool fullscreenKey = e.key.keysym.sym == SDLK_F11 ||
                             ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                              (e.key.keysym.mod & KMOD_ALT));
        // The shortcut is swallowed whole: its press, repeats and release do not reach the game.
        // Only the first press toggles, so holding the key does not flip back and forth.
        if (fullscreenKeys_ && fullscreenKey) {
          if (e.type == SDL_KEYDOWN && !e.key.repeat) {
            toggleFullscreen();
            // The toggle has changed the size in the middle of the batch.
            measure();
          }
          break;
        }
        // Auto-repeat is left out, so a held key gives one KeyDown.
        if (e.key.repeat) break;
        KeyCode k = fromSdl(e.key.keysym.sym);
        if (k == KeyCode::None) break;
        WindowEvent ev;
        ev.kind = e.type == SDL_KEYDOWN ? WindowEvent::Kind::KeyDown : WindowEvent::Kind::KeyUp;
        ev.key = k;
        push(ev);
        break;
      }
      default:
        break;
    }
  }
}

// Called by pollEvents for gamepad events, and only when the controller subsystem started. It
// queues into the same events_ under the same limit, so pad events keep their order among keys and
// pointer.
void Window::padEvent(const void* sdlEvent) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  auto push = [&](WindowEvent ev) {
    if (events_.size() < kMaxQueuedEvents) events_.push_back(ev);
  };
  WindowEvent ev;
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // `which` is the device index here; the pad is known by its instance id from now on.
      SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
      if (!pad) {
        Log::warning(std::string("Window: cannot open a gamepad: ") + SDL_GetError());
        return;
      }
      SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
      // SDL counts how often a device was opened, so the close below undoes just the second
      // opening, and the pad in the map stays usable.
      if (!h_->pads.emplace(id, pad).second) {
        SDL_GameControllerClose(pad);  // told twice about the same pad
        return;
      }
      Log::info(std::string("gamepad connected: ") +
                (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?"));
      ev.kind = WindowEvent::Kind::PadAdded;
      ev.finger = id;
      push(ev);
      return;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      // On removal `which` is the instance id, unlike on adding, so it can be looked up directly.
      // A pad that could not be opened is not in the map and is ignored.
      auto it = h_->pads.find(e.cdevice.which);
      if (it == h_->pads.end()) return;
      SDL_GameControllerClose(it->second);
      h_->pads.erase(it);
      Log::info("gamepad disconnected");
      ev.kind = WindowEvent::Kind::PadRemoved;
      ev.finger = e.cdevice.which;
      push(ev);
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      ev.padButton = padButtonFromSdl(e.cbutton.button);
      if (ev.padButton == PadButton::Count) return;
      ev.kind = e.type == SDL_CONTROLLERBUTTONDOWN ? WindowEvent::Kind::PadDown : WindowEvent::Kind::PadUp;
      ev.finger = e.cbutton.which;
      push(ev);
      return;
    case SDL_CONTROLLERAXISMOTION: {
      // Axes beyond the enum are dropped here, because the cast below needs a value within it.
      if (e.caxis.axis >= static_cast<int>(PadAxis::Count)) return;
      ev.kind = WindowEvent::Kind::PadMove;
      ev.padAxis = static_cast<PadAxis>(e.caxis.axis);  // SDL's order is ours
      ev.finger = e.caxis.which;
      // SDL's range is -32768 to 32767, so the lowest value divides to slightly below -1 and is
      // clamped. Triggers run from 0 to 1. No dead zone is applied: a resting stick may report
      // small values.
      float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
      // SDL's sticks point down for positive y; ours point up, as the joystick's Vertical does.
      if (ev.padAxis == PadAxis::LeftY || ev.padAxis == PadAxis::RightY) v = -v;
      ev.value = v;
      push(ev);
      return;
    }
    default:
      return;
  }
}

// Hands over what has queued up, oldest first, and leaves the queue empty, so each event is
// delivered once. Until this is called the events pile up to the limit.
std::vector<WindowEvent> Window::takeEvents() {
  std::vector<WindowEvent> out;
  out.swap(events_);
  return out;
}

void Window::swapBuffers() { SDL_GL_SwapWindow(h_->window); }

// GL calls go to whichever context is current on the thread, so this is needed before drawing here
// if another window's context was made current.
void Window::makeCurrent() { SDL_GL_MakeCurrent(h_->window, h_->context); }

}  // namespace platform
