// The program against bad files and options: each gives a message and a failing status promptly,
// and never waits on what it was handed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "support/tempDir.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int status = -1;  // exit status; 124 when it had to be stopped
  std::string output;
};

class Program : public testing::Test {
 protected:
  void SetUp() override { dir_ = test::makeTempDir("program"); }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path file(const std::string& name, const std::string& bytes) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  // The program with `args`, stopped after 20 s (a FIFO must not make it wait for ever).
  Outcome run(const std::string& args) {
    fs::path log = dir_ / "log.txt";
    std::string cmd = "timeout 20 " + std::string(GRAZERS_EXE) + " --data-dir " + (dir_ / "data").string() +
                      " " + args + " > " + log.string() + " 2>&1";
    int raw = std::system(cmd.c_str());
    Outcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(log, std::ios::binary);
    r.output.assign(std::istreambuf_iterator<char>(in), {});
    return r;
  }
  fs::path dir_;
};

}  // namespace

TEST_F(Program, BadLevelFilesAndScriptsAreRefusedWithAMessage) {
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  std::string tallLevel;
  for (int i = 0; i < 1001; ++i) tallLevel += "x\n";
  std::string manyCells;
  for (int i = 0; i < 400; ++i) manyCells += std::string(251, 'x') + "\n";
  struct Case {
    const char* name;
    std::string args;
    const char* says;
  };
  const Case cases[] = {
      {"level is a directory", "--scene field --level " + dir_.string(), "is a directory"},
      {"level is a FIFO", "--scene field --level " + (dir_ / "fifo").string(), "is a FIFO"},
      {"level fails to read", "--scene field --level /proc/self/mem", "Input/output error"},
      {"level over 1 MB",
       "--scene field --level " + file("big.txt", std::string((1 << 20) + 1, 'x')).string(),
       "larger than the limit of 1 MB"},
      {"level over 1000 rows", "--scene field --level " + file("tall.txt", tallLevel).string(),
       "at most 1000 rows"},
      {"level over 1000 columns",
       "--scene field --level " + file("wide.txt", std::string(1001, 'x')).string(), "at most 1000 columns"},
      {"level over 100000 grass cells", "--scene field --level " + file("many.txt", manyCells).string(),
       "at most 100000 grass cells"},
      {"script is a directory", "--input " + dir_.string(), "is a directory"},
      {"script is a FIFO", "--input " + (dir_ / "fifo").string(), "is a FIFO"},
      {"--dt beyond the longest frame step", "--dt 0.5", "at most 0.333"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome r = run("--headless --frames 2 " + c.args);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
}

TEST_F(Program, MessagesShowBinaryInputAsPrintableText) {
  std::string junk = "\x1b[2J\x01\xff\xfe";
  for (int i = 0; i < 300; ++i) junk.push_back(static_cast<char>(i * 37));
  for (const std::string& args :
       {"--input " + file("junk.bin", junk).string(), std::string("--scene '\x1b[31m\xff'")}) {
    SCOPED_TRACE(args);
    Outcome r = run("--headless --frames 2 " + args);
    EXPECT_EQ(r.status, 2);
    std::string firstLine = r.output.substr(0, r.output.find('\n'));
    EXPECT_LT(firstLine.size(), 300u) << firstLine;
    for (char ch : firstLine) ASSERT_TRUE(ch >= 0x20 && ch < 0x7f) << firstLine;
  }
}

TEST_F(Program, AScriptWithAByteOrderMarkAndALevelWithOneArePlayed) {
  Outcome r = run("--headless --frames 3 --scene field --input " +
                  file("walk.txt", "\xEF\xBB\xBF# walk\n0 axis Vertical 1\n").string() + " --level " +
                  file("level.txt", "\xEF\xBB\xBFxx\nxx\n").string());
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(Program, AHeadlessRunWithoutAnEndConditionHasTheDefaultLength) {
  for (const char* args : {"--headless --scene demo", "--headless --scene demo --dt 0.0166667"}) {
    SCOPED_TRACE(args);
    Outcome r = run(args);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("running 600 frames"), std::string::npos) << r.output;
  }
}

TEST_F(Program, AScreenshotThatIsNotWrittenIsAnError) {
  if (!platform::Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  struct Case {
    const char* name;
    std::string args;
    const char* says;
  };
  const Case cases[] = {
      {"the file cannot take it", "--screenshot /dev/full", "No space left on device"},
      {"the run ends first",
       "--frames 5 --screenshot " + (dir_ / "late.png").string() + " --screenshot-at 100",
       "before the screenshot at 100.000 s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome r = run("--scene field " + c.args);
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Screenshot written"), std::string::npos) << r.output;
  }
  EXPECT_FALSE(fs::exists(dir_ / "late.png"));
}
