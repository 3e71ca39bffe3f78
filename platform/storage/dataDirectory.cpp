/*
 * Chooses the folder for the program's data and guards it against a second running copy.
 * dataDirectory() only computes a path, taking the first source that yields one; DataDirectoryLock
 * creates the folder and holds a lock on it for as long as the object lives.
 */
#include "platform/storage/dataDirectory.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/window/app.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// An unset variable and an empty one look the same to callers, so both fall through to the next
// choice.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

fs::path madeAbsolute(const fs::path& p) {
  std::error_code ec;
  fs::path a = fs::absolute(p, ec);
  return ec ? p : a.lexically_normal();
}

fs::path homeDirectory() {
  std::string home = env("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  return {};
}

}  // namespace

fs::path dataDirectory(const fs::path& explicitDirectory) {
  if (!explicitDirectory.empty()) return madeAbsolute(explicitDirectory);
  const AppDescription& app = App::description();
  if (!app.dataDirectoryVariable.empty())
    if (std::string d = env(app.dataDirectoryVariable.c_str()); !d.empty()) return madeAbsolute(d);
  // A relative XDG_DATA_HOME is ignored, as the XDG specification requires.
  if (fs::path xdg = env("XDG_DATA_HOME"); !xdg.empty() && xdg.is_absolute())
    return madeAbsolute(xdg / app.dataFolder);
  if (fs::path home = homeDirectory(); !home.empty())
    return madeAbsolute(home / ".local" / "share" / app.dataFolder);
  // No home at all (a bare service account): beside wherever the program was started.
  return madeAbsolute("." + app.dataFolder);
}

DataDirectoryLock::DataDirectoryLock(const fs::path& directory) {
  std::error_code ec;
  fs::create_directories(directory, ec);
  // The lock sits on the folder itself, so no lock file is needed. A failure to create the folder
  // shows up here as a failed open.
  fd_ = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    why_ = "cannot open the folder " + directory.string() + " (" + std::strerror(errno) + ")";
    return;
  }
  int rc;
  // LOCK_NB makes a held lock fail at once instead of waiting; only an interrupting signal causes
  // a retry.
  while ((rc = ::flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc == 0) {
    state_ = State::Held;
    return;
  }
  // Saved first because close() may change errno.
  const int err = errno;
  ::close(fd_);
  fd_ = -1;
  if (err == EWOULDBLOCK) {
    state_ = State::InUse;
    why_ = "the data directory " + directory.string() + " is in use by another copy of the program";
  } else {
    why_ = "cannot lock the folder " + directory.string() + " (" + std::strerror(err) + ")";
  }
}

DataDirectoryLock::~DataDirectoryLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace platform
