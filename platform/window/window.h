#pragma once
// platform/window: the app's window (SDL2 with an OpenGL context), its events in platform
// terms, key codes, the screen size, and the app description that names the program.
//
//   App::describe({.name = "My Game", .dataFolder = "mygame", .dataDirectoryVariable = "MYGAME_DATA"});
//   WindowOptions o;                       // portrait 540 x 960, resizable, high-DPI, vsync
//   parseWindowSize("720x1280", o.width, o.height);   // for a --size argument
//   std::string err;
//   auto window = Window::open(o, &err);   // null (err says why) without a display
//   scene.system<Renderer>().useWindow(*window);
//   auto quitSub = window->onClose.subscribe([&] { loop.quit(); });  // closing ends loop.run()
//
// Files: window.h (Window, WindowEvent, WindowOptions), keyCode.h (KeyCode and key names),
// screen.h (Screen: the drawable size the cameras and the pointer see), app.h (AppDescription).
// The renderer draws into a window and the input system reads its events; the window itself
// knows neither, so a program can open one without the frame loop.
//
// Sizes: width()/height() are in screen points (what the user asked for); drawableWidth()/
// drawableHeight() are in pixels (larger on high-DPI displays). Screen:: and every pointer
// position are in pixels with the origin at the bottom-left, y up.
// Events are drained by pollEvents() (the input system calls it once a frame; the renderer
// calls it too, so a window without input still answers the desktop). Input events queue up
// until takeEvents(), and so do focus changes (Focus), so that they keep their place among the
// input; window events (close, resize, the full-screen keys) are handled here.
// Gamepads: each one plugged in is opened (and closed when pulled out); its buttons and axes
// queue up as Pad events with the others, PadAdded and PadRemoved tell the plugging.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/callbacks.h"
#include "platform/core/vector.h"
#include "platform/window/app.h"
#include "platform/window/keyCode.h"
#include "platform/window/screen.h"

namespace platform {

// A gamepad's buttons and axes, by where they sit (SDL's game-controller layout): South is the
// bottom face button (A on an Xbox pad, Cross on a PlayStation one).
enum class PadButton {
  South,
  East,
  West,
  North,
  Back,
  Guide,
  Start,
  LeftStick,
  RightStick,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  Count
};
enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
// "south", "dpadup", ... and "leftx", ...; Count for a name that is none of them.
std::string_view padButtonName(PadButton b);
PadButton padButtonFromName(std::string_view name);
std::string_view padAxisName(PadAxis a);
PadAxis padAxisFromName(std::string_view name);

struct WindowEvent {
  enum class Kind {
    MouseDown,
    MouseUp,
    MouseMove,
    TouchDown,
    TouchUp,
    TouchMove,
    KeyDown,
    KeyUp,
    PadDown,
    PadUp,
    PadMove,
    PadAdded,
    PadRemoved,
    Focus  // the app lost the user (focus lost, minimised: value 0) or has them again (value 1)
  };
  Kind kind = Kind::MouseMove;
  int button = 0;           // mouse: 0 left, 1 right, 2 middle
  std::int64_t finger = 0;  // touch: the finger's id; gamepad: the pad's id
  Vector2 position;         // pixels, bottom-left origin
  KeyCode key = KeyCode::None;
  PadButton padButton = PadButton::South;
  PadAxis padAxis = PadAxis::LeftX;
  float value = 0;  // a pad axis: -1..1 (sticks: right and up positive), 0..1 (triggers)
};

struct WindowOptions {
  // Empty: the app description's name.
  std::string title;
  int width = 540;  // screen points
  int height = 960;
  bool fullscreen = false;
  bool resizable = true;
  bool highDpi = true;
  bool vsync = true;
  // Not shown on screen (tests); the frame is still drawn and can be read back.
  bool hidden = false;
  // An OpenGL ES 3.0 context instead of OpenGL 3.3 core (what phones have).
  bool gles = false;
  // F11 and Alt+Enter toggle full screen, as desktop programs do; those presses then reach no
  // one else.
  bool fullscreenKeys = true;
  // Gamepads (SDL's game controllers) plugged in now or later arrive as Pad events.
  bool gamepads = true;
};

// "WxH" (also "W*H" or "W,H"), each side 1..16384; false for anything else.
bool parseWindowSize(std::string_view text, int& width, int& height);

// Where a point of a window (screen points from its top-left corner, y down) lies in its
// drawable (pixels from the bottom-left corner, y up): on a high-density display the drawable has
// more pixels than the window has points, and the pointer, the cameras and the UI all work in
// the drawable's pixels.
Vector2 windowPointToPixels(Vector2 point, int windowWidth, int windowHeight, int drawableWidth,
                            int drawableHeight);

class Window {
 public:
  // Opens the window and makes its GL context current. Null, with the reason in *error, when
  // there is no display or the context cannot be made.
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string* error = nullptr);
  // Whether the environment names a display to open windows on (X or Wayland); false on a
  // machine without one, or when SDL is told to use its dummy or offscreen driver.
  static bool displayAvailable();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  int width() const;
  int height() const;
  int drawableWidth() const;
  int drawableHeight() const;
  bool gles() const { return gles_; }
  bool vsync() const { return vsync_; }

  // Sizes in screen points; refused (false) outside 1..16384.
  bool setSize(int width, int height);
  // Desktop-sized borderless fullscreen, or back to the windowed size.
  void setFullscreen(bool fullscreen);
  void toggleFullscreen() { setFullscreen(!fullscreen()); }
  bool fullscreen() const;
  // The size in screen points the window has, or goes back to, out of full screen.
  int windowedWidth() const { return windowedWidth_; }
  int windowedHeight() const { return windowedHeight_; }

  void pollEvents();
  std::vector<WindowEvent> takeEvents();
  // Raised once when the user closes the window (or the system asks the app to quit).
  CallbackList<> onClose;
  bool closeRequested() const { return closeRequested_; }
  CallbackList<int, int> onResize;  // drawable pixels
  // Raised after full screen was entered (true) or left (false), by setFullscreen or the keys.
  CallbackList<bool> onFullscreenChanged;
  // Raised first thing in the destructor, while the GL context still exists, so the renderer
  // can free its GPU resources and the input system can let go of the window.
  CallbackList<> beforeDestroy;

  void swapBuffers();
  void makeCurrent();

 private:
  Window() = default;
  void refreshScreen();
  void noteWindowedSize();
  void padEvent(const void* sdlEvent);

  struct Handles;
  std::unique_ptr<Handles> h_;
  std::vector<WindowEvent> events_;
  bool closeRequested_ = false;
  bool gles_ = false;
  bool vsync_ = false;
  bool fullscreenKeys_ = true;
  bool gamepads_ = false;
  int windowedWidth_ = 0, windowedHeight_ = 0;
};

}  // namespace platform
