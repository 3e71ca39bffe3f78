#pragma once
// Runs the game program (GRAZERS_EXE) with the given options and a screenshot at `at` seconds
// into `dir`, and reads the PNG back. An empty image, with what went wrong in *error, when the
// program fails or writes nothing; its log is in dir/log.txt.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/render/image.h"

namespace test {

inline platform::Image playScreenshot(const std::string& options, const std::string& at,
                                      const std::filesystem::path& dir, std::string* error) {
  std::string png = (dir / "shot.png").string();
  std::string cmd = std::string(GRAZERS_EXE) + " " + options + " --screenshot " + png + " --screenshot-at " +
                    at + " --data-dir " + dir.string() + " > " + (dir / "log.txt").string() + " 2>&1";
  if (std::system(cmd.c_str()) != 0) {
    *error = "failed: " + cmd;
    return {};
  }
  return platform::readImageFile(png, error);
}

}  // namespace test
