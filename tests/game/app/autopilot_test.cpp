// The autopilot on the small test match: it starts the match with a tap, grazes the field through
// the floating joystick without leaving it, keeps clear of rivals while a hit would knock the
// user's animal out, presses the end panel's button through the UI, repeats exactly with the same
// seed, and says so when it has nothing to press. The match runner counts the same match.
#include "game/app/autopilot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "game/app/matchRunner.h"
#include "platform/core/format.h"
#include "support/matchScene.h"

using namespace matchtest;
using grazers::Autopilot;
using grazers::MatchRunner;

namespace {

// Makes the panel's button child a real button the size of a thumb in the panel's middle.
Button* makeButton(GameObject* panel, const char* name) {
  panel->getComponent<RectTransform>()->stretch();
  GameObject* b = panel->transform()->find(name)->gameObject();
  b->getComponent<RectTransform>()->set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -300}, {360, 140});
  b->addComponent<UIImage>();
  return b->addComponent<Button>();
}

struct Watch {
  float minRivalDistance = 1e9f;  // nearest a rival leader came while the user had no follower
  bool leftField = false;
  int framesPlayed = 0;
};

// Frames until an end panel shows (or the limit), watching the user's animal after each.
Watch playToTheEnd(MatchScene& m, Autopilot& bot, int limit = 50 * 60) {
  Watch w;
  const float size = static_cast<float>(m.options.fieldSize);
  for (int i = 0; i < limit && !m.wonPanel->activeSelf() && !m.lostPanel->activeSelf(); ++i) {
    m.frame();
    bot.afterFrame();
    if (!m.gm->gameStarted) continue;
    ++w.framesPlayed;
    Vector3 p = m.playerT()->position();
    if (p.x < -0.3f || p.z < -0.3f || p.x > size + 0.3f || p.z > size + 0.3f) w.leftField = true;
    if (m.gm->getMyMinionCount("Player") == 0)
      for (AiScript* r : m.rivals)
        w.minRivalDistance = std::min(w.minRivalDistance, Vector3::distance(p, r->transform()->position()));
  }
  return w;
}

}  // namespace

TEST(Autopilot, StartsTheMatchAndGrazesTheFieldWithoutLeavingIt) {
  Random::initState(7);
  MatchOptions o = stillRivals();
  o.fieldSize = 14;
  o.levelTime = {15};
  o.playerAt = {7, 1, 7};
  o.rivalsAt = {{2, 1, 2}, {12, 1, 2}, {2, 1, 12}};
  o.wayPoints = {{4, 1, 4}, {10, 1, 4}, {4, 1, 10}, {10, 1, 10}};
  MatchScene m(o);
  m.user->speed = 0.06f;
  m.load();
  Autopilot bot(*m.scene);
  ASSERT_FALSE(m.gm->gameStarted);

  Watch w = playToTheEnd(m, bot);
  EXPECT_GT(w.framesPlayed, 0) << "the tap started the match";
  EXPECT_TRUE(m.wonPanel->activeSelf() || m.lostPanel->activeSelf());
  EXPECT_FALSE(w.leftField);
  // 15 s at 3 units a second cover about 45 chunks in a straight line; a bot that turns back
  // over cut ground or walks off claims far fewer.
  EXPECT_GT(m.gm->scoreBoard.count("Player"), 40) << Format::fixed(m.gm->getPercentageOfGrass("Player"));
  EXPECT_TRUE(m.user->isAlive);
  EXPECT_GT(w.minRivalDistance, 1.2f) << "no rival came near while a hit would end the match";
  EXPECT_TRUE(m.wonPanel->activeSelf()) << "still rivals graze nothing; the user's crowd leads";
}

TEST(Autopilot, KeepsClearOfARivalStandingInTheGrassWhileItHasNoFollower) {
  Random::initState(3);
  MatchOptions o = stillRivals();
  o.fieldSize = 12;
  o.levelTime = {12};
  o.playerAt = {2, 1, 6};
  // One rival right ahead in the middle of the grass, the others in far corners.
  o.rivalsAt = {{6, 1, 6}, {11, 1, 1}, {11, 1, 11}};
  MatchScene m(o);
  m.user->speed = 0.05f;
  // No follower ever joins: every contact with a rival would be a knock-out.
  m.user->newAnimalSeed = 1000;
  m.user->generateAnimalCounter = 1000;
  m.load();
  Autopilot bot(*m.scene);
  Watch w = playToTheEnd(m, bot);
  EXPECT_TRUE(m.user->isAlive);
  EXPECT_EQ(m.gm->getMyMinionCount("Player"), 0);
  EXPECT_GT(w.minRivalDistance, 1.5f);
  EXPECT_GT(m.gm->scoreBoard.count("Player"), 20);
}

TEST(Autopilot, PressesTheEndPanelsButtonThroughTheScreen) {
  struct Case {
    const char* name;
    bool userLeads;  // still rivals, or rivals that graze faster than the user
  };
  for (const Case c : {Case{"won", true}, Case{"lost", false}}) {
    SCOPED_TRACE(c.name);
    Random::initState(11);
    MatchOptions o = c.userLeads ? stillRivals() : MatchOptions{};
    o.levelTime = {4};
    MatchScene m(o);
    if (!c.userLeads) {
      m.user->speed = 0;  // the user's animal stands; the rivals claim more
      for (AiScript* r : m.rivals) r->grazzingRadius = 0.8f;
    }
    int next = 0, retry = 0;
    auto n = makeButton(m.wonPanel, "nextBtn")->onClick.subscribe([&] { ++next; });
    auto r = makeButton(m.lostPanel, "retryBtn")->onClick.subscribe([&] { ++retry; });
    m.load();
    Autopilot bot(*m.scene);
    playToTheEnd(m, bot);
    ASSERT_TRUE(m.wonPanel->activeSelf() || m.lostPanel->activeSelf());
    EXPECT_EQ(m.wonPanel->activeSelf(), c.userLeads);
    EXPECT_EQ(bot.phase(), Autopilot::Phase::Ended);
    for (int i = 0; i < 50 * 3 && next + retry == 0; ++i) {
      m.frame();
      bot.afterFrame();
    }
    EXPECT_EQ(next, c.userLeads ? 1 : 0);
    EXPECT_EQ(retry, c.userLeads ? 0 : 1);
  }
}

TEST(Autopilot, RepeatsExactlyWithTheSameSeed) {
  auto play = [](std::uint32_t seed) {
    Random::initState(seed);
    MatchOptions o;
    o.levelTime = {8};
    o.rivalSpeed = 2;
    MatchScene m(o);
    m.user->speed = 0.05f;
    m.load();
    Autopilot bot(*m.scene);
    std::ostringstream trail;
    for (int i = 0; i < 50 * 10; ++i) {
      m.frame();
      bot.afterFrame();
      if (i % 25 == 0)
        trail << Format::fixed(m.playerT()->position().x) << "," << Format::fixed(m.playerT()->position().z)
              << " ";
    }
    for (const auto& [id, count] : m.gm->scoreBoard.entries()) trail << id << "=" << count << " ";
    return trail.str();
  };
  const std::string first = play(5);
  EXPECT_EQ(first, play(5));
}

TEST(Autopilot, SaysWhatItWaitedForWhenNothingCanBePressed) {
  MatchScene m;  // no start menu, and nothing calls LoadGame
  Autopilot bot(*m.scene);
  bot.patience = 2;
  MatchRunner runner(*m.scene, m.loop, {.matches = 1, .watchdog = true, .bot = &bot});
  bot.attach(m.loop);
  m.seconds(5);
  EXPECT_NE(bot.stuck().find("no progress"), std::string::npos) << bot.stuck();
  EXPECT_NE(bot.stuck().find("waiting for the start menu or the match"), std::string::npos);
  EXPECT_EQ(runner.failure(), bot.stuck());
  EXPECT_TRUE(m.loop.quitRequested());
  EXPECT_EQ(runner.finished(), 0);
}

TEST(MatchRunner, CountsAMatchAndWritesItsLine) {
  Random::initState(2);
  MatchOptions o = stillRivals();
  o.levelTime = {5};
  MatchScene m(o);
  std::FILE* out = std::tmpfile();
  ASSERT_TRUE(out);
  Autopilot bot(*m.scene);
  bot.attach(m.loop);
  MatchRunner runner(*m.scene, m.loop, {.matches = 1, .watchdog = true, .bot = &bot, .out = out});
  m.load();
  m.seconds(12);
  ASSERT_EQ(runner.finished(), 1);
  EXPECT_TRUE(m.loop.quitRequested()) << "the asked number of matches ends the loop";
  EXPECT_TRUE(runner.failure().empty()) << runner.failure();
  const MatchRunner::Match& got = runner.matches()[0];
  EXPECT_EQ(got.number, 1);
  EXPECT_EQ(got.environment, 0);
  EXPECT_EQ(got.won, m.wonPanel->activeSelf());
  ASSERT_EQ(got.crowds.size(), 4u);
  EXPECT_EQ(got.crowds[0].identity, "Player");
  // The shares when the match stopped: the user's is the best share the end stored; the still
  // rivals' never changed.
  EXPECT_FLOAT_EQ(got.crowds[0].share, m.gm->getPlayerBestProgress(0));
  for (std::size_t i = 1; i < got.crowds.size(); ++i)
    EXPECT_FLOAT_EQ(got.crowds[i].share, m.gm->getPercentageOfGrass(got.crowds[i].identity));
  EXPECT_EQ(got.coins, m.gm->COINS());
  EXPECT_GT(got.frameMs, 0);

  std::rewind(out);
  char buf[512] = {};
  ASSERT_TRUE(std::fgets(buf, sizeof buf, out));
  std::fclose(out);
  EXPECT_EQ(std::string(buf), MatchRunner::line(got) + "\n");
}

TEST(MatchRunner, ARunInWhichNoMatchEndsFailsAfterTheLongestMatchAndItsSlack) {
  MatchOptions o;
  o.levelTime = {3};
  MatchScene m(o);
  m.load();  // nobody taps: the match never starts
  MatchRunner runner(*m.scene, m.loop, {.matches = 1, .watchdog = true});
  runner.slack = 2;
  m.seconds(4);
  EXPECT_TRUE(runner.failure().empty()) << "within 3 s + 2 s";
  m.seconds(3);
  EXPECT_NE(runner.failure().find("no match ended in 5 s of game time"), std::string::npos)
      << runner.failure();
  EXPECT_TRUE(m.loop.quitRequested());
}

TEST(MatchRunner, AProcessStoppedAndContinuedLaterHasNotStalled) {
  MatchOptions o;
  o.levelTime = {3};
  MatchScene m(o);
  m.load();
  Autopilot bot(*m.scene);
  bot.patience = 2;
  bot.attach(m.loop);
  MatchRunner runner(*m.scene, m.loop, {.matches = 1, .watchdog = true, .bot = &bot});
  runner.slack = 2;
  m.frame();
  // SIGSTOP, then SIGCONT four minutes later: one frame of that real length.
  m.loop.frame(235);
  m.frame();
  EXPECT_TRUE(runner.failure().empty()) << runner.failure();
  EXPECT_TRUE(bot.stuck().empty()) << bot.stuck();
  EXPECT_FALSE(m.loop.quitRequested());
}

TEST(MatchRunner, LineAndMedian) {
  MatchRunner::Match m;
  m.number = 3;
  m.environment = 2;
  m.won = true;
  m.crowds = {{"Player", 31.254f, 3}, {"Rival One", 0, 0}};
  m.coins = 14;
  m.price = "14/50";
  m.best = "Best_12.50%";
  m.spread = 0.8349f;
  m.overlap = 6.24f;
  m.frameMs = 0.9124;
  m.rssKb = 81234;
  EXPECT_EQ(
      MatchRunner::line(m),
      "match=3 env=2 result=won Player=31.25%/3 Rival_One=0.00%/0 coins=14 price=14/50 best=Best_12.50% "
      "spread=0.83 overlap=6.2% frame_ms=0.912 rss_kb=81234");
  m.won = false;
  m.crowds.clear();
  m.price = m.best = "-";
  m.spread = m.overlap = -1;
  EXPECT_EQ(
      MatchRunner::line(m),
      "match=3 env=2 result=lost coins=14 price=- best=- spread=- overlap=- frame_ms=0.912 rss_kb=81234");

  EXPECT_GT(MatchRunner::residentKb(), 1000);
}

TEST(MatchRunner, SpreadFigures) {
  struct Case {
    const char* name;
    std::vector<Vector3> crowd;
    float spread, overlap;  // below 0: no figure
  };
  const Case cases[] = {
      {"a row a body apart", {{0, 1, 0}, {0.8f, 1, 0}, {1.6f, 1, 0}, {2.4f, 1, 0}}, 0.8f, 0},
      {"two stacked on one spot, two apart", {{0, 1, 0}, {0, 1, 0}, {5, 1, 0}, {5, 1, 1}}, 0.5f, 50},
      {"height does not count", {{0, 0, 0}, {0, 3, 0.3f}}, 0.3f, 100},
      {"one follower has no fellow", {{0, 1, 0}}, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> nearest;
    MatchRunner::nearestFellows(c.crowd, nearest);
    float spread = 0, overlap = 0;
    MatchRunner::spreadFigures(nearest, 0.4f, spread, overlap);
    EXPECT_NEAR(spread, c.spread, 1e-4f);
    EXPECT_NEAR(overlap, c.overlap, 1e-3f);
  }
}
