// The program ended from outside while it plays: stop signals, a kill, a second copy on the same
// data directory. What must hold each time is what the player finds afterwards: the progress the
// run reported is in the store and the events it reported are in the log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/storage/sqliteStore.h"
#include "platform/window/window.h"
#include "support/tempDir.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The program as a child process of the test, its output in a file.
class Child {
 public:
  Child(std::vector<std::string> args, const fs::path& output) {
    args.insert(args.begin(), GRAZERS_EXE);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    if (posix_spawn(&pid_, GRAZERS_EXE, &files, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&files);
    output_ = output;
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }
  std::string output() const { return slurp(output_); }

  // Waits until the output holds `text`, or the child ends, or `seconds` pass.
  bool waitForOutput(const std::string& text, double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      if (output().find(text) != std::string::npos) return true;
      if (pid_ <= 0 || waitpid(pid_, &raw_, WNOHANG) == pid_) {
        pid_ = -1;
        return output().find(text) != std::string::npos;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  void signal(int sig) { kill(pid_, sig); }
  // The exit status (128 + signal when a signal killed it), or -1 when it is still running after
  // `seconds`.
  int waitForExit(double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (pid_ > 0 && Clock::now() < end) {
      if (waitpid(pid_, &raw_, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (pid_ > 0) return -1;
    return WIFEXITED(raw_) ? WEXITSTATUS(raw_) : 128 + WTERMSIG(raw_);
  }

 private:
  pid_t pid_ = -1;
  int raw_ = 0;
  fs::path output_;
};

class Endings : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::makeTempDir("endings");
    // Matches of a few seconds: the tests are about what survives the end, not about the match.
    assets_ = dir_ / "assets";
    fs::copy(fs::path(GRAZERS_SOURCE_DIR) / "assets", assets_, fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(assets_ / "Environments")) {
      if (entry.path().filename() == "list.json") continue;
      nlohmann::json env = nlohmann::json::parse(slurp(entry.path()));
      env["levelTime"] = 4;
      std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << env.dump(2);
    }
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A long autoplayed run on `data`.
  std::vector<std::string> longRun(const fs::path& data, bool windowed = false) {
    std::vector<std::string> a = {"--autoplay", "--matches", "1000",     "--seed",         "1",
                                  "--dt",       "0.0166667", "--assets", assets_.string(), "--data-dir",
                                  data.string()};
    if (!windowed) a.insert(a.begin(), "--headless");
    return a;
  }
  // Coins of the last match line of `output`, -1 when there is none.
  static int lastCoins(const std::string& output) {
    int coins = -1;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("match=", 0) != 0) continue;
      auto at = line.find(" coins=");
      if (at != std::string::npos) coins = std::stoi(line.substr(at + 7));
    }
    return coins;
  }

  fs::path dir_, assets_;
};

}  // namespace

TEST_F(Endings, AStopSignalEndsTheRunPromptlyWithProgressAndEventsKept) {
  struct Case {
    int sig;
    bool windowed;
  };
  std::vector<Case> cases = {{SIGTERM, false}, {SIGINT, false}, {SIGHUP, false}};
  if (platform::Window::displayAvailable())
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) cases.push_back({sig, true});
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.sig)) + (c.windowed ? ", windowed" : ", headless"));
    const fs::path data = dir_ / ("data" + std::to_string(++n));
    Child game(longRun(data, c.windowed), dir_ / "out.txt");
    ASSERT_TRUE(game.started());
    // After a match: the engine's input and haptics are up, and there is progress to keep.
    ASSERT_TRUE(game.waitForOutput("match=1 ", 120)) << game.output();
    game.signal(c.sig);
    const int status = game.waitForExit(15);
    const std::string out = game.output();
    ASSERT_EQ(status, 128 + c.sig) << out;
    const int matches = count("\n" + out, "\nmatch=");
    EXPECT_GE(count(slurp(data / "events.jsonl"), "\"level_finish\""), matches);
    platform::SqliteStore store(data / platform::SqliteStore::defaultFileName);
    EXPECT_GE(store.getInt("_coins"), lastCoins(out));
  }
}

TEST_F(Endings, AnEventReportedBeforeAKillIsInTheLog) {
  const fs::path data = dir_ / "data";
  Child game(longRun(data), dir_ / "out.txt");
  ASSERT_TRUE(game.waitForOutput("match=1 ", 120)) << game.output();
  game.signal(SIGKILL);
  ASSERT_EQ(game.waitForExit(15), 128 + SIGKILL);
  const std::string events = slurp(data / "events.jsonl");
  EXPECT_GE(count(events, "\"level_start\""), 1) << events;
  EXPECT_GE(count(events, "\"level_finish\""), 1) << events;
}

TEST_F(Endings, ASecondCopyOnADataDirectoryInUseIsRefusedUntilTheFirstEnds) {
  const fs::path data = dir_ / "data";
  Child first(longRun(data), dir_ / "first.txt");
  ASSERT_TRUE(first.waitForOutput("match=1 ", 120)) << first.output();

  Child second({"--headless", "--frames", "2", "--data-dir", data.string()}, dir_ / "second.txt");
  EXPECT_EQ(second.waitForExit(30), 1);
  EXPECT_NE(second.output().find("in use by another copy"), std::string::npos) << second.output();
  // Refused before it opened the store: not a word about it.
  EXPECT_EQ(second.output().find("storage:"), std::string::npos) << second.output();

  // The lock goes with the process, however it ends.
  first.signal(SIGKILL);
  ASSERT_EQ(first.waitForExit(15), 128 + SIGKILL);
  Child third({"--headless", "--frames", "2", "--data-dir", data.string()}, dir_ / "third.txt");
  EXPECT_EQ(third.waitForExit(30), 0) << third.output();
}
