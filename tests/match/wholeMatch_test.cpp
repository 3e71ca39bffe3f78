// A whole match on the small scene, headless with a fixed frame time, a seed and scripted input:
// from LoadGame through the tap and a walk to the time-out and the end panel.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/format.h"
#include "support/matchScene.h"

using namespace matchtest;
using Kind = AnalyticsCall::Kind;

namespace {

// Hold the screen and walk squares: (h, v) = (-1, 1) faces +z, (1, 1) +x, (1, -1) -z, (-1, -1) -x.
const char* kWalk = R"(
0.10 tap 50% 50%
0.50 down 50% 50%
0.50 axis Horizontal -1
0.50 axis Vertical 1
1.50 axis Horizontal 1
2.50 axis Vertical -1
3.50 axis Horizontal -1
4.50 axis Vertical 1
5.00 axis Horizontal 1
6.50 axis Vertical -1
8.00 axis Horizontal -1
9.00 up
10.0 down 50% 50%
10.0 axis Vertical 1
11.5 axis Horizontal 1
)";

struct Outcome {
  std::string summary;
  bool won = false;
};

Outcome playOnce(std::uint32_t seed) {
  Random::initState(seed);
  MatchOptions o;
  o.levelTime = {10};
  o.rivalSpeed = 1.5f;
  o.markers = {{4.5f, 0.9f, 7.5f}, {6.5f, 0.9f, 8.5f}};
  MatchScene m(o);
  m.user->speed = 0.04f;
  m.load();
  auto script = ScriptedInput::parse(kWalk);
  EXPECT_TRUE(script);
  m.input().play(*script);

  Ref<DiamondScript> diamond = m.scene->findObjectOfType<DiamondScript>();
  int followersAtTheEnd = 0;
  float shareAtTheEnd = -1;
  int frames = 0;
  while (!m.wonPanel->activeSelf() && !m.lostPanel->activeSelf() && frames < 50 * 30) {
    const bool running = m.gm->timerIsRunning;
    if (running) followersAtTheEnd = m.gm->getMyMinionCount("Player");
    m.frame();
    ++frames;
    if (running && !m.gm->timerIsRunning) shareAtTheEnd = m.gm->getPercentageOfGrass("Player");
  }
  EXPECT_TRUE(m.wonPanel->activeSelf() || m.lostPanel->activeSelf()) << "the match reaches an end panel";
  m.seconds(2);  // the last followers land on the coin counter

  Outcome out;
  out.won = m.wonPanel->activeSelf();
  std::ostringstream s;
  int total = 0;
  for (const auto& [id, count] : m.gm->scoreBoard.entries()) {
    s << id << " " << count << " " << Format::fixed(m.gm->getPercentageOfGrass(id)) << "% "
      << m.gm->getMyMinionCount(id) << "; ";
    total += count;
  }
  s << "coins " << m.gm->COINS() << "; level " << m.store.getInt("level") << "; best "
    << m.store.getString("playerBestProgress") << "; user at " << Format::fixed(m.playerT()->position().x)
    << "," << Format::fixed(m.playerT()->position().z);
  out.summary = s.str();

  // What the match leaves behind agrees with its counts.
  const auto ranking = m.gm->scoreBoard.ranked(true);
  EXPECT_EQ(m.gm->scoreBoard.size(), 4);
  EXPECT_EQ(out.won, ranking.front().first == "Player") << out.summary;
  EXPECT_GT(m.gm->scoreBoard.count("Player"), 3) << "the walk claimed grass";
  EXPECT_GT(total, 10);
  // The grass goes on being cut under the animals after the end; the record keeps the end's share.
  EXPECT_FLOAT_EQ(m.gm->getPlayerBestProgress(0), shareAtTheEnd) << out.summary;
  EXPECT_EQ(m.store.hasKey("level"), out.won);
  EXPECT_EQ(m.gm->getMyMinionCount("Player"), 0) << "every follower went to the coin counter";
  const int diamonds = !diamond || diamond->isMovePoop ? 1 : 0;
  EXPECT_EQ(m.gm->COINS(), followersAtTheEnd + diamonds)
      << "one coin per follower collected, one per diamond";
  EXPECT_GT(followersAtTheEnd, 0);
  EXPECT_EQ(m.events.count(Kind::Progression), 2);
  auto finish = m.events.callsOf(Kind::Event).back();
  EXPECT_EQ(std::get<std::string>(*finish.parameters.find("result")), out.won ? "win" : "lose");
  EXPECT_FALSE(m.gm->gameStarted);
  EXPECT_FALSE(m.gm->timerIsRunning);
  EXPECT_TRUE(m.user->isAlive) << "ended by the time-out";
  return out;
}

}  // namespace

TEST(WholeMatch, PlaysToTheEndPanelAndRepeatsWithTheSameSeed) {
  Outcome a = playOnce(2);
  Outcome b = playOnce(2);
  EXPECT_EQ(a.summary, b.summary);
  std::cout << a.summary << "\n";
}
