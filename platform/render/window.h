#pragma once
// The window: an SDL2 window with an OpenGL context, its events turned into platform terms.
//
//   WindowOptions o;                       // portrait 540 x 960, resizable, high-DPI, vsync
//   parseWindowSize("720x1280", o.width, o.height);   // for a --size argument
//   std::string err;
//   auto window = Window::open(o, &err);   // null (err says why) without a display
//   scene.system<Renderer>().useWindow(*window);
//   auto quitSub = window->quitOnClose(loop);  // closing the window ends loop.run()
//
// Sizes: width()/height() are in screen points (what the user asked for); drawableWidth()/
// drawableHeight() are in pixels (larger on high-DPI displays). Screen:: and every pointer
// position are in pixels with the origin at the bottom-left, y up.
// Events are drained by pollEvents() (the input system calls it once a frame; the renderer
// calls it too, so a window without input still answers the desktop). Input events queue up
// until takeEvents(); window events (close, resize) are handled here.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/vector.h"
#include "platform/runtime/callbacks.h"

namespace platform {

class Runtime;

// Keys that the platform reports. Letters and digits are laid out by their character.
enum class KeyCode : std::uint16_t {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
  Plus = 43,
  Comma = 44,
  Minus = 45,
  Period = 46,
  Alpha0 = 48,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  Equals = 61,
  A = 97,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Delete = 127,
  KeypadPlus = 270,
  KeypadMinus = 269,
  UpArrow = 273,
  DownArrow = 274,
  RightArrow = 275,
  LeftArrow = 276,
  F1 = 282,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  RightShift = 303,
  LeftShift = 304,
  RightControl = 305,
  LeftControl = 306,
  RightAlt = 307,
  LeftAlt = 308,
};
// "space", "a", "uparrow" / "up", "escape", ... (case-insensitive); KeyCode::None if unknown.
KeyCode keyCodeFromName(std::string_view name);
std::string_view keyName(KeyCode key);

struct WindowEvent {
  enum class Kind { MouseDown, MouseUp, MouseMove, TouchDown, TouchUp, TouchMove, KeyDown, KeyUp };
  Kind kind = Kind::MouseMove;
  int button = 0;           // mouse: 0 left, 1 right, 2 middle
  std::int64_t finger = 0;  // touch: the finger's id
  Vector2 position;         // pixels, bottom-left origin
  KeyCode key = KeyCode::None;
};

struct WindowOptions {
  std::string title = "Grazers";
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
};

// "WxH" (also "W*H" or "W,H"), each side 1..16384; false for anything else.
bool parseWindowSize(std::string_view text, int& width, int& height);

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
  bool fullscreen() const;
  void setTitle(const std::string& title);

  void pollEvents();
  std::vector<WindowEvent> takeEvents();
  // Raised once when the user closes the window (or the system asks the app to quit).
  CallbackList<> onClose;
  bool closeRequested() const { return closeRequested_; }
  // Closing the window ends the loop's run(); the caller then runs loop.applicationQuit().
  // Keep the subscription as long as the loop.
  [[nodiscard]] CallbackList<>::Subscription quitOnClose(Runtime& loop);
  CallbackList<int, int> onResize;  // drawable pixels
  // Raised first thing in the destructor, while the GL context still exists, so the renderer
  // can free its GPU resources and the input system can let go of the window.
  CallbackList<> beforeDestroy;

  void swapBuffers();
  void makeCurrent();

 private:
  Window() = default;
  void refreshScreen();

  struct Handles;
  std::unique_ptr<Handles> h_;
  std::vector<WindowEvent> events_;
  bool closeRequested_ = false;
  bool gles_ = false;
  bool vsync_ = false;
};

}  // namespace platform
