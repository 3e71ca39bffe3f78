// The reporter of match starts and ends.
#include "analytics/analytics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"
#include "platform/services/localAnalytics.h"
#include "platform/services/recordingAnalytics.h"
#include "support/tempDir.h"

using namespace platform;
using Kind = AnalyticsCall::Kind;

// Delivers the authorisation answer straight to the reporter, so a test can choose the status.
struct AnalyticsProbe {
  static void authorised(analytics& a, TrackingAuthorizationStatus s) { a.OnAuthorizationRequestDone(s); }
};

namespace {

// A scene holding one reporter, with its calls recorded in events. Member order matters: events is
// built before the backend scope that refers to it and outlives it, and the scene exists before
// the loop that runs it.
struct ReporterScene {
  RecordingAnalytics events;
  Analytics::ScopedBackend use{events};
  Scene scene;
  Runtime loop{scene};
  analytics* reporter = nullptr;

  ReporterScene() {
    // The instance is static, so one left by an earlier test would make this scene's reporter look
    // like a duplicate.
    analytics::instance.reset();
    // Builder 0 serves later loadScene(0) calls, while build() below makes the first scene. Both
    // overwrite reporter, so after a reload it points at the newest copy.
    scene.registerBuilder(
        0, [this](Scene& s) { reporter = s.createObject("Analytics")->addComponent<analytics>(); });
    scene.build([this] { reporter = scene.createObject("Analytics")->addComponent<analytics>(); });
  }
  ~ReporterScene() { analytics::instance.reset(); }
};

}  // namespace

TEST(Analytics, ReportsAreDroppedUntilTheFirstFrame) {
  ReporterScene r;
  LogCapture log;
  // No frame has run yet, so this report must leave no trace in the recorder.
  r.reporter->levelStarted(1, 0, 1, 0, 0);
  EXPECT_TRUE(r.events.calls().empty());
  r.loop.frame(0.02f);
  EXPECT_TRUE(r.reporter->tracking);
  EXPECT_TRUE(log.contains("initialised ======="));
  EXPECT_EQ(r.events.count(Kind::GameAnalyticsInitialize), 1);
  EXPECT_EQ(r.events.count(Kind::SocialInitialize), 1);
  EXPECT_EQ(r.events.count(Kind::ActivateApp), 1) << "activated once the SDK is ready";
}

TEST(Analytics, LevelReportsCarryTheirNamesAndParametersInOrder) {
  // One row per kind of report. Level and environment numbers are padded to two digits but not
  // cut: level 7 reads "Level_07", level 100 reads "Level_100", and environment 0 reads "00_envt".
  struct Case {
    int which;  // 0 start, 1 win, 2 loss
    int level, env, animal;
    ProgressionStatus status;
    const char* progression;
    const char* event;
    EventParameters params;
  };
  const Case cases[] = {
      {1, 7, 0, 2, ProgressionStatus::Complete, "Level_07", "level_finish",
       EventParameters{}
           .add("level_number", 7)
           .add("level_name", "00_envt")
           .add("level_count", 7)
           .add("result", "win")
           .add("player_skin", 2)},
      {2, 3, 2, 1, ProgressionStatus::Fail, "Level_03", "level_finish",
       EventParameters{}
           .add("level_number", 3)
           .add("level_name", "02_envt")
           .add("level_count", 3)
           .add("result", "lose")
           .add("player_skin", 1)},
      {0, 100, 12, 4, ProgressionStatus::Start, "Level_100", "level_start",
       EventParameters{}
           .add("level_number", 100)
           .add("level_name", "12_envt")
           .add("level_count", 100)
           .add("level_random", 0)
           .add("player_skin", 4)},
  };
  for (const Case& c : cases) {
    // Each row gets its own scene, so no calls carry over.
    ReporterScene r;
    r.loop.frame(0.02f);
    // The first frame records the initialisation calls; clearing them leaves just the two that one
    // report makes.
    r.events.clear();
    if (c.which == 0) r.reporter->levelStarted(c.level, c.env, c.level, 0, c.animal);
    // The 9 given to wins and losses appears in none of the expected parameters.
    if (c.which == 1) r.reporter->levelFinished(c.level, c.env, c.level, 9, c.animal);
    if (c.which == 2) r.reporter->levelFailed(c.level, c.env, c.level, 9, c.animal);
    ASSERT_EQ(r.events.calls().size(), 2u) << c.progression;
    // The progression call must come first and the named event second.
    const AnalyticsCall& p = r.events.calls()[0];
    EXPECT_EQ(p.kind, Kind::Progression);
    EXPECT_EQ(p.status, c.status);
    EXPECT_EQ(p.name, c.progression);
    const AnalyticsCall& e = r.events.calls()[1];
    EXPECT_EQ(e.name, c.event);
    EXPECT_EQ(e.parameters, c.params) << c.progression;
  }
}

TEST(Analytics, OneInstanceSurvivesReloads) {
  ReporterScene r;
  // Kept before the reload, because the builder will point reporter at the new copy.
  analytics* first = r.reporter;
  r.loop.frame(0.02f);
  r.scene.loadScene(0);
  // Frames after the reload give the copy the chance to start and remove itself before the counts
  // are checked.
  r.loop.frame(0.02f);
  r.loop.frame(0.02f);
  EXPECT_EQ(analytics::instance.get(), first);
  EXPECT_EQ(r.scene.findObjectsOfType<analytics>().size(), 1u) << "the reloaded scene's copy removed itself";
  EXPECT_EQ(r.events.count(Kind::GameAnalyticsInitialize), 1) << "the copy never initialises";
}

TEST(Analytics, ReadySdkIsActivatedAtOnce) {
  ReporterScene r;
  // With the social SDK already up, the first frame must go straight to activation, without
  // initialising it again.
  r.events.setSocialSdkInitialized(true);
  r.loop.frame(0.02f);
  EXPECT_EQ(r.events.count(Kind::SocialInitialize), 0);
  EXPECT_EQ(r.events.count(Kind::ActivateApp), 1);
}

TEST(Analytics, AuthorisationAnswersAreLoggedAndInitialise) {
  struct Case {
    TrackingAuthorizationStatus status;
    const char* line;
  };
  const Case cases[] = {
      {TrackingAuthorizationStatus::NotDetermined, "AuthorizationStatus: NOT_DETERMINED"},
      {TrackingAuthorizationStatus::Restricted, "AuthorizationStatus: RESTRICTED"},
      {TrackingAuthorizationStatus::Denied, "AuthorizationStatus: DENIED"},
      {TrackingAuthorizationStatus::Authorized, "approved ===="},
  };
  for (const Case& c : cases) {
    ReporterScene r;
    r.events.setAdvertisingIdentifier("ABC-123");
    LogCapture log;
    // No frame is run here, so the initialisation seen below can come only from the answer itself.
    AnalyticsProbe::authorised(*r.reporter, c.status);
    std::vector<std::string> want = {c.line, "initialised =======", "IDFA: ABC-123"};
    // The whole log is compared, which fixes the order of the lines and rules out extra ones.
    // Every status, a denial included, leads to initialisation.
    EXPECT_EQ(log.texts(), want);
    EXPECT_TRUE(r.reporter->tracking);
  }
}

TEST(Analytics, QuitFlushesTheLocalEventsFile) {
  auto dir = test::makeTempDir("analytics");
  {
    // The inner block ends the backend's life before the directory is removed.
    LocalAnalytics local(dir / "events.jsonl");
    Analytics::ScopedBackend use(local);
    analytics::instance.reset();
    Scene scene;
    Runtime loop(scene);
    analytics* a = nullptr;
    scene.build([&] { a = scene.createObject("Analytics")->addComponent<analytics>(); });
    loop.frame(0.02f);
    a->levelFinished(7, 0, 7, 0, 2);
    // Quitting is what the test relies on to get the events into the file, which is read while the
    // backend is still alive.
    loop.applicationQuit();
    std::ifstream in(dir / "events.jsonl");
    std::string line, finish;
    // Keeps the last matching line, and stays empty if none was written.
    while (std::getline(in, line))
      if (line.find("level_finish") != std::string::npos) finish = line;
    ASSERT_FALSE(finish.empty()) << "written at quit";
    EXPECT_TRUE(nlohmann::json::accept(finish));
    // Matching the raw text also pins the order of the parameters, which a parsed comparison could
    // miss.
    EXPECT_NE(
        finish.find(
            R"("parameters":{"level_number":7,"level_name":"00_envt","level_count":7,"result":"win","player_skin":2})"),
        std::string::npos)
        << finish;
    analytics::instance.reset();
  }
  std::filesystem::remove_all(dir);
}
