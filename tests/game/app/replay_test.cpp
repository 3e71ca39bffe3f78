// Replays: a match a person played is kept and plays back to the same match line, headless and
// in a window, without touching the player's progress; a damaged replay or one of other content
// is refused with a message and status 2; the folder keeps the last 20 and each level's best.
#include "game/app/replay.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "platform/render/image.h"
#include "platform/window/window.h"
#include "support/tempDir.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

grazers::Replay sample() {
  grazers::Replay r;
  r.seed = 7;
  r.content = "0123456789abcdef";
  r.match = 2;
  r.environment = 1;
  r.won = true;
  r.share = 31.25f;
  r.line = "match=2 env=1 result=won Player=31.25%/3 coins=14 price=0/20 best=Best_0.00%";
  r.store = {{"_coins", 14},
             {"_lvlUnlock", std::string("1,1,0,0")},
             {"odd key", std::string("a%b\nc")},
             {"empty", std::string()}};
  r.frames = {{0, 540, 960, {}}, {1.0f / 60, 0, 0, {}}, {1.0f / 60, 0, 0, {}}};
  InputEvent press;
  press.kind = InputEvent::Kind::Button;
  press.down = true;
  press.position = {270, 235};
  r.frames[1].events.push_back(press);
  return r;
}

}  // namespace

TEST(ReplayFile, ComesBackWholeAndRefusesDamage) {
  const grazers::Replay r = sample();
  const std::string text = grazers::encodeReplay(r);
  std::string err;
  auto back = grazers::decodeReplay(text, &err);
  ASSERT_TRUE(back) << err;
  EXPECT_EQ(back->seed, r.seed);
  EXPECT_EQ(back->content, r.content);
  EXPECT_EQ(back->match, 2);
  EXPECT_EQ(back->environment, 1);
  EXPECT_TRUE(back->won);
  EXPECT_FLOAT_EQ(back->share, r.share);
  EXPECT_EQ(back->line, r.line);
  EXPECT_EQ(back->store, r.store);
  EXPECT_EQ(back->frames, r.frames);
  // A file of the format before, which knew no focus changes, reads the same: its own first
  // line, sealed with its own checksum (64-bit FNV-1a, as hex).
  {
    std::string older = text.substr(text.find('\n'));
    older = "grazers-replay 1" + older.substr(0, older.rfind("end "));
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : older) h = (h ^ c) * 1099511628211ull;
    char seal[24];
    std::snprintf(seal, sizeof seal, "end %016llx\n", static_cast<unsigned long long>(h));
    auto old = grazers::decodeReplay(older + seal, &err);
    ASSERT_TRUE(old) << err;
    EXPECT_EQ(old->frames, r.frames);
  }

  std::string flipped = text;
  flipped[text.find("270")] = '9';
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"empty", "", "not a replay file"},
      {"a store file", "SQLite format 3", "not a replay file"},
      {"a later format", "grazers-replay 3\nseed 1\n", "another version of the game"},
      {"a flipped digit", flipped, "checksum does not match"},
      {"cut short", text.substr(0, text.size() / 2), "damaged"},
      {"no last newline", text.substr(0, text.size() - 1), "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    err.clear();
    EXPECT_FALSE(grazers::decodeReplay(c.text, &err));
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
}

TEST(ReplayFolder, KeepsTheLastTwentyAndTheBestOfEachLevel) {
  fs::path dir = test::makeTempDir("replays");
  // 30 matches: environment 0 has its best early (file 3), environment 2 only early (files 1, 2).
  for (int n = 1; n <= 30; ++n) {
    grazers::Replay r = sample();
    r.environment = n <= 2 ? 2 : (n % 2);
    r.share = n == 3 ? 90.0f : static_cast<float>(n);
    char name[32];
    std::snprintf(name, sizeof name, "%06d-env%d.replay", n, r.environment);
    std::ofstream(dir / name) << grazers::encodeReplay(r);
  }
  std::ofstream(dir / "notes.txt") << "not ours";
  grazers::pruneReplays(dir);
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.insert(e.path().filename().string());
  std::set<std::string> want = {"notes.txt", "000002-env2.replay", "000003-env1.replay"};
  for (int n = 11; n <= 30; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "%06d-env%d.replay", n, n % 2);
    want.insert(name);
  }
  EXPECT_EQ(left, want);
  fs::remove_all(dir);
}

namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
  std::string line() const {
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
      if (l.rfind("match=", 0) == 0) return grazers::stableLine(l);
    return {};
  }
};

class Replays : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::makeTempDir("replay");
    // Matches of 6 s: what is tested is the replay, not the match's length.
    assets_ = dir_ / "assets";
    fs::copy(fs::path(GRAZERS_SOURCE_DIR) / "assets", assets_, fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(assets_ / "Environments")) {
      if (entry.path().filename() == "list.json") continue;
      nlohmann::json env = nlohmann::json::parse(slurp(entry.path()));
      env["levelTime"] = 6;
      std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << env.dump(2);
    }
    // A person's run: PLAY, the tap that starts the match, a drag of the joystick, a key held.
    script_ = dir_ / "person.txt";
    std::ofstream(script_) << "1.0 down 270 235\n1.1 up\n2.2 tap 50% 50%\n2.6 down 270 480\n"
                              "2.7 move 330 560 0.6\n4.0 move 200 520 0.5\n5.5 up\n5.8 key down d\n"
                              "7.0 key up d\n";
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }

  Outcome run(const std::string& args) {
    fs::path out = dir_ / "out.txt", err = dir_ / "err.txt";
    std::string cmd =
        "timeout 300 " + std::string(GRAZERS_EXE) + " " + args + " > " + out.string() + " 2> " + err.string();
    int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
  }
  std::string assets() const { return " --assets " + assets_.string(); }

  // One match played from the script on `data`, after an autopilot's match there (so the store
  // the replay starts from holds coins and a best share); its replay file.
  fs::path played(const fs::path& data, std::string* line) {
    Outcome bot = run("--headless --autoplay --matches 1 --dt 0.0166667 --seed 4 --data-dir " +
                      data.string() + assets());
    EXPECT_EQ(bot.status, 0) << bot.err;
    EXPECT_FALSE(fs::exists(data / "replays")) << "the autopilot's matches are not kept";
    Outcome person = run("--headless --matches 1 --dt 0.0166667 --seed 9 --input " + script_.string() +
                         " --data-dir " + data.string() + assets());
    EXPECT_EQ(person.status, 0) << person.err;
    *line = person.line();
    EXPECT_NE(line->find("match=1 env=0"), std::string::npos) << person.out;
    fs::path file = data / "replays" / "000001-env0.replay";
    EXPECT_TRUE(fs::is_regular_file(file));
    return file;
  }

  fs::path dir_, assets_, script_;
};

}  // namespace

TEST_F(Replays, PlayBackToTheSameMatchLineHeadlessAndInAWindowLeavingProgressAlone) {
  fs::path data = dir_ / "data";
  std::string line;
  fs::path file = played(data, &line);
  ASSERT_FALSE(line.empty());
  const std::string store = slurp(data / "store.sqlite3"), events = slurp(data / "events.jsonl");

  Outcome headless = run("--headless --replay " + file.string() + " --data-dir " + data.string() + assets());
  EXPECT_EQ(headless.status, 0) << headless.err;
  EXPECT_EQ(headless.line(), line);
  // A well-formed replay whose frames end before its match does (so it cannot be this run's)
  // says so and fails.
  {
    auto cut = grazers::loadReplay(file, nullptr);
    ASSERT_TRUE(cut);
    cut->frames.resize(cut->frames.size() / 2);
    fs::path short_ = dir_ / "cut.replay";
    std::ofstream(short_, std::ios::binary) << grazers::encodeReplay(*cut);
    Outcome r = run("--headless --replay " + short_.string() + " --data-dir " + data.string() + assets());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ran out of frames before its match 1 ended"), std::string::npos) << r.err;
  }
  // Recorded with the clock's own frame times: a windowed run keeps each frame's duration too.
  if (Window::displayAvailable()) {
    fs::path wdata = dir_ / "wdata";
    Outcome windowed =
        run("--input " + script_.string() + " --matches 1 --data-dir " + wdata.string() + assets());
    ASSERT_EQ(windowed.status, 0) << windowed.err;
    fs::path wfile = wdata / "replays" / "000001-env0.replay";
    ASSERT_TRUE(fs::is_regular_file(wfile));
    for (bool inWindow : {false, true}) {
      SCOPED_TRACE(inWindow ? "in a window" : "headless");
      Outcome again = run(std::string(inWindow ? "" : "--headless ") + "--replay " + wfile.string() +
                          " --data-dir " + wdata.string() + assets());
      EXPECT_EQ(again.status, 0) << again.err;
      EXPECT_EQ(again.line(), windowed.line());
    }
    Outcome shot = run("--replay " + file.string() + " --screenshot " + (dir_ / "shot.png").string() +
                       " --screenshot-at 4 --data-dir " + data.string() + assets());
    EXPECT_EQ(shot.status, 0) << shot.err;
    Image img = readImageFile((dir_ / "shot.png").string());
    EXPECT_EQ(img.width, 540) << "the recorded screen's size";
  }
  EXPECT_EQ(slurp(data / "store.sqlite3"), store) << "a replay leaves the saved progress alone";
  EXPECT_EQ(slurp(data / "events.jsonl"), events) << "and the event log";
}

TEST_F(Replays, ADamagedReplayOrOneOfOtherContentIsRefused) {
  fs::path data = dir_ / "data";
  std::string line;
  fs::path file = played(data, &line);
  std::string text = slurp(file);
  ASSERT_FALSE(text.empty());
  fs::path damaged = dir_ / "damaged.replay";
  std::string d = text;
  d[d.size() / 2] ^= 1;
  std::ofstream(damaged, std::ios::binary) << d;

  struct Case {
    const char* name;
    std::string args;
    const char* says;
  };
  const Case cases[] = {
      {"damaged", "--replay " + damaged.string() + assets(), "its checksum does not match"},
      {"missing", "--replay " + (dir_ / "none.replay").string() + assets(), "No such file"},
      {"a directory", "--replay " + dir_.string() + assets(), "is a directory"},
      // The shipped assets, whose matches are longer than the copy it was played with.
      {"other content", "--replay " + file.string(), "recorded with other game content"},
      {"with --seed", "--replay " + file.string() + " --seed 3" + assets(), "does not go with --seed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome r = run("--headless " + c.args + " --data-dir " + data.string());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.line(), "");
  }
}

// The player leaves the window mid-drag (the match pauses), comes back, and resumes with Escape:
// the replay pauses at the same frame. Were the focus change lost, the replay's Escape would pause
// the match instead, and it would never end.
TEST_F(Replays, APauseForALostFocusPausesTheReplayWhereItHappened) {
  fs::path data = dir_ / "data", script = dir_ / "away.txt";
  std::ofstream(script) << "1.0 down 270 235\n1.1 up\n2.2 tap 50% 50%\n2.6 down 270 480\n"
                           "2.7 move 330 560 0.6\n3.0 focus lost\n3.4 focus gained\n4.0 key down escape\n"
                           "4.1 key up escape\n4.5 move 200 520 0.5\n6.5 up\n";
  Outcome person = run("--headless --matches 1 --dt 0.0166667 --seed 9 --input " + script.string() +
                       " --data-dir " + data.string() + assets());
  ASSERT_EQ(person.status, 0) << person.err;
  ASSERT_NE(person.line(), "");
  fs::path file = data / "replays" / "000001-env0.replay";
  const std::string text = slurp(file);
  EXPECT_NE(text.find(" fl"), std::string::npos) << "the focus loss is in the frames";
  EXPECT_NE(text.find(" fg"), std::string::npos) << "and its return";

  Outcome replay = run("--headless --replay " + file.string() + " --data-dir " + data.string() + assets());
  EXPECT_EQ(replay.status, 0) << replay.err;
  EXPECT_EQ(replay.line(), person.line());
}
