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
// until takeEvents(); window events (close, resize) are handled here.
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

struct WindowEvent {
  enum class Kind { MouseDown, MouseUp, MouseMove, TouchDown, TouchUp, TouchMove, KeyDown, KeyUp };
  Kind kind = Kind::MouseMove;
  int button = 0;           // mouse: 0 left, 1 right, 2 middle
  std::int64_t finger = 0;  // touch: the finger's id
  Vector2 position;         // pixels, bottom-left origin
  KeyCode key = KeyCode::None;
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

  void pollEvents();
  std::vector<WindowEvent> takeEvents();
  // Raised once when the user closes the window (or the system asks the app to quit).
  CallbackList<> onClose;
  bool closeRequested() const { return closeRequested_; }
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
