#pragma once
// Where the app keeps what it writes between runs (the store, the local analytics log). The
// folder and variable names come from the app description (platform/window/app.h).
#include <filesystem>
#include <string>

namespace platform {

// The first that is given: `explicitDirectory` (a --data-dir option), the app's data directory
// variable, $XDG_DATA_HOME/<dataFolder>, then ~/.local/share/<dataFolder>. Empty values and a relative
// $XDG_DATA_HOME (which the XDG rules call invalid) are skipped; the result is absolute. The
// folder is not created here: its users create it when they first write.
std::filesystem::path dataDirectory(const std::filesystem::path& explicitDirectory = {});

// One running copy per data directory: two copies writing the same store would each overwrite
// the other's progress key by key. The lock is an advisory lock (flock) on the directory itself,
// so it needs no file of its own (a read-only directory can be locked too) and ends with the
// process that holds it, however that process ends.
//
//   DataDirectoryLock lock(dir);
//   if (lock.state() == DataDirectoryLock::State::InUse) { print(lock.why()); return 1; }
class DataDirectoryLock {
 public:
  enum class State {
    Held,         // this process holds it until the lock is destroyed
    InUse,        // another process holds it
    Unavailable,  // the directory cannot be made or opened: nobody else can lock it either
  };

  // Makes the directory when it is missing, then tries the lock once, without waiting.
  explicit DataDirectoryLock(const std::filesystem::path& directory);
  ~DataDirectoryLock();
  DataDirectoryLock(const DataDirectoryLock&) = delete;
  DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

  State state() const { return state_; }
  // Why the lock is not held; empty when it is.
  const std::string& why() const { return why_; }

 private:
  int fd_ = -1;
  State state_ = State::Unavailable;
  std::string why_;
};

}  // namespace platform
