// The program against bad files and options: each gives a message and a failing status promptly,
// and never waits on what it was handed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "support/tempDir.h"

namespace fs = std::filesystem;

namespace {

// What one run left behind: its exit status and its standard output and error merged in one text.
// The status stays -1 when the shell did not exit normally.
struct Outcome {
  int status = -1;  // exit status; 124 when it had to be stopped
  std::string output;
};

// Gives each test its own temporary folder and the means to run the real executable in it. A test
// usually writes its input with file, puts the returned path into the arguments, and passes them
// to run.
class Program : public testing::Test {
 protected:
  void SetUp() override { dir_ = test::makeTempDir("program"); }
  // Removes whatever the test made, including FIFOs, copied assets and the program's data folder.
  void TearDown() override { fs::remove_all(dir_); }

  // Writes the bytes unchanged and returns the full path, ready to be put into an argument string.
  // The stream is a temporary that closes at the end of its statement, so the file is complete
  // before a run can read it. Reusing a name overwrites the earlier file.
  fs::path file(const std::string& name, const std::string& bytes) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  // The program with `args`, stopped after 20 s (a FIFO must not make it wait for ever).
  Outcome run(const std::string& args) {
    // Every run of a test writes to this same log, so the text is read into the Outcome before the
    // next run replaces it.
    fs::path log = dir_ / "log.txt";
    // The arguments reach the shell as they are, so a caller must quote anything the shell would
    // interpret. Standard error is redirected after standard output so that both land in the log.
    std::string cmd = "timeout 20 " + std::string(GRAZERS_EXE) + " --data-dir " + (dir_ / "data").string() +
                      " " + args + " > " + log.string() + " 2>&1";
    // std::system returns a wait status, not an exit code, so it has to be decoded: an exit code
    // of 2 would otherwise not compare equal to 2.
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

// Each input here comes from the command line, and the program must refuse it with status 2 and
// name the reason.
TEST_F(Program, BadLevelFilesAndScriptsAreRefusedWithAMessage) {
  // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody does
  // here. A program that simply opened it would hang until the timeout and return 124 instead of
  // 2.
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  std::string tallLevel;
  // 1001 rows is one more than the limit.
  for (int i = 0; i < 1001; ++i) tallLevel += "x\n";
  std::string manyCells;
  // 400 rows of 251 cells make 100400, just over the cell limit, while the rows and columns each
  // stay below 1000 and the file below 1 MB. Only the cell limit can therefore be the reason for
  // refusal.
  for (int i = 0; i < 400; ++i) manyCells += std::string(251, 'x') + "\n";
  struct Case {
    const char* name;
    std::string args;
    const char* says;
  };
  // The files are written while this table is being built, before the first run. On Linux
  // /proc/self/mem opens but fails when read from its start, which gives a read error rather than
  // an open error. The big file holds 1048577 bytes on a single line, so it breaks the column
  // limit as well, yet the message must be about its size.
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
    // Two frames keep the run short if the bad input is accepted after all; it would then end with
    // status 0 and fail the check below.
    Outcome r = run("--headless --frames 2 " + c.args);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
}

// Covers a script file full of binary bytes and a scene name with control bytes, since both may be
// quoted in an error that goes to a terminal.
TEST_F(Program, MessagesShowBinaryInputAsPrintableText) {
  std::string junk = "\x1b[2J\x01\xff\xfe";
  // 37 is odd, so the first 256 products run through every byte value, newline and zero included;
  // i = 7 gives 259, which becomes byte 3. With the 7 bytes above, the junk is 307 bytes long.
  for (int i = 0; i < 300; ++i) junk.push_back(static_cast<char>(i * 37));
  // The single quotes keep the shell from treating the bracket as a pattern. Both list elements
  // must be std::string for the braced list to have one type.
  for (const std::string& args :
       {"--input " + file("junk.bin", junk).string(), std::string("--scene '\x1b[31m\xff'")}) {
    SCOPED_TRACE(args);
    Outcome r = run("--headless --frames 2 " + args);
    EXPECT_EQ(r.status, 2);
    std::string firstLine = r.output.substr(0, r.output.find('\n'));
    EXPECT_LT(firstLine.size(), 300u) << firstLine;
    // Where char is signed, bytes from 0x80 up are negative and fail the lower bound; where it is
    // unsigned, they fail the upper one. Newlines cannot occur, as the line was cut at the first.
    for (char ch : firstLine) ASSERT_TRUE(ch >= 0x20 && ch < 0x7f) << firstLine;
  }
}

// The three bytes EF BB BF are the UTF-8 byte order mark. It stands directly before the script's
// comment sign and before the level's first row, where it would be taken for content if it were
// not skipped.
TEST_F(Program, AScriptWithAByteOrderMarkAndALevelWithOneArePlayed) {
  Outcome r = run("--headless --frames 3 --scene field --input " +
                  file("walk.txt", "\xEF\xBB\xBF# walk\n0 axis Vertical 1\n").string() + " --level " +
                  file("level.txt", "\xEF\xBB\xBFxx\nxx\n").string());
  EXPECT_EQ(r.status, 0) << r.output;
}

// Neither run gives --frames or --matches. The second adds a fixed step to show that the default
// is counted in frames and does not change with --dt: 600 steps of 0.0166667 s are about 10 s.
TEST_F(Program, AHeadlessRunWithoutAnEndConditionHasTheDefaultLength) {
  for (const char* args : {"--headless --scene demo", "--headless --scene demo --dt 0.0166667"}) {
    SCOPED_TRACE(args);
    Outcome r = run(args);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("running 600 frames"), std::string::npos) << r.output;
  }
}

namespace {

// A file that cannot be opened yields an empty string, not an error.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// `text` with its first `from` replaced by `to` (the case's damage to a shipped file).
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // When the text is not found it comes back unchanged. A case whose pattern no longer matches the
  // shipped file then runs on undamaged content and fails on the exit status.
  auto at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// nested(3) gives [[[]]], which is well-formed JSON, so the depth or the wrong type is the only
// thing to object to.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// No sanitizer spoke, and the message is a line, not a dump.
void expectShortCleanMessage(const std::string& output) {
  EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output.substr(0, 2000);
  EXPECT_EQ(output.find("runtime error"), std::string::npos) << output.substr(0, 2000);
  const auto at = output.find("grazers: ");
  // Guards the subtraction below, which needs a real position. A failed ASSERT leaves only this
  // helper, not the test that called it.
  ASSERT_NE(at, std::string::npos) << output.substr(0, 2000);
  // The message must also end in a newline: without one, find returns npos and the difference
  // becomes huge.
  EXPECT_LT(output.find('\n', at) - at, 300u) << output.substr(0, 2000);
}

}  // namespace

// Damaged content files in a copy of the assets: each stops the start with status 1 and a short
// message naming the file and the member, promptly (the run is stopped after 20 s).
TEST_F(Program, HostileContentFilesAreRefusedWithAShortMessage) {
  const fs::path shipped = fs::path(GRAZERS_SOURCE_DIR) / "assets";
  const std::string meadow = slurp(shipped / "Environments/meadow.json");
  std::string tallLevel;
  for (int i = 0; i < 1001; ++i) tallLevel += "x\n";
  struct Case {
    const char* name;
    const char* file;  // under assets/
    std::string text;
    const char* scene;
    // All of these must occur in the output, in any order.
    std::vector<const char*> says;
  };
  // The values are chosen to slip past careless conversions. 1e999 overflows a double, while 1e300
  // fits one but not a float. 4294967305 is 2^32 + 9, so cutting it to 32 bits would give 9, the
  // very layer it replaces, and the damage would go unnoticed. The colour case puts the nested
  // value under the real key and moves the old value to a key x, which keeps the file valid JSON.
  const Case cases[] = {
      {"a number beyond a double in the list",
       "Environments/list.json",
       R"({"environments": [1e999]})",
       "game",
       {"list.json", "number overflow"}},
      {"a number beyond a double in an environment",
       "Environments/meadow.json",
       replaced(meadow, "\"levelTime\": 60", "\"levelTime\": 1e999"),
       "game",
       {"meadow.json", "number overflow"}},
      {"a number beyond a double in the motions",
       "Animations/animals.json",
       replaced(slurp(shipped / "Animations/animals.json"), "{", "{\"x\": -1e999, "),
       "game",
       {"animals.json", "number overflow"}},
      {"a number beyond a double in the prototype",
       "Prototype/scene.json",
       replaced(slurp(shipped / "Prototype/scene.json"), "\"floorSize\": 40", "\"floorSize\": 1e999"),
       "prototype",
       {"scene.json", "number overflow"}},
      {"a number beyond a float",
       "Environments/meadow.json",
       replaced(meadow, "\"chunkDepth\": 1.0", "\"chunkDepth\": 1e300"),
       "game",
       {"meadow.json", "chunkDepth", "beyond the range of a float"}},
      {"a number beyond an int",
       "Environments/meadow.json",
       replaced(meadow, "\"layer\": 9", "\"layer\": 4294967305"),
       "game",
       {"meadow.json", "player.layer", "beyond the range of a 32-bit int"}},
      {"a point nested 100000 deep",
       "Environments/meadow.json",
       replaced(meadow, "[14.35, 7.35]", nested(100000)),
       "game",
       {"meadow.json", "player.position", "[[[..."}},
      {"a colour nested 10000 deep",
       "Environments/meadow.json",
       replaced(meadow, "\"background\": ", "\"background\": " + nested(10000) + ", \"x\": "),
       "game",
       {"meadow.json", "background", "expected a colour"}},
      {"a huge chunk height",
       "Environments/meadow.json",
       replaced(meadow, "\"chunkHeight\": 0.7", "\"chunkHeight\": 1e20"),
       "game",
       {"meadow.json", "chunkHeight", "at most 10"}},
      {"a chunk width past 2^32",
       "Environments/meadow.json",
       replaced(meadow, "\"chunkWidth\": 0.7", "\"chunkWidth\": 4294967305"),
       "game",
       {"meadow.json", "chunkWidth", "at most 10"}},
      {"a chunk width of 100000",
       "Environments/meadow.json",
       replaced(meadow, "\"chunkWidth\": 0.7", "\"chunkWidth\": 100000"),
       "game",
       {"meadow.json", "chunkWidth"}},
      {"a match time of 1e20 s",
       "Environments/meadow.json",
       replaced(meadow, "\"levelTime\": 60", "\"levelTime\": 1e20"),
       "game",
       {"meadow.json", "levelTime", "from 1 to 3600"}},
      {"a level of 1001 rows", "Levels/meadow.txt", tallLevel, "game", {"meadow.txt", "at most 1000 rows"}},
      {"a level over 1 MB",
       "Levels/meadow.txt",
       std::string((1 << 20) + 1, 'x'),
       "game",
       {"meadow.txt", "larger than the limit of 1 MB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path assets = dir_ / "assets";
    // Each case starts from a new copy, so the damage of the previous one cannot cause or hide a
    // message.
    fs::remove_all(assets);
    fs::copy(shipped, assets, fs::copy_options::recursive);
    std::ofstream(assets / c.file, std::ios::binary | std::ios::trunc) << c.text;
    // The scene decides which content is loaded, so a case has to name one that reads its damaged
    // file.
    Outcome r = run("--headless --frames 2 --scene " + std::string(c.scene) + " --assets " + assets.string());
    // Bad content for these scenes ends with 1, unlike the 2 for a bad option or a level given
    // with --level.
    EXPECT_EQ(r.status, 1) << r.output.substr(0, 2000);
    for (const char* s : c.says)
      EXPECT_NE(r.output.find(s), std::string::npos) << s << " in " << r.output.substr(0, 2000);
    expectShortCleanMessage(r.output);
  }
}

// What a damaged install says: the file it read (with --assets, the one there), the member with
// its index, what the file is when it is not one, and the same status for a level however it came.
TEST_F(Program, ContentMessagesNameTheFileTheMemberAndTheReason) {
  const fs::path shipped = fs::path(GRAZERS_SOURCE_DIR) / "assets";
  std::string tallLevel;
  for (int i = 0; i < 1001; ++i) tallLevel += "x\n";
  struct Case {
    const char* name;
    // A function rather than a replacement text, because some damage changes what the file is: a
    // FIFO, a folder or a very large file.
    std::function<void(const fs::path& assets)> damage;
    const char* scene;
    int status;
    std::vector<std::string> says;
  };
  // Fixed before the table, since some expected messages contain the full path of the file in this
  // copy.
  const fs::path assets = dir_ / "assets";
  // The field scene reads its level from the assets here and still ends with 2, the status a bad
  // --level file gets. The 70 MB file is made by resizing, which fills the added part with zeros
  // without writing them from the test.
  const Case cases[] = {
      {"a prototype obstacle's height",
       [](const fs::path& a) {
         std::ofstream(a / "Prototype/scene.json", std::ios::trunc)
             << R"({"obstacles": [{"position": [0, 0], "height": "tall"}]})";
       },
       "prototype",
       1,
       {(assets / "Prototype/scene.json").string(), "obstacles[0].height"}},
      {"a prototype value out of range",
       [](const fs::path& a) {
         std::ofstream(a / "Prototype/scene.json", std::ios::trunc)
             << R"({"wanderers": 0, "obstacles": [{"position": [0, 0], "height": -1}]})";
       },
       "prototype",
       1,
       {(assets / "Prototype/scene.json").string(), "obstacles[0].height"}},
      {"a FIFO level",
       [](const fs::path& a) {
         // The shipped file has to go first, because mkfifo fails on a path that already exists.
         fs::remove(a / "Levels/meadow.txt");
         mkfifo((a / "Levels/meadow.txt").c_str(), 0600);
       },
       "game",
       1,
       {"meadow.txt", "is a FIFO"}},
      {"a folder level",
       [](const fs::path& a) {
         // A folder cannot be created while a regular file holds the name.
         fs::remove(a / "Levels/meadow.txt");
         fs::create_directories(a / "Levels/meadow.txt");
       },
       "game",
       1,
       {"meadow.txt", "is a directory"}},
      {"a 70 MB sandbox level",
       [](const fs::path& a) { fs::resize_file(a / "Levels/sandbox.txt", std::uintmax_t{70} << 20); },
       "field",
       2,
       {"sandbox.txt", "larger than the limit of 1 MB"}},
      {"a sandbox level over the row limit",
       [&](const fs::path& a) { std::ofstream(a / "Levels/sandbox.txt", std::ios::trunc) << tallLevel; },
       "field",
       2,
       {"sandbox.txt", "at most 1000 rows"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // fs::copy without an overwrite option throws on files that already exist, so the old copy
    // must be removed before the next one is made.
    fs::remove_all(assets);
    fs::copy(shipped, assets, fs::copy_options::recursive);
    c.damage(assets);
    Outcome r = run("--headless --frames 2 --scene " + std::string(c.scene) + " --assets " + assets.string());
    EXPECT_EQ(r.status, c.status) << r.output;
    for (const std::string& s : c.says)
      EXPECT_NE(r.output.find(s), std::string::npos) << s << " in " << r.output;
    // The file is there in each case, only unusable, so calling it missing would mislead the user.
    EXPECT_EQ(r.output.find("missing"), std::string::npos) << r.output;
    expectShortCleanMessage(r.output);
  }
}

// The script presses the key at time 0 and never releases it, so the key is down before the match
// begins and throughout the run. The autopilot must still get a match started and finished, which
// the match=1 line in the output shows.
TEST_F(Program, AScriptedSteeringKeyHeldDownStillLetsTheAutopilotStartTheMatch) {
  Outcome r = run("--headless --autoplay --matches 1 --dt 0.0166667 --seed 1 --input " +
                  file("hold.txt", "0 key down right\n").string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("match=1 "), std::string::npos) << r.output;
}

TEST_F(Program, AScreenshotThatIsNotWrittenIsAnError) {
  // These runs leave out --headless and open a real window, so they are skipped where there is no
  // display.
  if (!platform::Window::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  struct Case {
    const char* name;
    std::string args;
    const char* says;
  };
  // /dev/full opens normally but refuses every write, so it tests the writing, while the missing
  // folder tests the opening. In the last case five frames cannot reach 100 s: even at 0.333 s,
  // the longest step --dt takes, they cover less than 2 s.
  const Case cases[] = {
      {"the file cannot take it", "--screenshot /dev/full", "No space left on device"},
      {"its folder is missing", "--screenshot " + (dir_ / "nowhere/shot.png").string(),
       "No such file or directory"},
      {"the run ends first",
       "--frames 5 --screenshot " + (dir_ / "late.png").string() + " --screenshot-at 100",
       "before the screenshot at 100.000 s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome r = run("--scene field " + c.args);
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    // The program's own last word gives the reason too.
    std::string last = r.output.substr(r.output.rfind("grazers: "));
    // rfind picks the last message with the program's prefix, so an earlier line that gives the
    // reason is not enough.
    EXPECT_NE(last.find(c.says), std::string::npos) << last;
    EXPECT_EQ(r.output.find("Screenshot written"), std::string::npos) << r.output;
  }
  // The run that ended too early must not leave a picture behind either.
  EXPECT_FALSE(fs::exists(dir_ / "late.png"));
}
