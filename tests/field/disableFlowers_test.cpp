// The flower trail: waits for the field, mows its path claiming for no crowd, hides flowers and
// diamonds, and takes its path away at the end.
#include "field/DisableFlowers.h"

#include <gtest/gtest.h>

#include "fieldScene.h"
#include "platform/services/splineFollower.h"

using namespace fieldtest;

namespace {

// 16 x 9 chunks; the trail runs along z = 4.5 from x = 2 to x = 14, so its holes (radius 2)
// reach rows 2 to 6 and leave rows 0, 1, 7 and 8 alone.
const char* kLevel =
    "xxxxxxxxxxxxxxxx\nxxxxxxxxxxxxxxxx\nxxxxxxxxxxxxxxxx\nxxxxxxxxxxxxxxxx\nxxxxxxxxxxxxxxxx\n"
    "xxxxxxxxxxxxxxxx\nxxxxxxxxxxxxxxxx\nxxxxxxxxxxxxxxxx\nxxxxxxxxxxxxxxxx";

struct Trail {
  GameObject* path;
  GameObject* trail;
  SplineFollower* follower;
};

Trail layTrail(FieldScene& f, float speed) {
  Trail t;
  t.path = f.scene->createObject("path", f.field->transform());
  t.trail = f.scene->createObject("trail", t.path->transform());
  t.follower = t.trail->addComponent<SplineFollower>();
  t.follower->setPoints({{2, 1, 4.5f}, {8, 1, 4.5f}, {14, 1, 4.5f}});
  t.follower->speed = speed;
  t.trail->addComponent<Rigidbody>()->setIsKinematic(true);
  auto* body = t.trail->addComponent<SphereCollider>();
  body->setRadius(0.5f);
  body->setIsTrigger(true);
  t.trail->addComponent<DisableFlowers>();
  return t;
}

GameObject* pickup(FieldScene& f, const std::string& tag, float x) {
  GameObject* go = f.scene->createObject(tag + " pickup");
  go->tag = tag;
  go->transform()->setPosition({x, 1, 4.5f});
  auto* c = go->addComponent<SphereCollider>();
  c->setRadius(0.3f);
  c->setIsTrigger(true);
  return go;
}

int claimedCount(const FieldScene& f) {
  int n = 0;
  for (soilChunk* c : f.chunks()) n += c->claimed;
  return n;
}

}  // namespace

TEST(FlowerTrail, WaitsUntilTheFieldIsLaidOut) {
  FieldScene f({.level = kLevel});
  f.field->levelGenerated = false;  // as while the level object has not been laid out yet
  Trail t = layTrail(f, 4);
  const double area = f.grassArea();
  f.frame(30);
  EXPECT_FALSE(t.follower->follow);
  EXPECT_EQ(t.trail->transform()->position(), Vector3(2, 1, 4.5f)) << "at its start, not moving";
  EXPECT_EQ(f.grassArea(), area);
  EXPECT_EQ(claimedCount(f), 0);

  f.field->levelGenerated = true;
  f.frame(1);
  EXPECT_TRUE(t.follower->follow);
  EXPECT_LT(f.grassArea(), area - 10) << "a hole of radius 2";
}

TEST(FlowerTrail, ClaimsForNoCrowdAndGrazersCannotClaimAfterIt) {
  FieldScene f({.level = kLevel});
  Trail t = layTrail(f, 6);
  f.gm->scoreBoard.add("Player", 0);
  f.frame(20);
  const int claimed = claimedCount(f);
  EXPECT_GT(claimed, 8);
  EXPECT_EQ(f.claims("Player"), 0);
  for (auto& [name, count] : f.gm->scoreBoard) EXPECT_EQ(count, 0) << name;

  // A grazer on the trail's first holes claims nothing; one in an untouched row does.
  f.grazer<player>("Player", 2.5f, 4.5f, 0.4f);
  f.frame(1);
  EXPECT_EQ(f.claims("Player"), 0);
  f.grazer<player>("Player", 2.5f, 0.5f, 0.4f);
  f.frame(1);
  EXPECT_EQ(f.claims("Player"), 1);
  (void)t;
}

TEST(FlowerTrail, HidesFlowersAndDiamondsOnlyAndTakesItsPathAwayAtTheEnd) {
  FieldScene f({.level = kLevel});
  const int before = f.field->transform()->childCount();
  Trail t = layTrail(f, 8);
  GameObject* flowers = pickup(f, "flowers", 5);
  GameObject* diamond = pickup(f, "diamond", 8);
  GameObject* rock = pickup(f, "Untagged", 11);
  EXPECT_EQ(f.field->transform()->childCount(), before + 1) << "the path counts among the cutter's children";
  Ref<GameObject> path = t.path, trail = t.trail;

  f.frame(60);  // 12 units at 8 per second: 1.5 s
  ASSERT_TRUE(path) << "still on its way";
  EXPECT_FALSE(flowers->activeSelf());
  EXPECT_FALSE(diamond->activeSelf());
  EXPECT_TRUE(rock->activeSelf());

  f.frame(60);
  EXPECT_FALSE(path);
  EXPECT_FALSE(trail);
  EXPECT_EQ(f.field->transform()->find("path"), nullptr) << "no longer among the cutter's children";
}
