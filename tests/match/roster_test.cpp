// The crowd roster: animal models, pooled followers, crowd queries, reach, zoom, way points,
// diamonds; and the scoreboard's arithmetic.
#include <gtest/gtest.h>

#include <set>

#include "platform/core/log.h"
#include "support/matchScene.h"

using namespace matchtest;

// Exercises the match controller's crowd side through real scenes: each test builds its own
// MatchScene, advances it frame by frame and reads the result from the controller, its followers
// or the scoreboard. Followers come from the spawn helper, from direct GenerateMinion calls, from
// shares passing a threshold, or from a rival through AiProbe. GameManagerProbe shows the state
// behind these calls: the pool of undrawn models, the roster, its first free entry and the zoom
// target. Timing matters throughout, as knock-outs, growth, zoom and model replacement finish only
// some frames after the call that starts them.
struct AiProbe {
  static void spawn(AiScript& a) { a.spawnMinion(); }
};

namespace {

// Returns the follower that GenerateMinion just set up, found through the roster: a free entry is
// reused in place, otherwise a new one is added at the back. The pointer does not own the
// follower; the roster does.
minion* spawn(MatchScene& m, const std::string& crowd, Transform* leader, float reach = 0.06f,
              int layer = kPlayerLayer) {
  // Must be read before generating. Afterwards the reused entry is no longer free, and the probe
  // would name another entry or -1.
  int free = GameManagerProbe::deadIndex(*m.gm);
  m.gm->GenerateMinion(crowd, leader, 0, layer, reach);
  const auto& roster = GameManagerProbe::roster(*m.gm);
  return (free == -1 ? roster.back() : roster[free]).get();
}

}  // namespace

TEST(Roster, RivalsDrawDistinctAnimalsOtherThanTheUsers) {
  // Twenty seeds, so that distinct animals cannot be the luck of a single draw.
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    Random::initState(seed);
    MatchScene m;
    m.frame();
    ASSERT_EQ(GameManagerProbe::pool(*m.gm), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(m.gm->getAnimalIndex(4), 4);  // the menu's play routine, before any rival
    m.gm->playerAnimalIndex(4);
    m.load();
    std::set<int> drawn;
    for (AiScript* r : m.rivals) {
      EXPECT_NE(r->AnimalIndex, 4);
      drawn.insert(r->AnimalIndex);
      EXPECT_TRUE(r->transform()->find("MyAnimal/model" + std::to_string(r->AnimalIndex))) << "its own model";
    }
    EXPECT_EQ(drawn.size(), 3u) << seed;
    // Six models less the user's and the three rivals' leave two undrawn.
    EXPECT_EQ(GameManagerProbe::pool(*m.gm).size(), 2u);
    EXPECT_TRUE(m.playerT()->find("MyAnimal/model4"));
  }
}

TEST(Roster, DrawsBeyondThePoolRepeatAnAnimalAndSaySo) {
  MatchOptions o;
  o.animalModels = 2;
  MatchScene m(o);
  m.frame();
  LogCapture log;
  std::set<int> got;
  // Two draws use up a pool of two models, and so far nothing is logged.
  got.insert(m.gm->getAnimalIndex(-1));
  got.insert(m.gm->getAnimalIndex(-1));
  EXPECT_EQ(got, (std::set<int>{0, 1}));
  EXPECT_TRUE(log.lines().empty());
  struct Case {
    int pIndex;
    int want;  // -1: any model
  };
  // With the pool empty, a valid index such as 1 is still honoured, while 7 and -3 lie outside the
  // two models and are treated like -1. Each request logs one line, which is why the log is
  // cleared on every pass.
  for (Case c : {Case{-1, -1}, Case{1, 1}, Case{7, -1}, Case{-3, -1}}) {
    log.clear();
    int i = m.gm->getAnimalIndex(c.pIndex);
    if (c.want >= 0) {
      EXPECT_EQ(i, c.want);
    }
    EXPECT_TRUE(i == 0 || i == 1) << c.pIndex;
    EXPECT_EQ(log.lines().size(), 1u) << c.pIndex;
  }
  MatchOptions none;
  none.animalModels = 0;
  MatchScene empty(none);
  empty.frame();
  // Index 0 comes back even though no model has it, so InstantiateAnimal has to cope with an index
  // into an empty list.
  EXPECT_EQ(empty.gm->getAnimalIndex(-1), 0);
  EXPECT_EQ(empty.gm->InstantiateAnimal(0, empty.playerT(), nullptr), nullptr) << "no model, no crash";
}

TEST(Roster, InstantiateAnimalReplacesTheModelAndTakesTheMarkersPose) {
  MatchScene m;
  m.frame();
  GameObject* holder = m.scene->createObject("holder");
  GameObject* ref = m.scene->createObject("ref", holder->transform());
  // Every part of the marker's pose differs from the default, so a part that was not copied would
  // show.
  ref->transform()->setLocalPosition({0, 0.5f, 0});
  ref->transform()->setLocalRotation(Quaternion::euler(0, 90, 0));
  ref->transform()->setLocalScale({2, 2, 2});
  GameObject* first = m.gm->InstantiateAnimal(1, holder->transform(), ref->transform());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name, "MyAnimal");
  EXPECT_EQ(first->transform()->parent(), holder->transform());
  EXPECT_TRUE(first->transform()->localPosition() == Vector3(0, 0.5f, 0));
  EXPECT_TRUE(first->transform()->localScale() == Vector3(2, 2, 2));
  EXPECT_TRUE(first->transform()->localRotation() == Quaternion::euler(0, 90, 0));
  // A Ref turns false once its object is destroyed; a plain pointer would be left dangling after
  // the frame below.
  Ref<GameObject> old = first;
  GameObject* second = m.gm->InstantiateAnimal(3, holder->transform(), ref->transform());
  m.frame();
  EXPECT_FALSE(old) << "the previous model goes at the end of the frame";
  // Both models carry the name MyAnimal, so a lookup by name is sure to give the new one only
  // after the old one is gone.
  EXPECT_EQ(holder->transform()->find("MyAnimal"), second->transform());
}

// A knocked-out follower stops in two steps: it is dead, without collider and no longer cutting at
// once, but its object stays active for about a second. Its roster entry is free only after that,
// so the spawn at 0.5 s has to add a second entry and the one at 1.1 s can take the first.
TEST(Roster, FollowersArePooledAndReusedOnlyOnceDeactivated) {
  MatchOptions o;
  o.rivalSpeed = 0;
  MatchScene m(o);
  m.loadAndStart();
  minion* a = spawn(m, "Player", m.playerT());
  m.frame();
  EXPECT_EQ(GameManagerProbe::roster(*m.gm).size(), 1u);
  EXPECT_EQ(m.field->cutters.back().get(), a->transform());
  a->takeDamage();
  EXPECT_FALSE(a->isAlive);
  EXPECT_FALSE(a->getComponent<Collider>()->enabled());
  EXPECT_EQ(std::count_if(m.field->cutters.begin(), m.field->cutters.end(),
                          [&](const Ref<Transform>& t) { return t.get() == a->transform(); }),
            0)
      << "stops cutting at once";
  m.seconds(0.5f);
  minion* b = spawn(m, "Player", m.playerT());
  EXPECT_NE(a, b) << "knocked out less than a second ago: not free yet";
  EXPECT_EQ(GameManagerProbe::roster(*m.gm).size(), 2u);
  m.seconds(0.6f);
  EXPECT_FALSE(a->gameObject()->activeSelf());
  EXPECT_EQ(GameManagerProbe::deadIndex(*m.gm), 0);
  // Reused with another crowd, layer and reach, so anything left over from the first life would
  // fail a check below.
  minion* c = spawn(m, "Rex", m.rivals[0]->transform(), 0.3f, kRivalLayer0);
  EXPECT_EQ(c, a) << "the lowest free entry";
  EXPECT_TRUE(a->getComponent<Collider>()->enabled());
  EXPECT_TRUE(a->isAlive);
  EXPECT_EQ(a->playerName, "Rex");
  EXPECT_EQ(a->gameObject()->layer(), kRivalLayer0);
  EXPECT_FALSE(a->playerMinion);
  EXPECT_FLOAT_EQ(a->grazzingRadius, 0.3f);
  EXPECT_EQ(GameManagerProbe::roster(*m.gm).size(), 2u);
  EXPECT_TRUE(a->transform()->position() == m.rivals[0]->transform()->position());
  EXPECT_TRUE(a->transform()->localScale() == Vector3::zero()) << "pops in from nothing";
  m.seconds(0.3f);
  EXPECT_TRUE(a->transform()->localScale() == Vector3::one());
}

// Entries 2, 5 and 7 are the user's, at x = 1, 4 and 6; the rest belong to Rex and stand at x = 0.
// From 4.2 the distances are 3.2, 0.2 and 1.8, so entry 5 wins.
TEST(Roster, NearestLivingFollowerWithTiesToTheEarlierEntry) {
  MatchOptions o;
  o.rivalSpeed = 0;
  MatchScene m(o);
  m.loadAndStart();
  std::vector<minion*> all;
  for (int i = 0; i < 8; ++i)
    all.push_back(spawn(m, i == 2 || i == 5 || i == 7 ? "Player" : "Rex", m.playerT()));
  const float xs[8] = {0, 0, 1, 0, 0, 4, 0, 6};
  for (int i = 0; i < 8; ++i) all[i]->transform()->setPosition({xs[i], 1, 0});
  EXPECT_EQ(m.gm->isMyMinionAlive("Player", {4.2f, 1, 0}), all[5]);
  EXPECT_EQ(m.gm->isMyMinionAlive("Player", {2.5f, 1, 0}), all[2]) << "1.5 from both 2 and 5";
  // The point lies right where Rex's followers stand, so an unknown crowd must not fall back to
  // someone else's.
  EXPECT_EQ(m.gm->isMyMinionAlive("Nobody", {0, 1, 0}), nullptr);
  EXPECT_EQ(m.gm->getMyMinionCount("Player"), 3);
  all[5]->takeDamage();
  all[7]->MoveToCurrency(0);
  EXPECT_EQ(m.gm->getMyMinionCount("Player"), 1) << "knocked out and collected stop counting at once";
  // Entry 7 stands exactly here and 5 is two units away, yet only entry 2, five units off, is
  // still in the crowd.
  EXPECT_EQ(m.gm->isMyMinionAlive("Player", {6, 1, 0}), all[2]);
}

// A new follower raises the whole crowd's reach by 0.1, its own included. The user's follower
// starts from 0.06 and ends at 0.16, while a rival's starts from its leader's 0.12 and ends at
// 0.22.
TEST(Roster, ReachOfANewFollowerForBothKindsOfLeader) {
  MatchOptions o;
  o.rivalSpeed = 0;
  MatchScene m(o);
  m.loadAndStart();
  ASSERT_FLOAT_EQ(m.user->grazzingRadius, 0.12f);
  *m.gm->scoreBoard.find("Player") = 4;  // 4 % of the field passes the first threshold, 3.25
  m.frame();
  auto mine = m.followers("Player");
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_FLOAT_EQ(mine[0]->grazzingRadius, 0.06f + 0.1f);
  EXPECT_FLOAT_EQ(m.user->grazzingRadius, 0.22f);
  // The threshold has moved on from 3.25 to 6.5, so a share of 4 brings no second follower in the
  // next frame.
  EXPECT_FLOAT_EQ(m.user->generateAnimalCounter, 6.5f);
  m.frame();
  EXPECT_EQ(m.followers("Player").size(), 1u) << "the next threshold is further on";

  AiScript* r = m.rivals[0];
  AiProbe::spawn(*r);
  auto theirs = m.followers(r->playerName);
  ASSERT_EQ(theirs.size(), 1u);
  EXPECT_FLOAT_EQ(theirs[0]->grazzingRadius, 0.12f + 0.1f);
  EXPECT_FLOAT_EQ(r->grazzingRadius, 0.22f);
  EXPECT_FLOAT_EQ(mine[0]->grazzingRadius, 0.16f) << "another crowd's change leaves this one alone";
}

// The share is compared with one threshold per frame, so a jump past two of them is worked off
// over two frames. The third frame shows that it stops there.
TEST(Roster, ShareThatPassesTwoThresholdsSpawnsOnePerFrame) {
  MatchOptions o;
  o.rivalSpeed = 0;
  MatchScene m(o);
  m.loadAndStart();
  *m.gm->scoreBoard.find("Player") = 7;  // past 3.25 and 6.5
  m.frame();
  EXPECT_EQ(m.followers("Player").size(), 1u);
  m.frame();
  EXPECT_EQ(m.followers("Player").size(), 2u);
  m.frame();
  EXPECT_EQ(m.followers("Player").size(), 2u);
}

TEST(Roster, TheCameraZoomsWithTheUsersCrowdOnly) {
  MatchOptions o;
  o.rivalSpeed = 0;
  MatchScene m(o);
  m.load();
  // Taken after loading, so the sizes below are all relative to the view the match starts with.
  const float base = m.camera->orthographicSize;
  EXPECT_FLOAT_EQ(GameManagerProbe::orthosize(*m.gm), base)
      << "the leader's first reach change does not zoom";
  m.tap();
  m.user->increaseGrazzingRadius(0.1f);
  // A reach change of 0.1 moves the zoom target by 0.5 at once; the camera then glides there,
  // still on its way after 0.25 s and arrived by 0.55 s.
  EXPECT_FLOAT_EQ(GameManagerProbe::orthosize(*m.gm), base + 0.5f);
  m.seconds(0.25f);
  EXPECT_GT(m.camera->orthographicSize, base);
  EXPECT_LT(m.camera->orthographicSize, base + 0.5f);
  m.seconds(0.3f);
  EXPECT_FLOAT_EQ(m.camera->orthographicSize, base + 0.5f);
  m.rivals[0]->increaseGrazzingRadius(0.1f);
  m.seconds(0.6f);
  EXPECT_FLOAT_EQ(m.camera->orthographicSize, base + 0.5f);
  // Two steps of -0.5 from base + 0.5 give base - 0.5. The second has to start from the target,
  // not from the camera's current size, which has not moved yet; otherwise the first step would be
  // lost.
  m.user->increaseGrazzingRadius(-0.1f);
  m.user->increaseGrazzingRadius(-0.1f);
  m.seconds(0.6f);
  EXPECT_FLOAT_EQ(m.camera->orthographicSize, base - 0.5f) << "quick changes add up";
}

TEST(Roster, WayPointsNearTheUserAndTheMends) {
  MatchOptions o;
  o.wayPoints = {{3, 1, 3}, {200, 1, 0}, {0, 1, 300}};
  MatchScene m(o);
  m.load();
  // The pick is random, so it is repeated; the other two way points are 200 and 300 units away and
  // must not turn up.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(m.gm->getAiTarget()->name(), "wp0");

  // None within reach: the nearest, after a bounded number of draws.
  m.playerT()->setPosition({500, 1, 0});
  // From x = 500, wp1 is 300 away, wp0 about 497 and wp2 about 583.
  EXPECT_EQ(m.gm->getAiTarget()->name(), "wp1");
  // No way points at all: none, and the rival keeps its destination.
  Transform* ways = m.gm->aiTargets.get();
  while (ways->childCount()) {
    m.scene->destroy(ways->getChild(0)->gameObject());
    // Destruction is deferred, so without this flush the child count would not drop and the loop
    // would never end.
    m.scene->flushDestroyed();
  }
  EXPECT_EQ(m.gm->getAiTarget(), nullptr);
}

TEST(Roster, DiamondsTakeHalfTheListAndTheTemplatesHeight) {
  struct Case {
    int positions, left;
  };
  MatchScene m;
  m.frame();
  // Half is rounded up: 5 positions lose 3, a single one is used up, and an empty list stays
  // empty.
  for (Case c : {Case{5, 2}, Case{1, 0}, Case{0, 0}, Case{4, 2}}) {
    std::vector<Vector3> pos(c.positions, Vector3{3, 0, 4});
    m.gm->InstantiateDiamond(pos);
    EXPECT_EQ(static_cast<int>(pos.size()), c.left) << c.positions;
  }
  Random::initState(11);
  int placed = 0;
  for (int i = 0; i < 200; ++i) {
    // A call may place nothing, so diamonds are counted before and after it.
    size_t before = m.scene->findObjectsOfType<DiamondScript>().size();
    m.gm->SpawnDiamond({3, 0, 4});
    placed += static_cast<int>(m.scene->findObjectsOfType<DiamondScript>().size() - before);
  }
  // 200 tries at one in five average 40; the bounds leave wide room on both sides.
  EXPECT_GT(placed, 20);
  EXPECT_LT(placed, 60) << "one chance in five";
  for (DiamondScript* d : m.scene->findObjectsOfType<DiamondScript>()) {
    if (d->transform()->parent()) continue;  // the one lying on the field
    // The height 1.4 is the template's; the 0 passed in is ignored.
    EXPECT_TRUE(d->transform()->position() == Vector3(3, 1.4f, 4));
    EXPECT_EQ(d->diamondTarget.get(), m.coinCounter->transform());
  }
}

TEST(Scoreboard, SharesAndGrassNames) {
  MatchScene m;
  m.load();
  *m.gm->scoreBoard.find("Player") = 25;
  m.gm->maxScore = 200;
  // 25 of 200 tiles is 12.5 %.
  EXPECT_FLOAT_EQ(m.gm->getPercentageOfGrass("Player"), 12.5f);
  *m.gm->scoreBoard.find("Player") = 250;
  EXPECT_FLOAT_EQ(m.gm->getPercentageOfGrass("Player"), 125) << "unclamped";
  m.gm->maxScore = 0;
  EXPECT_EQ(m.gm->getPercentageOfGrass("Player"), 0) << "a field without tiles has no share, not NaN";
  EXPECT_EQ(m.gm->getGrassUniqueName(), "grass_1");
  EXPECT_EQ(m.gm->getGrassUniqueName(), "grass_2");
  EXPECT_EQ(m.gm->getGrassUniqueName(), "grass_3");
}

TEST(MatchFlow, UnknownEnvironmentLoadsTheFirstWithALogLine) {
  // The scene has a single environment, so 1 is just past the end, and -1 and 7 are out of range
  // as well.
  for (int env : {1, -1, 7}) {
    MatchScene m;
    m.frame();
    LogCapture log;
    m.gm->LoadGame(env);
    EXPECT_EQ(GameManagerProbe::levelId(*m.gm), 0) << env;
    EXPECT_TRUE(m.level->activeSelf());
    EXPECT_EQ(log.lines().size(), 1u) << env;
  }
}

TEST(Roster, SharedEffectsMoveToTheirFight) {
  MatchScene m(stillRivals());
  m.load();
  ParticleSystem* slam = m.gm->bodySlam.get();
  m.gm->PlayBodySlamParticle({2, 1, 3});
  EXPECT_TRUE(slam->isPlaying());
  // The effect sits 0.1 above the given point, hence 1.1 for a height of 1.
  EXPECT_TRUE(slam->transform()->position() == Vector3(2, 1.1f, 3));
  m.gm->PlayBodySlamParticle({7, 1, 7});
  EXPECT_TRUE(slam->transform()->position() == Vector3(2, 1.1f, 3))
      << "still playing: not moved or restarted";
  // Long enough for the effect to finish, after which it may move again.
  m.seconds(1);
  m.gm->PlayBodySlamParticle({7, 1, 7});
  EXPECT_TRUE(slam->transform()->position() == Vector3(7, 1.1f, 7));

  m.tap();
  m.gm->GenerateMinion("Player", m.playerT(), 0, kPlayerLayer, 0.06f);
  ParticleSystem* join = m.gm->addCrowdEffect.get();
  EXPECT_EQ(join->transform()->parent(), m.playerT());
  EXPECT_TRUE(join->transform()->localPosition() == Vector3(0, 1, 0));
  EXPECT_TRUE(join->transform()->localScale() == Vector3(3, 3, 3));
  EXPECT_TRUE(join->isPlaying());
  // Lets the effect run out first, so that it stays with the user because of the crowd's name and
  // not because it is busy.
  m.seconds(1);
  m.gm->GenerateMinion("Rex", m.rivals[0]->transform(), 0, kRivalLayer0, 0.1f);
  EXPECT_EQ(join->transform()->parent(), m.playerT()) << "rivals' crowds join without the effect";
}
