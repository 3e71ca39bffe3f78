#pragma once
// A fresh, empty directory of the test's own under /tmp (mkdtemp), so tests that run side by side
// never share files. The caller removes it when done.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace test {

inline std::filesystem::path makeTempDir(std::string_view prefix) {
  std::string tmpl = "/tmp/grazers-" + std::string(prefix) + "-XXXXXX";
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary directory " + tmpl);
  return tmpl;
}

}  // namespace test
