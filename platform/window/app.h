#pragma once
// The app description: what the engine needs to know of the program it runs, given once by
// main() before anything opens. The window takes its title from it, and the data directory
// (storage, local analytics) its folder name and the variable that moves it. Header-only, so
// the storage module reads it without linking the window.
#include <string>

#include "platform/core/callbacks.h"

namespace platform {

struct AppDescription {
  // Shown as the window title.
  std::string name = "App";
  // The folder under $XDG_DATA_HOME (or ~/.local/share) that holds what the app writes.
  std::string dataFolder = "app";
  // An environment variable that, when set, names the data directory itself; empty: none.
  std::string dataDirectoryVariable;
};

class App {
 public:
  static void describe(AppDescription description) { description_() = std::move(description); }
  static const AppDescription& description() { return description_(); }
  // Raised when the app loses the user (focus lost, minimised: false) and when it has them again
  // (true), at the input sample that applies the window's event (or a recorded one); a game
  // pauses on it.
  static CallbackList<bool>& focusChanged() {
    static CallbackList<bool> c;
    return c;
  }

 private:
  static AppDescription& description_() {
    static AppDescription d;
    return d;
  }
};

}  // namespace platform
