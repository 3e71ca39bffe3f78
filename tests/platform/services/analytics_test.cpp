/*
 * Exercises the analytics backends through the calls a game makes: one appends each event as a
 * JSON line to a file, the other keeps the calls in memory. The file tests reread the log from
 * disk while the backend is still open, so a line count shows what had reached the file at that
 * moment. The installed backend is state shared by the whole process, so the test that installs
 * one puts the in-memory recorder back before it ends. One test forks a child, because the signal
 * that tears the line also ends the process writing it.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/services/services.h"
#include "support/tempDir.h"

using namespace platform;
namespace fs = std::filesystem;
using ordered = nlohmann::ordered_json;

namespace {

class LocalLog : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::makeTempDir("events");
    // Nothing here creates the `data` folder, so the first write works only if the backend makes
    // it.
    file_ = dir_ / "data" / "events.jsonl";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Every line of the file, parsed. A line that does not parse fails the test, unless `torn`
  // counts such lines (a reader skips them, as after a killed writer).
  std::vector<ordered> lines(std::vector<std::string>* torn = nullptr) const {
    // The file is opened afresh on each call, so the result is what is on disk now. A file that
    // does not exist yet gives no lines.
    std::vector<ordered> out;
    std::ifstream in(file_);
    std::string line;
    while (std::getline(in, line)) {
      try {
        out.push_back(ordered::parse(line));
      } catch (const std::exception& e) {
        if (torn) {
          torn->push_back(line);
        } else {
          // The failure is not fatal, so the lines after a bad one are still read and returned.
          ADD_FAILURE() << "not JSON: " << line << " (" << e.what() << ")";
        }
      }
    }
    return out;
  }

  fs::path dir_, file_;
};

// The keys come in the order they have in the file, because `ordered` keeps insertion order. A
// plain nlohmann::json would sort them and make the order checks meaningless.
std::vector<std::string> keysOf(const ordered& j) {
  std::vector<std::string> k;
  for (const auto& item : j.items()) k.push_back(item.key());
  return k;
}

EventParameters levelStart() {
  return EventParameters{}
      .add("level_number", 3)
      .add("level_name", "02_envt")
      .add("level_count", 3)
      .add("level_random", 0)
      .add("player_skin", 2);
}

}  // namespace

TEST(EventParameters, KeepTheirOrderAndKinds) {
  EventParameters p;
  p.add("z", 1)
      .add("a", std::string("text"))
      .add("m", 2.5)
      .add("big", std::int64_t{1} << 40)
      .add("z", "again");
  // Adding "z" a second time replaces its value, and its kind from integer to text, but keeps its
  // first place. Five adds therefore leave four keys.
  std::vector<std::string> keys;
  for (const auto& [k, v] : p) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m", "big"}));
  EXPECT_EQ(std::get<std::string>(*p.find("z")), "again");
  // std::get throws when the variant holds another type, so these lines check the stored kind as
  // well as the value.
  EXPECT_EQ(std::get<double>(*p.find("m")), 2.5);
  EXPECT_EQ(std::get<std::int64_t>(*p.find("big")), std::int64_t{1} << 40);
  EXPECT_EQ(p.find("absent"), nullptr);
}

TEST_F(LocalLog, WritesOneParseableLinePerEventInOrder) {
  {
    LocalAnalytics local(file_);
    bool activated = false;
    // The callback calls back into the backend while initialize is running. The "initialize" line
    // must already be recorded by then, since it is expected before "activateApp".
    local.initialize([&] {
      activated = true;
      local.activateApp();
    });
    EXPECT_TRUE(activated);
    EXPECT_TRUE(local.isInitialized());
    // Going through the GameAnalytics interface picks its own initialize, which is logged under
    // "gameAnalytics" and not "socialSdk".
    GameAnalytics& ga = local;
    ga.initialize();
    ga.addProgressionEvent(ProgressionStatus::Start, "Level_03");
    local.reportEvent("level_start", levelStart());
    // On the file as soon as each call returns: a kill loses none of them.
    EXPECT_EQ(lines().size(), 5u);
    local.addProgressionEvent(ProgressionStatus::Complete, "Level_03");
    local.reportEvent("level_finish", EventParameters{}.add("result", "win").add("ratio", 0.5));
    EXPECT_EQ(local.buffered(), 0u);
    EXPECT_EQ(lines().size(), 7u);
    local.sendEventsBuffer();
  }

  auto all = lines();
  // An assertion, since the loop below indexes `expected`, which has seven entries. Seven also
  // shows that sendEventsBuffer and closing the backend added no line.
  ASSERT_EQ(all.size(), 7u);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"socialSdk", "initialize"},      {"socialSdk", "activateApp"},  {"gameAnalytics", "initialize"},
      {"gameAnalytics", "progression"}, {"appMetrics", "level_start"}, {"gameAnalytics", "progression"},
      {"appMetrics", "level_finish"}};
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i]["service"], expected[i].first) << i;
    EXPECT_EQ(all[i]["event"], expected[i].second) << i;
    EXPECT_EQ(all[i]["seq"], i + 1);
    std::vector<std::string> k = keysOf(all[i]);
    // Taking four keys needs a line with at least four. Further keys such as "status" or
    // "parameters" may follow these.
    EXPECT_EQ(std::vector<std::string>(k.begin(), k.begin() + 4),
              (std::vector<std::string>{"time", "seq", "service", "event"}));
    const std::string time = all[i]["time"];
    EXPECT_EQ(time.size(), 24u) << time;
    EXPECT_EQ(time.back(), 'Z');
  }
  EXPECT_EQ(all[3]["status"], "start");
  EXPECT_EQ(all[3]["progression"], "Level_03");
  EXPECT_EQ(all[5]["status"], "complete");
  EXPECT_EQ(
      keysOf(all[4]["parameters"]),
      (std::vector<std::string>{"level_number", "level_name", "level_count", "level_random", "player_skin"}));
  EXPECT_EQ(all[4]["parameters"]["level_number"], 3);
  EXPECT_EQ(all[4]["parameters"]["level_name"], "02_envt");
  EXPECT_EQ(all[6]["parameters"]["result"], "win");
  EXPECT_EQ(all[6]["parameters"]["ratio"], 0.5);

  // A later run appends.
  {
    LocalAnalytics again(file_);
    again.addProgressionEvent(ProgressionStatus::Fail, "Level_04");
  }
  all = lines();
  ASSERT_EQ(all.size(), 8u);
  EXPECT_EQ(all.back()["status"], "fail");
}

TEST_F(LocalLog, EachEventIsOnTheFileWhenItsCallReturns) {
  LocalAnalytics local(file_);
  // Counting from 1 makes `i` the number of lines due after this call. No initialize came first,
  // so reporting does not depend on it.
  for (size_t i = 1; i <= 5; ++i) {
    local.reportEvent("tick", {});
    EXPECT_EQ(local.buffered(), 0u);
    ASSERT_EQ(lines().size(), i);
  }
}

TEST_F(LocalLog, TextsThatAreNotUtf8StillGiveAValidLine) {
  {
    LocalAnalytics local(file_);
    // The byte FF never occurs in UTF-8 and C3 lacks the byte that must follow it; nlohmann's dump
    // throws on such text by default. The newline has to be escaped, or the event would spread
    // over two lines.
    local.reportEvent("bad\xFFname", EventParameters{}.add("quote\"key", "line\nbreak \xC3"));
  }
  auto all = lines();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]["parameters"].size(), 1u);
  EXPECT_EQ(all[0]["parameters"].begin().key(), "quote\"key");
}

TEST_F(LocalLog, AFileThatCannotBeWrittenKeepsTheEventsAndSaysSoOnce) {
  fs::create_directories(file_);  // a folder where the file should be
  LogCapture log;
  LocalAnalytics local(file_);
  local.reportEvent("one", {});
  EXPECT_FALSE(local.flush());
  local.reportEvent("two", {});
  EXPECT_FALSE(local.flush());
  // Two reports and two explicit flushes met the same obstacle, but one message is logged for all
  // of them.
  EXPECT_EQ(log.count("cannot write"), 1);
  EXPECT_EQ(local.buffered(), 2u);

  // fs::remove deletes a folder only when it is empty, so the failed attempts must have left
  // nothing inside. The same backend then writes both events in their original order.
  fs::remove(file_);
  EXPECT_TRUE(local.flush());
  auto all = lines();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["event"], "one");
  EXPECT_EQ(all[1]["event"], "two");
}

TEST_F(LocalLog, TrackingReportsItsStatusAndNoIdentifier) {
  LocalAnalytics local(file_, TrackingAuthorizationStatus::Denied);
  AppTracking& t = local;
  EXPECT_EQ(t.authorizationStatus(), TrackingAuthorizationStatus::Denied);
  EXPECT_EQ(t.advertisingIdentifier(), "00000000-0000-0000-0000-000000000000");
  EXPECT_EQ(toString(TrackingAuthorizationStatus::Authorized), "authorized");
}

TEST(RecordingAnalytics, RecordsCallsAndCanHoldBackTheSdkInitialisation) {
  RecordingAnalytics rec;
  rec.setInitializationCompletesAtOnce(false);
  int done = 0;
  rec.initialize([&] {
    ++done;
    // Runs inside completeSocialInitialization, so ActivateApp is recorded right after
    // SocialInitialize.
    rec.activateApp();
  });
  EXPECT_FALSE(rec.isInitialized());
  EXPECT_EQ(done, 0);
  rec.completeSocialInitialization();
  EXPECT_TRUE(rec.isInitialized());
  EXPECT_EQ(done, 1);
  rec.completeSocialInitialization();  // nothing waits any more
  EXPECT_EQ(done, 1);

  rec.addProgressionEvent(ProgressionStatus::Complete, "Level_07");
  rec.reportEvent("level_finish", levelStart());
  rec.sendEventsBuffer();
  using K = AnalyticsCall::Kind;
  // Initialize, activate, progression, event and send make five; completing the initialisation is
  // not recorded as a call.
  ASSERT_EQ(rec.calls().size(), 5u);
  EXPECT_EQ(rec.calls()[0].kind, K::SocialInitialize);
  EXPECT_EQ(rec.calls()[1].kind, K::ActivateApp);
  auto progressions = rec.callsOf(K::Progression);
  ASSERT_EQ(progressions.size(), 1u);
  EXPECT_EQ(progressions[0].status, ProgressionStatus::Complete);
  EXPECT_EQ(progressions[0].name, "Level_07");
  EXPECT_EQ(rec.callsOf(K::Event)[0].parameters, levelStart());
  EXPECT_EQ(rec.count(K::SendEventsBuffer), 1);
}

TEST_F(LocalLog, TheInstalledBackendServesEveryKindAndIsFlushedWhenReplaced) {
  // Until main installs one, calls are recorded in memory.
  EXPECT_NE(dynamic_cast<RecordingAnalytics*>(&Analytics::backend()), nullptr);
  Analytics::install(std::make_unique<LocalAnalytics>(file_));
  Analytics::gameAnalytics().addProgressionEvent(ProgressionStatus::Start, "Level_01");
  Analytics::appMetrics().reportEvent("level_start", levelStart());
  {
    RecordingAnalytics rec;
    // `rec` is declared before `use`, so it outlives the redirection that refers to it.
    // ActivateApp goes to `rec`, which is why the file still has two lines afterwards.
    Analytics::ScopedBackend use(rec);
    Analytics::socialSdk().activateApp();
    EXPECT_EQ(rec.count(AnalyticsCall::Kind::ActivateApp), 1);
    EXPECT_EQ(Analytics::appTracking().authorizationStatus(), TrackingAuthorizationStatus::NotDetermined);
  }
  EXPECT_EQ(lines().size(), 2u) << "each on the file at once";
  Analytics::install(nullptr);
  EXPECT_EQ(lines().size(), 2u);
  EXPECT_NE(dynamic_cast<RecordingAnalytics*>(&Analytics::backend()), nullptr);
}

// A writer killed in the middle of a line (here by the file size limit's signal, as a full disk or
// a kill would) leaves a torn line; the next run's events still each get a valid line of their own.
TEST_F(LocalLog, ALineTornByAKilledWriterStaysAloneAndLaterLinesAreValid) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The file size signal dumps core by default; a zero limit keeps the child from leaving a core
    // file.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    LogCapture quiet;
    LocalAnalytics local(file_);
    for (int i = 0; i < 3; ++i) local.reportEvent("before", EventParameters{}.add("i", i));
    local.flush();
    // The next line fits only in part.
    rlim_t limit = static_cast<rlim_t>(fs::file_size(file_)) + 40;
    rlimit small{limit, limit};
    setrlimit(RLIMIT_FSIZE, &small);
    for (int i = 0; i < 3; ++i) local.reportEvent("killed", EventParameters{}.add("i", i));
    local.flush();
    raise(SIGKILL);  // if the limit's signal has not ended it already
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was not killed";

  {
    // The first new event must not be joined to the torn text. If it were, "after" 0 would be
    // unreadable too and five valid lines would remain instead of six.
    LocalAnalytics next(file_);
    for (int i = 0; i < 3; ++i) next.reportEvent("after", EventParameters{}.add("i", i));
  }
  std::vector<std::string> torn;
  auto all = lines(&torn);
  ASSERT_EQ(torn.size(), 1u);
  EXPECT_TRUE(torn[0].starts_with("{\"time\"")) << torn[0];
  ASSERT_EQ(all.size(), 6u);
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i]["event"], i < 3 ? "before" : "after") << i;
    // Both writers count from 0 to 2, so index 4 is the "after" event with i = 1.
    EXPECT_EQ(all[i]["parameters"]["i"], i % 3) << i;
  }
}
