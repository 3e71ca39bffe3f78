// The installed program: `cmake --install` into a fresh prefix gives a tree that plays a match on
// its own, with its data found under share/ and not beside it, and a launcher with its icons.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/tempDir.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int runShell(const std::string& cmd) {
  int raw = std::system(cmd.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace

TEST(InstallTree, PlaysAMatchFromItsOwnDataAndCarriesTheLauncher) {
  fs::path dir = test::makeTempDir("install");
  fs::path prefix = dir / "usr";
  ASSERT_EQ(runShell("cmake --install " + std::string(GRAZERS_BINARY_DIR) + " --prefix " + prefix.string() +
                     " > " + (dir / "install.log").string() + " 2>&1"),
            0)
      << readAll(dir / "install.log");

  EXPECT_TRUE(fs::is_regular_file(prefix / "bin/grazers"));
  EXPECT_FALSE(fs::exists(prefix / "bin/assets"));
  EXPECT_TRUE(fs::is_regular_file(prefix / "share/grazers/assets/Environments/list.json"));
  // A copy, not a link back into the source tree: the installed game must not need it.
  EXPECT_FALSE(fs::is_symlink(prefix / "share/grazers/assets"));
  std::string launcher = readAll(prefix / "share/applications/grazers.desktop");
  EXPECT_NE(launcher.find("Exec=grazers"), std::string::npos);
  EXPECT_NE(launcher.find("Icon=grazers"), std::string::npos);
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    std::string s = std::to_string(size);
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/icons/hicolor" / (s + "x" + s) / "apps/grazers.png"))
        << s;
  }

  // Run from elsewhere, with nothing of the build or source tree on the way.
  fs::path log = dir / "run.log";
  int status = runShell("cd " + dir.string() + " && env -u GRAZERS_DATA_DIR timeout 300 " +
                        (prefix / "bin/grazers").string() +
                        " --headless --autoplay --matches 1 --dt 0.0166667 --seed 3 --data-dir " +
                        (dir / "data").string() + " > " + log.string() + " 2>&1");
  std::string out = readAll(log);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("\nmatch=1 env=0 result="), std::string::npos) << out;
  fs::remove_all(dir);
}
