#pragma once
// Text resources by path, read from the assets folder.
//
//   Resources::loadText("Texts/Words")                  // <assets>/Texts/Words.json
//   Resources::loadJson<WordList>("Texts/Words")        // parsed (json.h); JsonError if malformed
//
// A resource path has no extension and uses '/'; the first of the extensions in `extensions`
// that exists is read. The assets folder is the one given to setAssetsDirectory, else the folder
// "assets" beside the running executable (the build links it there), else, for an installed
// program in <prefix>/bin, <prefix>/share/<the app's data folder>/assets.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/files.h"
#include "platform/services/json.h"

namespace platform::Resources {

inline constexpr std::string_view extensions[] = {".json", ".txt", ".bytes", ".csv", ".xml"};

std::filesystem::path assetsDirectory();
// An empty path returns to the folder beside the executable.
void setAssetsDirectory(const std::filesystem::path& directory);

// The file behind a resource path, or nothing when there is none. Whatever stands under a name
// with an extension is found, even a FIFO or a folder, so that reading it gives the reason it
// cannot be read. Paths that would leave the assets folder (absolute, or with a ".." part) name
// nothing.
std::optional<std::filesystem::path> find(std::string_view resourcePath);

// The resource's text with any UTF-8 byte-order mark removed, or nothing when there is none (or
// when it cannot be read, which is logged).
std::optional<std::string> loadText(std::string_view resourcePath);
// The same for a file named directly (readWholeFile, core/files.h): nothing, and `*error` set,
// when it is missing, not a regular file, or fails to read.
std::optional<std::string> readFile(const std::filesystem::path& file, std::string* error = nullptr,
                                    std::size_t maxBytes = defaultReadLimit);
// readFile for a file the assets folder holds: a failure is logged.
std::optional<std::string> readResource(const std::filesystem::path& file);

// The resource parsed into a record, or nothing when there is none; JsonError when its text is
// not a valid record (the error names the file).
template <class T>
std::optional<T> loadJson(std::string_view resourcePath) {
  auto file = find(resourcePath);
  if (!file) return std::nullopt;
  auto text = readResource(*file);
  if (!text) return std::nullopt;
  return Json::parse<T>(*text, file->string());
}

}  // namespace platform::Resources
