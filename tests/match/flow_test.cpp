// The match flow: loading, the tap, the timer, and the two ends of a match.
#include <gtest/gtest.h>

#include <limits>

#include "support/matchScene.h"

using namespace matchtest;
using Kind = AnalyticsCall::Kind;

namespace {

// The calls come in the order they were made: a match adds its start first and its result second,
// so a size of 2 means that exactly one end was reported.
std::vector<AnalyticsCall> progressions(const MatchScene& m) { return m.events.callsOf(Kind::Progression); }

// Runs frames until the condition holds or `limit` seconds pass; the seconds it took.
template <class F>
float runUntil(MatchScene& m, F done, float limit = 10) {
  float t = 0;
  // The condition is tested before each frame, so one that already holds costs no frame and
  // returns 0. Some callers also write scores inside it, which puts their values in place ahead of
  // every frame. Running out of time is not reported, so callers check the outcome themselves.
  while (!done() && t < limit) {
    m.frame();
    t += MatchScene::dt;
  }
  return t;
}

}  // namespace

TEST(MatchFlow, TallScreensSeeMoreOfTheField) {
  struct Case {
    int w, h;
    float size;
  };
  // The wide view starts just past a height of 1.9 times the width: 2052 / 1080 is exactly 1.9 and
  // keeps size 8, while one more pixel gives 13.
  const Case cases[] = {{1080, 2340, 13}, {1080, 1920, 8}, {1080, 2052, 8}, {1080, 2053, 13}};
  for (const Case& c : cases) {
    MatchOptions o;
    o.screenWidth = c.w;
    o.screenHeight = c.h;
    MatchScene m(o);
    m.frame();
    EXPECT_FLOAT_EQ(m.camera->orthographicSize, c.size) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(GameManagerProbe::orthosize(*m.gm), c.size);
    EXPECT_EQ(Time::targetFrameRate(), 60);
  }
}

TEST(MatchFlow, LoadShowsTheFullTimeAndReportsTheStart) {
  MatchScene m;
  m.frame();
  m.tap();
  EXPECT_FALSE(m.gm->gameStarted) << "a tap before LoadGame does nothing";
  m.load();
  EXPECT_EQ(m.gm->level, 1);
  EXPECT_EQ(GameManagerProbe::timeShown(*m.gm), "01:00");
  EXPECT_FLOAT_EQ(GameManagerProbe::timeFill(*m.gm), 1);
  EXPECT_TRUE(m.level->activeSelf());
  EXPECT_TRUE(m.tutorial->activeSelf());
  EXPECT_TRUE(m.joystick->activeSelf());
  EXPECT_EQ(m.gm->maxScore, 100);
  EXPECT_EQ(m.gm->player.get(), m.playerT());
  EXPECT_EQ(m.gm->cutterScript.get(), m.field);
  auto p = progressions(m);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].name, "Level_01");
  EXPECT_EQ(p[0].status, ProgressionStatus::Start);

  m.frame(5);
  EXPECT_EQ(GameManagerProbe::timeShown(*m.gm), "01:00") << "Ready: the time stands";
  EXPECT_FALSE(m.gm->gameStarted);
  // The press and the frames are driven separately here, because the frame that starts the match
  // must leave the time at 60 and only the next one may take 0.02 off.
  m.input().pointerDown({540, 960});
  m.frame();
  EXPECT_TRUE(m.gm->gameStarted);
  EXPECT_TRUE(m.gm->timerIsRunning);
  EXPECT_FALSE(m.tutorial->activeSelf());
  EXPECT_FLOAT_EQ(GameManagerProbe::timeRemaining(*m.gm), 60) << "the tap's frame does nothing else";
  m.frame();
  EXPECT_NEAR(GameManagerProbe::timeRemaining(*m.gm), 59.98f, 1e-4);
  EXPECT_EQ(GameManagerProbe::timeShown(*m.gm), "01:00") << "59.98 + 1 = 60.98";
}

TEST(MatchFlow, TimeLabelCountsWholeSecondsUpwards) {
  struct Case {
    float left;
    const char* shown;
  };
  // The label adds one second and drops the fraction: 58.99 becomes 59.99 and shows 00:59, 0
  // becomes 1 and shows 00:01, and -0.01 becomes 0.99 and shows 00:00. So zero appears only once
  // the time has gone below 0.
  const Case cases[] = {{59.3f, "01:00"},  {59, "01:00"},    {58.99f, "00:59"},
                        {6.5f, "00:07"},   {0.4f, "00:01"},  {0, "00:01"},
                        {-0.01f, "00:00"}, {-0.5f, "00:00"}, {119.5f, "02:00"}};
  MatchScene m;
  m.load();
  for (const Case& c : cases) {
    GameManagerProbe::displayTime(*m.gm, c.left);
    EXPECT_EQ(GameManagerProbe::timeShown(*m.gm), c.shown) << c.left;
  }
  // 15 of the 60 seconds give a fill of 0.25 although 0 is passed in. With -1 left, the fill stops
  // at 0.
  GameManagerProbe::setTimeRemaining(*m.gm, 15);
  GameManagerProbe::displayTime(*m.gm, 0);
  EXPECT_FLOAT_EQ(GameManagerProbe::timeFill(*m.gm), 0.25f)
      << "the bar reads the time left, not the argument";
  GameManagerProbe::setTimeRemaining(*m.gm, -1);
  GameManagerProbe::displayTime(*m.gm, 0);
  EXPECT_FLOAT_EQ(GameManagerProbe::timeFill(*m.gm), 0);
}

TEST(MatchFlow, TimeOutRanksByCountAndTiesGoToTheFirstRegistered) {
  struct Case {
    const char* name;
    bool rivalBeforeUser;  // a crowd registered before the user's
    int userCount, rivalCount;
    bool won;
  };
  const Case cases[] = {
      {"user ahead", false, 5, 3, true},
      {"rival ahead", false, 3, 5, false},
      {"tie, user registered first", false, 4, 4, true},
      {"tie, rival registered first", true, 4, 4, false},
      {"all zero, user first", false, 0, 0, true},
      {"all zero, rival first", true, 0, 0, false},
  };
  for (const Case& c : cases) {
    MatchOptions o;
    o.levelTime = {1};
    o.rivalSpeed = 0;
    MatchScene m(o);
    m.frame();
    // The extra crowd has to enter the board before the load registers the user, since
    // registration order settles ties.
    if (c.rivalBeforeUser) m.gm->scoreBoard.add("Early", 0);
    m.load();
    m.tap();
    // Claims of the field itself are cleared, so the counts are the case's own.
    const std::string rival = c.rivalBeforeUser ? "Early" : kRivals[0];
    // Runs ahead of every frame, so whatever the animals claimed in the frame before is wiped and
    // the time-out ranks the case's own numbers.
    auto set = [&] {
      for (const auto& e : m.gm->scoreBoard.entries()) *m.gm->scoreBoard.find(e.first) = 0;
      *m.gm->scoreBoard.find("Player") = c.userCount;
      *m.gm->scoreBoard.find(rival) = c.rivalCount;
    };
    runUntil(
        m,
        [&] {
          set();
          return !m.gm->timerIsRunning;
        },
        3);
    EXPECT_FALSE(m.gm->gameStarted) << c.name;
    auto p = progressions(m);
    // One start and one result. The result is read by index, so a missing one has to stop the test
    // here.
    ASSERT_EQ(p.size(), 2u) << c.name;
    EXPECT_EQ(p[1].status, c.won ? ProgressionStatus::Complete : ProgressionStatus::Fail) << c.name;
  }
}

TEST(MatchFlow, WinRaisesTheLevelAndALossDoesNot) {
  // The first rival's count is rewritten before each frame: 1000 is far above the field's 100
  // claims and forces the loss, while 0 takes that rival out of the race.
  for (bool win : {true, false}) {
    MatchOptions o;
    o.levelTime = {1};
    o.rivalSpeed = 0;
    MatchScene m(o);
    m.loadAndStart();
    runUntil(m, [&] {
      *m.gm->scoreBoard.find(kRivals[0]) = win ? 0 : 1000;
      return !m.gm->timerIsRunning;
    });
    GameObject* panel = win ? m.wonPanel : m.lostPanel;
    // The panel opens some time after the timer stops, hence a second wait. The assertion after it
    // catches a wait that ran out.
    runUntil(
        m, [&] { return panel->activeSelf(); }, 3);
    ASSERT_TRUE(panel->activeSelf());
    EXPECT_FALSE((win ? m.lostPanel : m.wonPanel)->activeSelf());
    EXPECT_TRUE(panel->transform()->find(win ? "nextBtn" : "retryBtn")->gameObject()->activeSelf());
    EXPECT_FALSE(m.joystick->activeSelf());
    Transform* fx = m.camera->transform()->find("Confetti(Clone)");
    EXPECT_EQ(fx != nullptr, win) << "the celebration under the camera";
    if (fx) {
      EXPECT_TRUE(fx->gameObject()->activeSelf());
    }
    EXPECT_EQ(m.gm->levelLabel->text(), "LEVEL 1") << "the label shows the level played";
    EXPECT_EQ(m.gm->level, win ? 2 : 1);
    // A loss must not even create the key, whereas the best share is stored after either result.
    EXPECT_EQ(m.store.hasKey("level"), win);
    EXPECT_EQ(Haptics::requests().back(), win ? HapticType::Success : HapticType::Failure);
    auto finish = m.events.callsOf(Kind::Event).back();
    EXPECT_EQ(finish.name, "level_finish");
    EXPECT_EQ(std::get<std::string>(*finish.parameters.find("result")), win ? "win" : "lose");
    EXPECT_TRUE(m.store.hasKey("playerBestProgress"));

    // The next match reads the counter back.
    m.gm->NextRestartGame();
    // A frame has to pass between the restart and the load, so that the load works on the
    // restarted match.
    m.frame();
    m.load();
    EXPECT_EQ(m.gm->level, win ? 2 : 1);
    EXPECT_EQ(m.gm->levelLabel->text(), win ? "LEVEL 2" : "LEVEL 1");
    EXPECT_EQ(progressions(m).back().name, win ? "Level_02" : "Level_01");
  }
}

TEST(MatchFlow, TheLevelCounterStopsAtTheLargestIntAndANegativeOneReadsAsZero) {
  constexpr int top = std::numeric_limits<int>::max();
  struct Case {
    int stored, read, afterWin;
  };
  // A win at the largest int must leave the counter there, as adding one would overflow. One below
  // it still rises by one, and a stored -4 reads as 0 and so becomes 1 after a win.
  for (const Case& c : {Case{top, top, top}, Case{top - 1, top - 1, top}, Case{-4, 0, 1}}) {
    SCOPED_TRACE(c.stored);
    MatchOptions o;
    o.levelTime = {1};
    o.rivalSpeed = 0;
    MatchScene m(o);
    // The load reads the counter from the store, so it has to be written before that.
    m.store.setInt("level", c.stored);
    m.loadAndStart();
    EXPECT_EQ(m.gm->level, c.read);
    runUntil(m, [&] {
      *m.gm->scoreBoard.find(kRivals[0]) = 0;
      return !m.gm->timerIsRunning;
    });
    runUntil(
        m, [&] { return m.wonPanel->activeSelf(); }, 3);
    ASSERT_TRUE(m.wonPanel->activeSelf());
    EXPECT_EQ(m.gm->level, c.afterWin);
    EXPECT_EQ(m.store.getInt("level"), c.afterWin);
  }
}

TEST(MatchFlow, KnockOutEndsAtOnceAndTheTimeOutAddsNothing) {
  MatchOptions o;
  o.levelTime = {32};
  o.rivalSpeed = 0;
  MatchScene m(o);
  m.loadAndStart();
  m.seconds(2);
  const float left = GameManagerProbe::timeRemaining(*m.gm);
  ASSERT_NEAR(left, 30, 0.1);
  m.user->takeDamage(m.rivals[0]->transform());
  EXPECT_FALSE(m.user->isAlive);
  EXPECT_FALSE(m.gm->gameStarted) << "game over starts at once";
  // Taken right after the hit, when the result is already reported, so that any later write by the
  // time-out would show as a difference.
  const std::string record = m.store.getString("playerBestProgress");
  EXPECT_EQ(progressions(m).size(), 2u);
  float waited = runUntil(
      m, [&] { return m.lostPanel->activeSelf(); }, 3);
  EXPECT_NEAR(waited, 1.2f, 0.05f);
  EXPECT_LT(GameManagerProbe::timeRemaining(*m.gm), left - 1) << "the timer runs on behind the panel";
  // About 29 seconds are still on the clock, which the default limit of 10 would cut short.
  runUntil(
      m, [&] { return !m.gm->timerIsRunning; }, 40);
  // Longer than the 1.2 seconds a panel takes to open, so a second end of the match would have
  // become visible.
  m.seconds(2);
  EXPECT_EQ(progressions(m).size(), 2u) << "no second report";
  EXPECT_EQ(m.store.getString("playerBestProgress"), record);
  EXPECT_EQ(m.gm->level, 1);
  EXPECT_FALSE(m.wonPanel->activeSelf());
}

TEST(MatchFlow, FollowersLeaveOnePerFrameAndThePanelWaitsForTheLast) {
  for (int followers : {3, 0}) {
    MatchOptions o;
    o.levelTime = {1};
    o.rivals = 0;
    o.diamondOnField = false;  // the flights pass over the field; only followers make coins here
    MatchScene m(o);
    m.loadAndStart();
    for (int i = 0; i < followers; ++i) m.gm->GenerateMinion("Player", m.playerT(), 0, kPlayerLayer, 0.06f);
    m.frame();
    ASSERT_EQ(m.gm->getMyMinionCount("Player"), followers);
    runUntil(m, [&] { return !m.gm->timerIsRunning; });
    // The time-out frame sends the first; the rest follow one per frame.
    std::vector<int> leftAt;
    // Samples before each frame, one more than there are followers: three give 1, 2, 3, 3, the
    // last showing that nothing more leaves. With none, the single pass makes no check on the
    // level.
    for (int f = 0; f < followers + 1; ++f) {
      leftAt.push_back(followers - m.gm->getMyMinionCount("Player"));
      if (f < followers) {
        EXPECT_EQ(m.gm->level, 1) << "the counter rises after the last";
      }
      m.frame();
    }
    if (followers == 3) {
      EXPECT_EQ(leftAt, (std::vector<int>{1, 2, 3, 3}));
    }
    EXPECT_EQ(m.gm->level, 2);
    float waited = runUntil(
        m, [&] { return m.wonPanel->activeSelf(); }, 4);
    // The panel is due 1.2 seconds after the end plus 0.1 for each follower, so 1.5 for three. The
    // frames already run in the loop above are added back to the measured wait.
    EXPECT_NEAR(waited + MatchScene::dt * (followers ? followers : 0), followers * 0.1f + 1.2f, 0.06f)
        << followers;
    // Leaves time for the coins to arrive before they are counted.
    m.seconds(1.5f);
    EXPECT_EQ(m.gm->COINS(), followers) << "one coin per collected follower";
  }
}

TEST(MatchFlow, CutsAfterTheWhistleClaimForNoCrowd) {
  for (bool knockOut : {false, true}) {
    SCOPED_TRACE(knockOut ? "knocked out" : "time out");
    MatchOptions o;
    o.levelTime = {knockOut ? 30 : 1};
    o.rivals = knockOut ? 1 : 0;
    o.rivalSpeed = 0;
    MatchScene m(o);
    m.loadAndStart();
    m.gm->GenerateMinion("Player", m.playerT(), 0, kPlayerLayer, 0.06f);
    m.frame();
    if (knockOut) {
      // Two hits are needed because a follower is present, and some frames pass between them.
      m.user->takeDamage(m.rivals[0]->transform());  // the follower pays for the first hit
      m.seconds(0.1f);
      m.user->takeDamage(m.rivals[0]->transform());
    }
    runUntil(
        m, [&] { return !m.gm->gameStarted; }, 5);
    ASSERT_FALSE(m.gm->gameStarted);
    // Both values are read at the moment the match ends, before the extra cuts, and serve as the
    // reference for what follows.
    const int count = m.gm->scoreBoard.count("Player");
    const float best = m.gm->getPlayerBestProgress(0);
    // Grass that nobody has grazed yet, cut by the user's animal after the end.
    m.field->cutHoleAt(m.playerT(), {8.5f, 1, 8.5f}, 0.6f);
    m.field->cutHoleAt(m.playerT(), {1.5f, 1, 8.5f}, 0.6f);
    EXPECT_EQ(m.gm->scoreBoard.count("Player"), count) << "the cuts claim for no crowd";
    // Long enough for the follower to leave and the panel to open, so a claim credited late in the
    // ending would be noticed too.
    m.seconds(3);
    EXPECT_EQ(m.gm->scoreBoard.count("Player"), count);
    EXPECT_FLOAT_EQ(m.gm->getPercentageOfGrass("Player"), best) << "the board and the stored best agree";
  }
}
