// The crowd follower: walks onto its slot at a fixed height, counts markers, clears border
// cubes, and dies with a delay.
#include "animals/CrowdPlayer.h"

#include <gtest/gtest.h>

#include "support/matchScene.h"

using namespace matchtest;

namespace {

constexpr int kBorderLayer = 22;

// A running match with one slot under a turned parent, plus helpers that add followers and blocks.
struct CrowdScene {
  MatchScene m;
  Transform* slots = nullptr;
  Transform* slot = nullptr;

  explicit CrowdScene(MatchOptions o) : m(std::move(o)) {
    // The field is a layer mask, while setLayer() in block() takes the plain number, hence the
    // shift.
    m.gm->borderCubesLayer = 1 << kBorderLayer;
    m.load();
    m.tap();
    slots = m.scene->createObject("Slots")->transform();
    // A yaw of 90 degrees turns forward from +z to +x, so a follower that copies it faces
    // Vector3::right().
    slots->setRotation(Quaternion::euler(0, 90, 0));
    slot = m.scene->createObject("Slot", slots)->transform();
  }
  CrowdPlayer* follower(const std::string& crowd, Vector3 at) {
    GameObject* go = m.scene->createObject("Crowd");
    go->transform()->setPosition(at);
    addBody(*go, 0.3f, kPlayerLayer);
    auto* c = go->addComponent<CrowdPlayer>();
    c->grazzingRadius = 0.4f;
    c->SetTarget(slot, m.playerT(), crowd, nullptr);
    return c;
  }
  GameObject* block(const char* name, Vector3 at, int layer) {
    GameObject* b = m.scene->createObject(name);
    b->transform()->setPosition(at);
    b->setLayer(layer);
    b->addComponent<BoxCollider>()->setSize({0.5f, 0.1f, 0.5f});
    return b;
  }
};

// Still rivals and no diamond, so the match itself disturbs the followers less.
MatchOptions quiet() {
  MatchOptions o = stillRivals();
  o.diamondOnField = false;
  return o;
}

}  // namespace

TEST(CrowdFollower, WalksOntoItsSlotAtAFixedHeightFacingTheSlotsWay) {
  CrowdScene c(quiet());
  c.slot->setPosition({6, 3, 2});
  CrowdPlayer* f = c.follower("Rex", {2, 5, 2});
  EXPECT_FLOAT_EQ(f->distCheck, 0.0005f) << "rival crowds report walking at half the threshold";
  CrowdPlayer* mine = c.follower("Player", {2, 5, 2});
  EXPECT_FLOAT_EQ(mine->distCheck, 0.001f);
  c.m.seconds(2);
  Vector3 p = f->transform()->position();
  EXPECT_NEAR(p.x, 6, 0.01f);
  EXPECT_FLOAT_EQ(p.y, CrowdPlayer::height) << "whatever the slot's height";
  EXPECT_GT(Vector3::dot(f->transform()->forward(), Vector3::right()), 0.99f)
      << "faces along the slots' parent";
  EXPECT_FALSE(f->isWalking) << "arrived";
}

TEST(CrowdFollower, CountsMarkersAndClearsBorderCubesUntilItDies) {
  CrowdScene c(quiet());
  c.slot->setPosition({2, 1, 2});
  // The marker lies under the slot and the cube 0.2 to its side, both within the follower's radius
  // of 0.4.
  GameObject* marker = c.block("marker", {2, 0.9f, 2}, kMarkerLayer);
  GameObject* cube = c.block("cube", {2.2f, 0.9f, 2}, kBorderLayer);
  // Taken as a baseline, since the crowd may already have a score.
  const int before = c.m.gm->scoreBoard.count("Rex");
  CrowdPlayer* f = c.follower("Rex", {2, 1.25f, 2});
  c.m.frame(3);
  EXPECT_EQ(c.m.gm->scoreBoard.count("Rex"), before + 1);
  EXPECT_FALSE(marker->activeSelf());
  EXPECT_FALSE(cube->activeSelf());

  GameObject* late = c.block("late", {2, 0.9f, 2}, kMarkerLayer);
  // The Ref turns false once the object is destroyed, whereas f must not be used after that.
  Ref<GameObject> obj = f->gameObject();
  f->Die();
  EXPECT_FALSE(f->getComponent<Collider>()->enabled());
  EXPECT_TRUE(f->getComponent<Rigidbody>()->isKinematic());
  c.m.frame(3);
  EXPECT_TRUE(late->activeSelf()) << "a dead follower counts nothing";
  // Three frames and 1.9 s still fall short of the 2 s delay; the 0.2 s that follows carries it
  // past.
  c.m.seconds(1.9f);
  EXPECT_TRUE(obj);
  c.m.seconds(0.2f);
  EXPECT_FALSE(obj) << "gone 2 s after it died, leaving a death effect";
  EXPECT_TRUE(c.m.scene->findObjectOfType<DestroyDeathEffect>());
}
