// End to end: the real program, headless, with the autopilot, a fixed seed and frame time, on a
// data directory of the test's own. Most runs read a copy of the shipped assets whose matches last
// a few seconds (the length of a match is not what these tests are about); what they check is
// what a player would find on the next start: the stored progress agrees with the printed match
// lines, the start menu shows it back, the events log has each match once, and a run repeats.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/format.h"
#include "platform/storage/sqliteStore.h"
#include "support/tempDir.h"

namespace fs = std::filesystem;
using platform::Format::fixed;
using platform::Format::parseFloat;

namespace {

constexpr const char* kDt = "0.0166667";
const int kPrices[] = {0, 20, 50, 80};

// One match line, token by token, in order.
struct Line {
  std::vector<std::pair<std::string, std::string>> tokens;

  std::string get(const std::string& key) const {
    for (const auto& [k, v] : tokens)
      if (k == key) return v;
    return {};
  }
  int number(const std::string& key) const { return std::stoi(get(key)); }
  // "31.25%/3" of a crowd: the share, and the followers.
  float share(const std::string& crowd) const {
    return *parseFloat(get(crowd).substr(0, get(crowd).find('%')));
  }
  bool won() const { return get("result") == "won"; }
  // The line without the two measured tokens, which differ from run to run.
  std::string repeatable() const {
    std::string s;
    for (const auto& [k, v] : tokens)
      if (k != "frame_ms" && k != "rss_kb") s += k + "=" + v + " ";
    return s;
  }
};

struct Outcome {
  int status = -1;
  std::string out, err;
  std::vector<Line> lines;
};

Line parseLine(const std::string& text) {
  Line l;
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    auto eq = token.find('=');
    l.tokens.emplace_back(token.substr(0, eq), eq == std::string::npos ? "" : token.substr(eq + 1));
  }
  return l;
}

// before + n + after; appended piecewise, as GCC 12 warns falsely (-Wrestrict) on the chain.
std::string around(const char* before, int n, const char* after) {
  std::string s = before;
  s += std::to_string(n);
  s += after;
  return s;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class EndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::makeTempDir("e2e");
    shortAssets_ = dir_ / "assets";
    fs::copy(fs::path(GRAZERS_SOURCE_DIR) / "assets", shortAssets_, fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(shortAssets_ / "Environments")) {
      if (entry.path().filename() == "list.json") continue;
      nlohmann::json env = nlohmann::json::parse(slurp(entry.path()));
      env["levelTime"] = kShortMatch;
      std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << env.dump(2);
    }
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path data(const std::string& name) { return dir_ / name; }

  // The program with the autopilot for `matches` matches; stopped after 10 minutes at most.
  Outcome play(const fs::path& dataDir, int matches, unsigned seed, bool shortMatches = true) {
    const fs::path out = dir_ / "out.txt", err = dir_ / "err.txt";
    std::string cmd = "timeout 600 " + std::string(GRAZERS_EXE) + " --headless --autoplay --matches " +
                      std::to_string(matches) + " --seed " + std::to_string(seed) + " --dt " + kDt +
                      " --data-dir " + dataDir.string();
    if (shortMatches) cmd += " --assets " + shortAssets_.string();
    cmd += " > " + out.string() + " 2> " + err.string();
    const int raw = std::system(cmd.c_str());
    Outcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);)
      if (l.rfind("match=", 0) == 0) r.lines.push_back(parseLine(l));
    return r;
  }

  // The saved store of a data directory, through the same store the game uses.
  struct Stored {
    bool hasLevel;
    int level, coins;
    std::string best, unlocked;
  };
  Stored stored(const fs::path& dataDir) {
    platform::SqliteStore s(dataDir / platform::SqliteStore::defaultFileName);
    return {s.hasKey("level"), s.getInt("level"), s.getInt("_coins"), s.getString("playerBestProgress"),
            s.hasKey("_lvlUnlock") ? s.getString("_lvlUnlock") : "#0$"};
  }
  void unlockUpTo(const fs::path& dataDir, int level) {
    fs::create_directories(dataDir);
    platform::SqliteStore s(dataDir / platform::SqliteStore::defaultFileName);
    std::string record = "#0$";
    for (int i = 1; i <= level; ++i) record += around(",#", i, "$");
    s.setString("_lvlUnlock", record);
  }
  // The events log's app-metrics events: (name, result) in order.
  std::vector<std::pair<std::string, std::string>> events(const fs::path& dataDir) {
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream in(slurp(dataDir / "events.jsonl"));
    for (std::string l; std::getline(in, l);) {
      auto j = nlohmann::json::parse(l, nullptr, false);
      if (j.is_discarded() || j.value("service", "") != "appMetrics") continue;
      const auto& p = j["parameters"];
      out.emplace_back(j.value("event", ""), p.contains("result") ? p["result"].get<std::string>()
                                                                  : p.value("level_name", std::string()));
    }
    return out;
  }

  static constexpr int kShortMatch = 6;
  fs::path dir_, shortAssets_;
};

// The best share the record holds for an environment, -1 without one.
float bestIn(const std::string& record, int env) {
  const std::string key = around("#", env, "=");
  auto at = record.find(key);
  if (at == std::string::npos) return -1;
  auto end = record.find(',', at);
  return *parseFloat(record.substr(at + key.size(), end == std::string::npos ? end : end - at - key.size()));
}

}  // namespace

TEST_F(EndToEnd, EveryEnvironmentPlaysToAnEndPanelAndStoresWhatItPrinted) {
  for (int env = 0; env < 4; ++env) {
    SCOPED_TRACE(around("environment ", env, ""));
    const fs::path d = data(around("env", env, ""));
    // The menu plays the highest unlocked level.
    unlockUpTo(d, env);
    Outcome r = play(d, 1, 11 + env);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    ASSERT_EQ(r.lines.size(), 1u) << r.out;
    const Line& l = r.lines[0];
    EXPECT_EQ(l.number("match"), 1);
    EXPECT_EQ(l.number("env"), env);
    EXPECT_TRUE(l.get("result") == "won" || l.get("result") == "lost") << l.get("result");
    EXPECT_EQ(l.tokens[3].first, "Player") << "the user's crowd comes first on the line";
    EXPECT_EQ(l.tokens.size(), 3u + 4 + 7) << "four crowds";

    Stored s = stored(d);
    EXPECT_EQ(s.coins, l.number("coins"));
    if (l.won()) {
      EXPECT_TRUE(s.hasLevel);
      EXPECT_EQ(s.level, 2) << "a won first match raises the level counter";
    } else {
      EXPECT_FALSE(s.hasLevel) << "a lost match leaves the level counter unstored";
    }
    EXPECT_NEAR(bestIn(s.best, env), l.share("Player"), 0.0051f) << s.best;
    EXPECT_EQ(s.best.rfind(around(",#", env, "="), 0), 0u) << s.best;
    std::string unlocked = "#0$";
    for (int i = 1; i <= env; ++i) unlocked += around(",#", i, "$");
    EXPECT_EQ(s.unlocked, unlocked) << "no coins, nothing bought";

    const auto ev = events(d);
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0], std::make_pair(std::string("level_start"), around("0", env, "_envt")));
    EXPECT_EQ(ev[1], std::make_pair(std::string("level_finish"), std::string(l.won() ? "win" : "lose")));
  }
}

TEST_F(EndToEnd, TheNextRunsMenuShowsTheStoredCoinsAndBestShare) {
  // A fresh store: the menu shows level 0, the price of level 1 and no best share yet.
  const fs::path fresh = data("fresh");
  Outcome first = play(fresh, 1, 3);
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(first.lines.size(), 1u);
  EXPECT_EQ(first.lines[0].get("price"), "0/20");
  EXPECT_EQ(first.lines[0].get("best"), "Best_0.00%");
  const int coins = first.lines[0].number("coins");

  // The next start buys what those coins pay for, plays the highest unlocked level and prices
  // the next locked one.
  Outcome second = play(fresh, 1, 4);
  ASSERT_EQ(second.status, 0) << second.err;
  ASSERT_EQ(second.lines.size(), 1u);
  int left = coins, highest = 0, nextLocked = -1;
  std::string unlocked = "#0$";
  for (int i = 1; i < 4; ++i) {
    if (left >= kPrices[i]) {
      left -= kPrices[i];
      highest = i;
      unlocked += around(",#", i, "$");
    } else if (nextLocked < 0) {
      nextLocked = i;
    }
  }
  const Line& l = second.lines[0];
  EXPECT_EQ(l.number("env"), highest) << "coins " << coins;
  EXPECT_EQ(l.get("price"),
            nextLocked < 0 ? "-" : std::to_string(left) + "/" + std::to_string(kPrices[nextLocked]));
  const float best = highest == 0 ? first.lines[0].share("Player") : 0;
  EXPECT_EQ(l.get("best"), "Best_" + fixed(best) + "%");
  EXPECT_EQ(stored(fresh).unlocked, unlocked);

  // With every level bought the price panel is gone, and the best share of the last level is
  // what the match before stored.
  const fs::path all = data("all");
  unlockUpTo(all, 3);
  Outcome a = play(all, 1, 5), b = play(all, 1, 6);
  ASSERT_EQ(a.lines.size(), 1u);
  ASSERT_EQ(b.lines.size(), 1u);
  EXPECT_EQ(a.lines[0].get("price"), "-");
  EXPECT_EQ(b.lines[0].get("price"), "-");
  const std::string shareA = a.lines[0].get("Player");
  EXPECT_EQ(b.lines[0].get("best"), "Best_" + shareA.substr(0, shareA.find('%')) + "%");
}

TEST_F(EndToEnd, ARunOfMatchesRepeatsWithTheSameSeedAndLogsEachMatchOnce) {
  Outcome a = play(data("a"), 2, 21), b = play(data("b"), 2, 21);
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  ASSERT_EQ(a.lines.size(), 2u) << a.out;
  ASSERT_EQ(b.lines.size(), 2u) << b.out;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(a.lines[i].repeatable(), b.lines[i].repeatable());
    EXPECT_EQ(a.lines[i].number("match"), i + 1);
  }
  const auto ev = events(data("a"));
  ASSERT_EQ(ev.size(), 4u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(ev[2 * i].first, "level_start");
    EXPECT_EQ(ev[2 * i + 1],
              std::make_pair(std::string("level_finish"), std::string(a.lines[i].won() ? "win" : "lose")));
  }
}

TEST_F(EndToEnd, AHeadlessRunThatNobodyPlaysEndsWithAMessage) {
  // Without the autopilot nothing presses play; long frames make the wait short.
  const fs::path err = dir_ / "err.txt";
  const std::string cmd = "timeout 300 " + std::string(GRAZERS_EXE) +
                          " --headless --matches 1 --dt 0.25 --data-dir " + data("idle").string() +
                          " --assets " + shortAssets_.string() + " > /dev/null 2> " + err.string();
  const int raw = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_NE(slurp(err).find("no match ended in"), std::string::npos) << slurp(err);
}

TEST_F(EndToEnd, AMatchOfTheShippedLengthReachesItsEndPanel) {
  Outcome r = play(data("full"), 1, 1, false);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0].number("env"), 0);
  EXPECT_EQ(events(data("full")).size(), 2u);
}
