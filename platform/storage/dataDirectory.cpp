/*
 * Chooses the folder for the program's data from a chain of sources, where the first usable one
 * wins: the caller's path, the app's own environment variable, XDG_DATA_HOME, then the home
 * directory. It works out a path and creates nothing on disk.
 */
#include "platform/storage/dataDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/window/app.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  // Unset and empty variables look the same to callers, so both fall through to the next source.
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
  // A relative XDG_DATA_HOME is passed over, whereas the app's own variable may be relative and is
  // resolved against the current directory.
  if (fs::path xdg = env("XDG_DATA_HOME"); !xdg.empty() && xdg.is_absolute())
    return madeAbsolute(xdg / app.dataFolder);
  if (fs::path home = homeDirectory(); !home.empty())
    return madeAbsolute(home / ".local" / "share" / app.dataFolder);
  // No home at all (a bare service account): beside wherever the program was started.
  return madeAbsolute("." + app.dataFolder);
}

}  // namespace platform
