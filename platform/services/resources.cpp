#include "platform/services/resources.h"

#include <system_error>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/window/app.h"

namespace platform::Resources {

namespace fs = std::filesystem;

namespace {

fs::path& explicitDirectory() {
  static fs::path dir;
  return dir;
}

// A build tree keeps the assets beside the program; an installed copy (bin/ beside share/)
// keeps them under share/<data folder>/assets.
fs::path besideExecutable() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return fs::current_path(ec) / "assets";
  fs::path beside = exe.parent_path() / "assets";
  if (fs::is_directory(beside, ec)) return beside;
  fs::path installed = exe.parent_path().parent_path() / "share" / App::description().dataFolder / "assets";
  if (fs::is_directory(installed, ec)) return installed;
  return beside;
}

bool staysInside(const fs::path& relative) {
  if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return false;
  // Whole path parts are compared, so "a/../b" is refused while a name such as "a..b" passes.
  for (const auto& part : relative)
    if (part == "..") return false;
  return true;
}

bool isFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// Anything at all under the name: a FIFO, device or folder where a resource file should be is
// found, so that reading it says what it is instead of calling it missing.
bool isEntry(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

}  // namespace

fs::path assetsDirectory() {
  if (!explicitDirectory().empty()) return explicitDirectory();
  // Worked out once, on the first call that has no explicit folder, and kept for the rest of the
  // run.
  static const fs::path beside = besideExecutable();
  return beside;
}

void setAssetsDirectory(const fs::path& directory) { explicitDirectory() = directory; }

std::optional<fs::path> find(std::string_view resourcePath) {
  fs::path relative(resourcePath);
  if (!staysInside(relative)) return std::nullopt;
  const fs::path base = assetsDirectory() / relative;
  for (std::string_view ext : extensions) {
    fs::path candidate = base;
    candidate += std::string(ext);
    if (isEntry(candidate)) return candidate;
  }
  // A path that already names its file, extension and all (a folder of that name is a folder).
  std::error_code ec;
  if (isEntry(base) && !fs::is_directory(base, ec)) return base;
  return std::nullopt;
}

std::optional<std::string> loadText(std::string_view resourcePath) {
  auto file = find(resourcePath);
  if (!file) return std::nullopt;
  return readResource(*file);
}

std::optional<std::string> readFile(const fs::path& file, std::string* error, std::size_t maxBytes) {
  auto text = readWholeFile(file, error, maxBytes);
  if (text) stripByteOrderMark(*text);
  return text;
}

std::optional<std::string> readResource(const fs::path& file) {
  std::string error;
  auto text = readFile(file, &error);
  if (!text) Log::error("resources: " + error);
  return text;
}

}  // namespace platform::Resources
