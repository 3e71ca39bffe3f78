#pragma once
// Runs the game program (GRAZERS_EXE) with the given options and a screenshot at `at` seconds
// into `dir`, and reads the PNG back. An empty image, with what went wrong in *error, when the
// program fails or writes nothing; its log is in dir/log.txt.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/render/image.h"

namespace test {

// The leak checker of a sanitizer build sometimes fails itself at exit, while it stops the GL
// driver's worker threads, after the program has done its work: that is no failure of the
// program, where a report of a leak or of a fault would be.
inline bool onlyTheLeakCheckerFailed(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  return s.find("LeakSanitizer has encountered a fatal error") != std::string::npos &&
         s.find("ERROR: LeakSanitizer: detected memory leaks") == std::string::npos &&
         s.find("ERROR: AddressSanitizer") == std::string::npos &&
         s.find("runtime error:") == std::string::npos;
}

inline platform::Image playScreenshot(const std::string& options, const std::string& at,
                                      const std::filesystem::path& dir, std::string* error) {
  std::string png = (dir / "shot.png").string();
  std::string cmd = std::string(GRAZERS_EXE) + " " + options + " --screenshot " + png + " --screenshot-at " +
                    at + " --data-dir " + dir.string() + " > " + (dir / "log.txt").string() + " 2>&1";
  if (std::system(cmd.c_str()) != 0 && !onlyTheLeakCheckerFailed(dir / "log.txt")) {
    *error = "failed: " + cmd;
    return {};
  }
  return platform::readImageFile(png, error);
}

}  // namespace test
