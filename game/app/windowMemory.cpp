/*
 * Carries the window's size and full-screen state between runs through the saved store: recall
 * settles the options before the window opens and notes them, command line included, and keep
 * later writes only what differs from those notes.
 */
#include "game/app/windowMemory.h"

namespace grazers {

using namespace platform;

namespace {

constexpr const char* kWidth = "windowWidth";
constexpr const char* kHeight = "windowHeight";
constexpr const char* kFullscreen = "windowFullscreen";
// The sizes --size takes: smaller windows are not worth restoring to.
constexpr int kSmallest = 64, kLargest = 16384;

}  // namespace

void WindowMemory::recall(WindowOptions& o, bool sizeGiven, bool fullscreenGiven) {
  // Width and height count as a pair: with 800 by 40 kept, the height fails and both are ignored.
  if (!sizeGiven && store_.hasKey(kWidth) && store_.hasKey(kHeight)) {
    int w = store_.getInt(kWidth), h = store_.getInt(kHeight);
    if (w >= kSmallest && h >= kSmallest && w <= kLargest && h <= kLargest) {
      o.width = w;
      o.height = h;
    }
  }
  if (!fullscreenGiven && store_.hasKey(kFullscreen)) o.fullscreen = store_.getInt(kFullscreen) == 1;
  openedWidth_ = o.width;
  openedHeight_ = o.height;
  openedFullscreen_ = o.fullscreen;
}

void WindowMemory::keep(const Window& window) {
  int w = window.windowedWidth(), h = window.windowedHeight();
  bool full = window.fullscreen();
  if (w != openedWidth_ || h != openedHeight_) {
    store_.setInt(kWidth, w);
    store_.setInt(kHeight, h);
  }
  if (full != openedFullscreen_) store_.setInt(kFullscreen, full ? 1 : 0);
}

}  // namespace grazers
