#pragma once
// The screen as cameras and the pointer see it: its size in pixels (bottom-left origin, y up).
// The window keeps it current (drawable pixels, so high-DPI displays report their real size);
// headless runs keep the portrait default or set their own.
namespace platform {

class Screen {
 public:
  static int width() { return width_; }
  static int height() { return height_; }
  static bool fullScreen() { return fullScreen_; }

  // Sizes below 1 pixel are raised to 1, so conversions never divide by zero.
  static void setSize(int w, int h) {
    width_ = w < 1 ? 1 : w;
    height_ = h < 1 ? 1 : h;
  }
  static void setFullScreenFlag(bool f) { fullScreen_ = f; }
  static void reset() {
    width_ = 540;
    height_ = 960;
    fullScreen_ = false;
  }

 private:
  static inline int width_ = 540;
  static inline int height_ = 960;
  static inline bool fullScreen_ = false;
};

}  // namespace platform
