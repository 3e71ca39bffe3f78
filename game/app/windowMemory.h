#pragma once
// The window as the player left it: its size out of full screen and whether it was in full
// screen, kept in the saved store ("windowWidth", "windowHeight", "windowFullscreen") and used
// for the next run's window. What the command line asks for (--size, --fullscreen) wins.
//
//   WindowMemory memory(Storage::store());
//   memory.recall(windowOptions, opt.sizeGiven, opt.fullscreen);
//   ... open the window, play ...
//   memory.keep(*window);     // at the end: stores what the player changed, nothing else
#include "platform/storage/storage.h"
#include "platform/window/window.h"

namespace grazers {

class WindowMemory {
 public:
  explicit WindowMemory(platform::KeyValueStore& store) : store_(store) {}

  // Fills in the kept size (unless the size was given) and full screen (unless it was asked
  // for). A kept size outside the sizes a window takes is ignored.
  void recall(platform::WindowOptions& options, bool sizeGiven, bool fullscreenGiven);
  // Stores the window's windowed size and full-screen state if they differ from what it opened
  // with: a run with --size does not change the next run's window unless the player resized it.
  void keep(const platform::Window& window);

 private:
  platform::KeyValueStore& store_;
  int openedWidth_ = 0, openedHeight_ = 0;
  bool openedFullscreen_ = false;
};

}  // namespace grazers
