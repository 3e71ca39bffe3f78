// Leaders' contacts and damage, followers' following, markers and pickups, rivals' return.
#include <gtest/gtest.h>

#include <limits>

#include "support/matchScene.h"

using namespace matchtest;

namespace {

// Adds one follower to a crowd and returns it. The dead slot has to be looked up before
// GenerateMinion, which revives that slot if there is one and otherwise appends; afterwards the
// revived slot could no longer be told from the rest. An index of -1 means nothing was dead, so
// the new follower is the last of the roster.
minion* follower(MatchScene& m, const std::string& crowd, Transform* leader, int layer) {
  int free = GameManagerProbe::deadIndex(*m.gm);
  m.gm->GenerateMinion(crowd, leader, 0, layer, 0.1f);
  const auto& roster = GameManagerProbe::roster(*m.gm);
  return (free == -1 ? roster.back() : roster[free]).get();
}

Collider* colliderOf(Component* c) { return c->getComponent<Collider>(); }

}  // namespace

// The contacts are delivered by hand with no frame between them, so the second finds the damage
// guard closed: 3 followers become 2, not 1. isTakeDamage is true while a hit can land, and once a
// frame has passed a further hit takes the count from 2 to 1.
TEST(Fights, TwoHitsInOnePhysicsStepCostOneFollower) {
  MatchScene m(stillRivals());
  m.loadAndStart();
  follower(m, "Player", m.playerT(), kPlayerLayer);
  follower(m, "Player", m.playerT(), kPlayerLayer);
  follower(m, "Player", m.playerT(), kPlayerLayer);
  m.frame();
  ASSERT_EQ(m.gm->getMyMinionCount("Player"), 3);
  // Both rivals' contacts land in the same step.
  m.user->onTriggerEnter(*colliderOf(m.rivals[0]));
  m.user->onTriggerEnter(*colliderOf(m.rivals[1]));
  EXPECT_EQ(m.gm->getMyMinionCount("Player"), 2);
  EXPECT_FALSE(m.user->isTakeDamage);
  m.frame();
  EXPECT_TRUE(m.user->isTakeDamage) << "the delayed call opens the guard again";
  m.user->takeDamage(m.rivals[0]->transform());
  EXPECT_EQ(m.gm->getMyMinionCount("Player"), 1);
  EXPECT_TRUE(m.user->isAlive);
}

// The user starts each case with one follower and the rival with two, so a contact that hurts
// shows on both sides: 1 becomes 0 and 2 becomes 1. The user survives even then, because the
// follower takes the hit.
TEST(Fights, ContactRulesOfTheUsersAnimal) {
  struct Case {
    const char* name;
    int other;  // 0 own follower, 1 enemy follower, 2 rival leader, 3 leader on the user's own layer
    int userFollowersAfter;
    bool enemyHurt;
  };
  const Case cases[] = {
      {"own follower", 0, 1, false},
      {"enemy follower", 1, 0, true},
      {"rival leader", 2, 0, true},
      {"leader on the same layer", 3, 1, false},
  };
  for (const Case& c : cases) {
    MatchScene m(stillRivals());
    m.loadAndStart();
    minion* own = follower(m, "Player", m.playerT(), kPlayerLayer);
    AiScript* rival = m.rivals[0];
    minion* enemy = follower(m, rival->playerName, rival->transform(), kRivalLayer0);
    minion* rivalSecond = follower(m, rival->playerName, rival->transform(), kRivalLayer0);
    m.frame();
    // The same leader as in the case before, moved to the user's layer: only the layer differs, so
    // it alone decides that nobody is hurt.
    if (c.other == 3) rival->gameObject()->setLayer(kPlayerLayer);
    Component* other = c.other == 0   ? static_cast<Component*>(own)
                       : c.other == 1 ? enemy
                                      : static_cast<Component*>(rival);
    m.user->onTriggerEnter(*colliderOf(other));
    EXPECT_EQ(m.gm->getMyMinionCount("Player"), c.userFollowersAfter) << c.name;
    // Counts the survivors, since the rule under test is that one of the two falls, not which one.
    int enemyLeft = (enemy->isAlive ? 1 : 0) + (rivalSecond->isAlive ? 1 : 0);
    EXPECT_EQ(enemyLeft, c.enemyHurt ? 1 : 2) << c.name;
    EXPECT_TRUE(m.user->isAlive) << c.name;
  }
}

// The first hit is paid for by the only follower; the second finds none left, knocks the animal
// out and ends the match.
TEST(Fights, KnockOutOnlyWithoutFollowers) {
  MatchScene m(stillRivals());
  m.loadAndStart();
  minion* f = follower(m, "Player", m.playerT(), kPlayerLayer);
  m.frame();
  m.user->takeDamage(m.rivals[0]->transform());
  EXPECT_FALSE(f->isAlive);
  EXPECT_TRUE(m.user->isAlive);
  EXPECT_FLOAT_EQ(m.user->grazzingRadius, 0.02f) << "losing a follower takes 0.1 of reach";
  // Without this frame the guard would still be closed and the second hit would not count.
  m.frame();
  m.user->takeDamage(m.rivals[0]->transform());
  EXPECT_FALSE(m.user->isAlive);
  EXPECT_FALSE(colliderOf(m.user)->enabled());
  EXPECT_FALSE(m.gm->gameStarted);
  // Holding the pointer for several frames would set touching if the animal still listened to
  // input.
  m.hold();
  m.frame(5);
  EXPECT_FALSE(m.user->touching) << "a knocked-out animal takes no input";
}

// Damage to a follower shrinks its leader's reach by 0.1, and this must happen once per follower:
// two hits on the same one cost 0.1, not 0.2.
TEST(Fights, AFollowerAlreadyOutCostsItsLeaderNothingMore) {
  MatchScene m(stillRivals());
  m.loadAndStart();
  AiScript* r = m.rivals[0];
  minion* f = follower(m, r->playerName, r->transform(), kRivalLayer0);
  minion* g = follower(m, "Player", m.playerT(), kPlayerLayer);
  m.frame();
  const float reach = r->grazzingRadius;
  f->takeDamage();
  f->takeDamage();  // a second contact of the same step
  EXPECT_FLOAT_EQ(r->grazzingRadius, reach - 0.1f);
  g->MoveToCurrency(0);
  // Taken after MoveToCurrency, so whatever that call does to the reach is not mistaken for the
  // effect of the hit.
  const float userReach = m.user->grazzingRadius;
  g->takeDamage();  // hit on its way to the coin counter
  EXPECT_FLOAT_EQ(m.user->grazzingRadius, userReach);
}

// Runs the four-second countdown twice. With a level time of 30 the rival returns; with 3 the
// match is over before the countdown is, and the rival must stay out with its death image still
// showing. The checks fall at 1.1 s, 3.8 s (1.1 + 2.7) and 4.1 s, the last two on either side of
// the four seconds.
TEST(Fights, RivalKnockedOutComesBackFourSecondsLater) {
  for (bool endsDuringCountDown : {false, true}) {
    MatchOptions o;
    o.levelTime = {endsDuringCountDown ? 3 : 30};
    o.rivalSpeed = 0;
    MatchScene m(o);
    m.loadAndStart();
    AiScript* r = m.rivals[1];
    Transform* row = m.gm->scoreBoardUI->find(r->playerName);
    r->takeDamage(m.playerT());
    EXPECT_FALSE(r->isAlive);
    EXPECT_FALSE(colliderOf(r)->enabled());
    EXPECT_TRUE(row->find("Death-Image")->gameObject()->activeSelf());
    EXPECT_FALSE(row->find("Count-Text")->gameObject()->activeSelf());
    m.seconds(1.1f);
    EXPECT_FALSE(r->transform()->find("MyAnimal")->gameObject()->activeSelf());
    EXPECT_FALSE(r->transform()->find("HelthBarCanvas")->gameObject()->activeSelf());
    m.seconds(2.7f);
    EXPECT_FALSE(r->isAlive) << "still counting down at 3.8 s";
    m.seconds(0.3f);
    EXPECT_EQ(r->isAlive, !endsDuringCountDown);
    EXPECT_EQ(colliderOf(r)->enabled(), !endsDuringCountDown);
    EXPECT_EQ(r->transform()->find("MyAnimal")->gameObject()->activeSelf(), !endsDuringCountDown);
    EXPECT_EQ(row->find("Death-Image")->gameObject()->activeSelf(), endsDuringCountDown);
    if (!endsDuringCountDown) {
      // Back at a way point, from where its agent walks on.
      Vector3 p = r->transform()->position();
      float nearest = 1e9f;
      // Compares x and z only, so the height of the way point does not matter.
      for (Vector3 w : o.wayPoints) nearest = std::min(nearest, Vector2::distance({w.x, w.z}, {p.x, p.z}));
      EXPECT_LT(nearest, 1.0f);
    }
  }
}

// Both sides of the contact are delivered, one call for each leader. a has a follower to lose and
// b has none, so one touch shows both outcomes.
TEST(Fights, TwoRivalsTouchingBothLose) {
  MatchScene m(stillRivals());
  m.loadAndStart();
  AiScript* a = m.rivals[0];
  AiScript* b = m.rivals[1];
  minion* fa = follower(m, a->playerName, a->transform(), kRivalLayer0);
  m.frame();
  a->onTriggerEnter(*colliderOf(b));
  b->onTriggerEnter(*colliderOf(a));
  EXPECT_FALSE(fa->isAlive) << "a loses its follower";
  EXPECT_TRUE(a->isAlive);
  EXPECT_FALSE(b->isAlive) << "b had none and is knocked out";
  EXPECT_TRUE(m.user->isAlive) << "rivals' attacks hurt only the user";
}

// Inside the ring a follower copies its leader's heading; nearer or farther it heads for the
// leader. Distances of 1 and 3 already close in, so the ring lies between them. The leader faces
// +x and stands in +z from the follower, so the two behaviours move along different axes and dir
// tells them apart.
TEST(Followers, WalkAlongsideInTheRingAndCloseInOutsideIt) {
  struct Case {
    float distance;
    bool alongside;
  };
  const Case cases[] = {{0.5f, false}, {1.0f, false}, {2.0f, true}, {3.0f, false}, {5.0f, false}};
  for (const Case& c : cases) {
    MatchOptions o;
    o.rivals = 0;
    MatchScene m(o);
    m.loadAndStart();
    minion* f = follower(m, "Player", m.playerT(), kPlayerLayer);
    m.frame();
    // The leader faces +x; the follower stands behind it in z.
    m.playerT()->setRotation(Quaternion::euler(0, 90, 0));
    Vector3 at = m.playerT()->position() + Vector3{0, 0, -c.distance};
    f->transform()->setPosition(at);
    // Starts the smoothing from rest, so that the one frame below makes exactly one step of it.
    f->movementDirection = Vector3::zero();
    f->follow = true;
    // The position was set directly, so physics has to be told before the next step uses it.
    Physics::syncTransforms();
    m.frame();
    Vector3 moved = f->transform()->position() - at;
    ASSERT_GT(moved.magnitude(), 0) << c.distance;
    Vector3 dir = moved.normalized();
    if (c.alongside) {
      EXPECT_NEAR(dir.x, 1, 1e-4) << c.distance;
    } else {
      EXPECT_NEAR(dir.z, 1, 1e-4) << c.distance;
    }
    // The product is 0.02 units, the same for each distance: being farther away does not make a
    // follower faster.
    EXPECT_NEAR(moved.magnitude(), 0.02f * 5 * 10 * 0.02f, 1e-4) << "one smoothing step of the direction";
  }
}

// follow outlasts the release by 0.1 s. It still holds after a frame and 0.06 s, and is gone after
// a further 0.1 s, when at least 0.16 s have passed.
TEST(Followers, TheUsersCrowdStopsShortlyAfterTheRelease) {
  MatchScene m(stillRivals());
  m.loadAndStart();
  minion* f = follower(m, "Player", m.playerT(), kPlayerLayer);
  minion* g = follower(m, "Rex", m.rivals[0]->transform(), kRivalLayer0);
  m.frame();
  m.hold();
  m.frame();
  EXPECT_TRUE(f->follow && f->touching);
  m.release();
  m.frame();
  EXPECT_TRUE(f->follow);
  m.seconds(0.06f);
  EXPECT_TRUE(f->follow) << "within 0.1 s";
  m.seconds(0.1f);
  EXPECT_FALSE(f->follow);
  EXPECT_TRUE(g->follow) << "a rival's crowd follows whenever the match runs";
  // A press within the 0.1 s keeps it going.
  m.hold();
  m.frame();
  m.release();
  m.frame();
  m.hold();
  m.frame();
  // Twice the delay, so a stop left over from the earlier release would have shown by now.
  m.seconds(0.2f);
  EXPECT_TRUE(f->follow);
}

// Puts a follower of each crowd on the same marker at once. The marker must be used up by the
// first, or the sum would grow by 2.
TEST(Followers, EachShareMarkerCountsOnce) {
  MatchOptions o;
  o.markers = {{3.5f, 0.9f, 3.5f}};
  MatchScene m(o);
  m.loadAndStart();
  minion* mine = follower(m, "Player", m.playerT(), kPlayerLayer);
  minion* theirs = follower(m, "Rex", m.rivals[0]->transform(), kRivalLayer0);
  m.frame();
  // Off the cutter's list, so the only counts are the marker's.
  auto& cutters = m.field->cutters;
  std::erase_if(cutters,
                [&](const Ref<Transform>& t) { return t == mine->transform() || t == theirs->transform(); });
  // Summed over both crowds, because either follower may be the first to reach the marker.
  const int before = m.gm->scoreBoard.count("Player") + m.gm->scoreBoard.count("Rex");
  for (minion* f : {mine, theirs}) {
    f->transform()->setPosition({3.5f, 1.2f, 3.5f});
    f->leader = nullptr;  // stand still
  }
  Physics::syncTransforms();
  m.frame(3);
  EXPECT_EQ(m.gm->scoreBoard.count("Player") + m.gm->scoreBoard.count("Rex"), before + 1)
      << "two followers over one marker: one count, for the first to reach it";
  EXPECT_FALSE(m.scene->find("Level0/marker0")) << "the marker is gone";
}

// The user's own pickup hops before it flies, a follower's flies at once, and a rival or its
// follower just switches the diamond off without a coin for the user.
TEST(Pickups, DiamondsForTheUserCoinsAndRivalsRemoveThem) {
  MatchScene m(stillRivals());
  m.loadAndStart();
  DiamondScript* d = m.scene->findObjectOfType<DiamondScript>();
  // A Ref turns null when its object is destroyed, so it can still be tested after the flight,
  // when d must no longer be used.
  Ref<GameObject> diamond = d->gameObject();
  m.user->onTriggerEnter(*colliderOf(d));
  EXPECT_FALSE(colliderOf(d)->enabled());
  EXPECT_FALSE(d->isMovePoop) << "hops first";
  m.seconds(0.55f);
  EXPECT_TRUE(d->isMovePoop);
  EXPECT_EQ(m.gm->COINS(), 1);
  m.seconds(1);
  EXPECT_FALSE(diamond) << "flies to the counter and goes";

  GameObject* d2 = m.scene->instantiate(m.gm->diamondPrefabe);
  minion* theirs = follower(m, "Rex", m.rivals[0]->transform(), kRivalLayer0);
  theirs->onTriggerEnter(*d2->getComponent<Collider>());
  EXPECT_FALSE(d2->activeSelf());
  GameObject* d3 = m.scene->instantiate(m.gm->diamondPrefabe);
  m.rivals[0]->onTriggerEnter(*d3->getComponent<Collider>());
  EXPECT_FALSE(d3->activeSelf());
  GameObject* d4 = m.scene->instantiate(m.gm->diamondPrefabe);
  // A diamond made from the prefab needs its target set here; without one it would stay where it
  // is.
  d4->getComponent<DiamondScript>()->diamondTarget = m.gm->diamondTarget;
  minion* mine = follower(m, "Player", m.playerT(), kPlayerLayer);
  mine->onTriggerEnter(*d4->getComponent<Collider>());
  EXPECT_TRUE(d4->getComponent<DiamondScript>()->isMovePoop) << "no hop for a follower";
  // One coin from the user's diamond and one from the follower's; the two that rivals took add
  // nothing.
  EXPECT_EQ(m.gm->COINS(), 2);
  EXPECT_EQ(m.gm->COINS(), m.store.getInt("_coins"));
}

// The count saturates instead of overflowing: from one below the largest int the first coin
// reaches it and the second changes nothing. A stored -3 reads as 0, so the coins make it 1 and 2,
// not -2 and -1.
TEST(Pickups, CoinsStopAtTheLargestIntAndANegativeStoredCountReadsAsZero) {
  constexpr int top = std::numeric_limits<int>::max();
  struct Case {
    int stored, read, afterUser, afterFollower;
  };
  const Case cases[] = {{top, top, top, top}, {top - 1, top - 1, top, top}, {-3, 0, 1, 2}, {5, 5, 6, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    MatchScene m(stillRivals());
    // Stored before the scene loads, so the match starts with this count.
    m.store.setInt("_coins", c.stored);
    m.loadAndStart();
    EXPECT_EQ(m.gm->COINS(), c.read);
    DiamondScript* d = m.scene->findObjectOfType<DiamondScript>();
    m.user->onTriggerEnter(*colliderOf(d));
    // The user's coin is counted only after the hop; the follower's below is checked without any
    // wait.
    m.seconds(0.55f);
    EXPECT_EQ(m.gm->COINS(), c.afterUser);
    GameObject* d2 = m.scene->instantiate(m.gm->diamondPrefabe);
    d2->getComponent<DiamondScript>()->diamondTarget = m.gm->diamondTarget;
    follower(m, "Player", m.playerT(), kPlayerLayer)->onTriggerEnter(*d2->getComponent<Collider>());
    EXPECT_EQ(m.gm->COINS(), c.afterFollower);
    EXPECT_EQ(m.store.getInt("_coins"), c.afterFollower);
  }
}

TEST(Pickups, DiamondFlightAndTheDeathEffectsLife) {
  MatchScene m(stillRivals());
  m.frame();
  GameObject* d = m.scene->instantiate(m.gm->diamondPrefabe);
  auto* s = d->getComponent<DiamondScript>();
  // Set by hand to skip the hop and test the flight alone.
  s->isMovePoop = true;
  m.frame(10);
  EXPECT_TRUE(d->transform()->position() == Vector3(0, 1.4f, 0)) << "no target: it stays";
  s->diamondTarget = m.coinCounter->transform();
  Ref<GameObject> keep = d;
  // 100 units a second, gone within 0.1 of the counter.
  const float far = Vector3::distance(d->transform()->position(), m.coinCounter->transform()->position());
  // Keeps the next check meaningful: after 0.8 of the flight more than 0.8 units remain, well
  // outside the 0.1 at which the diamond goes.
  ASSERT_GT(far, 4);
  m.seconds(0.8f * far / 100);
  EXPECT_TRUE(keep);
  // The rest of the way plus 0.06 s of slack; for a distance of 10 that is 0.02 + 0.06 = 0.08 s.
  m.seconds(0.2f * far / 100 + 0.06f);
  EXPECT_FALSE(keep);
  m.gm->DieEffect({2, 0, 3});
  DestroyDeathEffect* fx = m.scene->findObjectOfType<DestroyDeathEffect>();
  ASSERT_TRUE(fx);
  // The effect appears 1.5 above the point given to DieEffect.
  EXPECT_TRUE(fx->transform()->position() == Vector3(2, 1.5f, 3));
  Ref<GameObject> fxObj = fx->gameObject();
  // Checked at 4.9 s and again at 5.1 s, which brackets a life of about five seconds.
  m.seconds(4.9f);
  EXPECT_TRUE(fxObj);
  m.seconds(0.2f);
  EXPECT_FALSE(fxObj);
}
