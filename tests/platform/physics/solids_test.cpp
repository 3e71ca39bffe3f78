// Solid contacts: who pushes whom, how far, and what is left alone.
#include "physicsFixture.h"

using namespace platform;
using namespace test;

namespace {

// The expected positions below assume one step per frame: 60 frames are 60 steps, or 1.2 seconds.
constexpr float kStep = 0.02f;  // one frame of this length runs exactly one fixed step

enum class Kind { Sphere, Capsule, Box };
enum class Motion { Static, Kinematic, Dynamic };

// The defaults describe a solid dynamic body of mass 1 on layer 0, without gravity, so a case
// names just what differs. The cases fill the fields by position, so a new field belongs at the
// end or the longer initializers would shift.
struct Part {
  Kind kind;
  Vector3 at;
  Motion motion = Motion::Dynamic;
  int layer = 0;
  bool trigger = false;
  float mass = 1;
  bool gravity = false;
  Quaternion rotation = Quaternion::identity();
};

// Each unturned shape reaches 0.5 from its centre sideways, so two parts standing side by side
// just touch when their centres are 1 apart; most expected positions rest on that. A static part
// gets no Rigidbody.
GameObject* build(Scene& s, const std::string& name, const Part& p, Journal* journal) {
  Collider* c = nullptr;
  switch (p.kind) {
    case Kind::Sphere:
      c = addSphere(s, name, p.at, 0.5f, p.layer);
      break;
    case Kind::Capsule:
      c = addCapsule(s, name, p.at, 0.5f, 2);
      break;
    case Kind::Box:
      c = addBox(s, name, p.at, Vector3::one(), p.rotation);
      break;
  }
  GameObject* go = c->gameObject();
  // The capsule and box helpers are called without a layer, so it is set here for every kind;
  // otherwise the layer in Part would count for spheres alone.
  go->setLayer(p.layer);
  c->setIsTrigger(p.trigger);
  if (p.motion != Motion::Static) {
    auto* b = go->addComponent<Rigidbody>();
    b->setIsKinematic(p.motion == Motion::Kinematic);
    b->setUseGravity(p.gravity);
    b->setMass(p.mass);
  }
  // Both parts write to one journal, so a contact shows up whichever side records it.
  go->addComponent<TriggerLog>(journal, name);
  return go;
}

}  // namespace

TEST(Solids, ContactCases) {
  struct Case {
    const char* name;
    Part a, b;
    // What a does before the steps: a velocity, or a target for movePosition on the first step.
    Vector3 velocity;
    // A case that sets this must give a a body, because the target goes to ra without the null
    // check that the velocity gets.
    bool moveTo;
    Vector3 target;
    int steps;
    Vector3 wantA, wantB;  // where they end, within tol
    float tol;
    bool reported;  // a trigger contact between them
  };
  // In the first case the centres are 0.6 apart and should be 1 apart, so the overlap of 0.4 is
  // split into 0.2 each, giving -0.2 and 0.8. With masses 3 and 1 the same 0.4 splits into 0.1 and
  // 0.3. A partner that is static or kinematic leaves the whole push to the dynamic body. The box
  // turned by 45 degrees reaches 0.70711 towards the sphere instead of 0.5. Cases that must not
  // push at all use a tolerance of 1e-6.
  const Case cases[] = {
      {"two dynamic spheres part, sharing the push",
       {Kind::Sphere, {0, 0, 0}},
       {Kind::Sphere, {0.6f, 0, 0}},
       {},
       false,
       {},
       1,
       {-0.2f, 0, 0},
       {0.8f, 0, 0},
       1e-3f,
       false},
      {"the lighter body takes the larger share",
       {Kind::Sphere, {0, 0, 0}, Motion::Dynamic, 0, false, 3},
       {Kind::Sphere, {0.6f, 0, 0}},
       {},
       false,
       {},
       1,
       {-0.1f, 0, 0},
       {0.9f, 0, 0},
       1e-3f,
       false},
      {"a dynamic sphere walking into a static box stops at its face",
       {Kind::Sphere, {-2, 0, 0}},
       {Kind::Box, {1, 0, 0}, Motion::Static},
       {5, 0, 0},
       false,
       {},
       60,
       {0, 0, 0},
       {1, 0, 0},
       1e-3f,
       false},
      {"a capsule moved into a static box ends the same step outside it",
       {Kind::Capsule, {-2, 0, 0}},
       {Kind::Box, {1, 0, 0}, Motion::Static},
       {},
       true,
       {0.8f, 0.3f, 0},
       1,
       {0, 0.3f, 0},
       {1, 0, 0},
       1e-3f,
       false},
      {"a sphere against a turned box leaves along the face's normal",
       {Kind::Sphere, {0, 0, 0}},
       {Kind::Box, {1, 0, 0}, Motion::Static, 0, false, 1, false, Quaternion::euler(0, 45, 0)},
       {},
       false,
       {},
       1,
       {1 - 0.70711f - 0.5f, 0, 0},
       {1, 0, 0},
       1e-3f,
       false},
      {"a kinematic body pushes a dynamic one and is not pushed",
       {Kind::Sphere, {-3, 0, 0}, Motion::Kinematic},
       {Kind::Sphere, {0.5f, 0, 0}},
       {},
       true,
       {0, 0, 0},
       1,
       {0, 0, 0},
       {1, 0, 0},
       1e-3f,
       false},
      {"layers that do not collide pass through",
       {Kind::Sphere, {0, 0, 0}, Motion::Dynamic, 9},
       {Kind::Sphere, {0.3f, 0, 0}, Motion::Dynamic, 10},
       {},
       false,
       {},
       3,
       {0, 0, 0},
       {0.3f, 0, 0},
       1e-6f,
       false},
      {"a trigger still reports and never pushes",
       {Kind::Sphere, {0, 0, 0}, Motion::Dynamic, 0, true},
       {Kind::Box, {0.5f, 0, 0}, Motion::Static},
       {},
       false,
       {},
       3,
       {0, 0, 0},
       {0.5f, 0, 0},
       1e-6f,
       true},
      {"a box falls onto a static box and rests on it",
       {Kind::Box, {0.2f, 2, 0}, Motion::Dynamic, 0, false, 1, true},
       {Kind::Box, {0, 0, 0}, Motion::Static},
       {},
       false,
       {},
       120,
       {0.2f, 1, 0},
       {0, 0, 0},
       0.02f,
       false},
      {"two capsules crossing part sideways",
       {Kind::Capsule, {0, 0, 0}},
       {Kind::Capsule, {0, 0, 0.8f}},
       {},
       false,
       {},
       1,
       {0, 0, -0.1f},
       {0, 0, 0.9f},
       1e-3f,
       false},
      {"a box pushed by a sphere slides along x",
       {Kind::Sphere, {-3, 0, 0}, Motion::Kinematic},
       {Kind::Box, {0.6f, 0, 0}},
       {},
       true,
       {0, 0, 0},
       1,
       {0, 0, 0},
       {1, 0, 0},
       1e-3f,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The journal is declared outside the inner block because the parts hold a pointer to it: the
    // scene goes first, and the journal is still there if a log is written while it is torn down.
    Journal journal;
    {
      Scene s;
      Runtime loop(s);
      // Set for every case, but it matters just to the one that puts its parts on layers 9 and 10.
      s.system<PhysicsWorld>().ignoreLayerCollision(9, 10);
      GameObject* a = build(s, "a", c.a, &journal);
      GameObject* b = build(s, "b", c.b, &journal);
      auto* ra = a->getComponent<Rigidbody>();
      if (ra) ra->setVelocity(c.velocity);
      if (c.moveTo) ra->movePosition(c.target);
      loop.runFrames(c.steps, kStep);
      EXPECT_LT((a->transform()->position() - c.wantA).magnitude(), c.tol) << a->transform()->position();
      EXPECT_LT((b->transform()->position() - c.wantB).magnitude(), c.tol) << b->transform()->position();
      EXPECT_EQ(!journal.empty(), c.reported);
      // This holds for a case whose velocity runs into a wall along x. A new case that keeps
      // moving freely, or slides along x, would fail here.
      if (ra && c.velocity.sqrMagnitude() > 0)
        EXPECT_NEAR(ra->velocity().x, 0, 1e-4f) << "the velocity into the wall is dropped";
    }
  }
}

// All twelve spheres start at the same point, so their positions give no direction to part in. The
// solver has to pick one itself, the same on each run and without lifting spheres off the plane.
TEST(Solids, AStackOfEqualSpheresSpreadsOutTheSameWayEveryRun) {
  auto run = [] {
    Scene s;
    Runtime loop(s);
    std::vector<Transform*> ts;
    for (int i = 0; i < 12; ++i) {
      SphereCollider* c = addSphere(s, "s" + std::to_string(i), {0, 0, 0}, 0.4f);
      c->gameObject()->addComponent<Rigidbody>()->setUseGravity(false);
      ts.push_back(c->transform());
    }
    loop.runFrames(60, kStep);
    std::vector<Vector3> at;
    float closest = 1e9f;
    for (std::size_t i = 0; i < ts.size(); ++i) {
      at.push_back(ts[i]->position());
      EXPECT_NEAR(at.back().y, 0, 1e-5f) << "spread on the ground plane";
      for (std::size_t j = 0; j < i; ++j) closest = std::min(closest, (at[i] - at[j]).magnitude());
    }
    // Two spheres of radius 0.4 touch at 0.8. The 5 percent of slack accepts any closest pair more
    // than 0.76 apart after the 60 steps.
    EXPECT_GT(closest, 0.8f * 0.95f) << "no pair still sunk into each other";
    return at;
  };
  std::vector<Vector3> first = run(), second = run();
  // The comparison is exact on purpose: a solve that depended on addresses or on unordered
  // iteration could differ slightly between two scenes in one process.
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].x, second[i].x);
}

TEST(Solids, MeshCollidersAndDisabledCollidersNeverPush) {
  Scene s;
  Runtime loop(s);
  addMesh(s, "floor", quadMesh(-5, -5, 5, 5, 0));
  SphereCollider* off = addSphere(s, "off", {0.3f, 0, 0}, 0.5f);
  off->setEnabled(false);
  SphereCollider* ball = addSphere(s, "ball", {0, 0, 0}, 0.5f);
  ball->gameObject()->addComponent<Rigidbody>()->setUseGravity(false);
  loop.runFrames(3, kStep);
  // Exact equality, since even a tiny correction would mean that the mesh or the disabled sphere
  // took part.
  EXPECT_EQ(ball->transform()->position(), Vector3(0, 0, 0));
  // The centres are 0.3 apart and need to be 1 apart. The other sphere has no body, so the ball
  // takes the whole 0.7 and ends at -0.7.
  off->setEnabled(true);
  loop.runFrames(1, kStep);
  EXPECT_NEAR(ball->transform()->position().x, -0.7f, 1e-3f) << "a static sphere enabled again pushes";
}

TEST(Solids, QueriesFindAPushedBodyWhereThePushLeftIt) {
  Scene s;
  Runtime loop(s);
  addBox(s, "wall", {1, 0, 0}, Vector3::one());
  // The ball has layer 3 to itself, so the masks below leave out the wall, which would otherwise
  // answer too.
  SphereCollider* ball = addSphere(s, "ball", {-3, 0, 0}, 0.5f, 3);
  auto* body = ball->gameObject()->addComponent<Rigidbody>();
  body->setUseGravity(false);
  body->movePosition({0.9f, 0, 0});  // into the wall: pushed back out of its near face
  loop.runFrames(1, kStep);
  EXPECT_NEAR(ball->transform()->position().x, 0, 1e-3f);
  // No sync is asked for between the step and the queries, so the step itself must leave the query
  // data at the corrected position, neither at the start nor at the target of 0.9.
  EXPECT_EQ(Physics::overlapSphere({0, 0, 0}, 0.1f, 1 << 3).size(), 1u) << "where it stands";
  EXPECT_TRUE(Physics::overlapSphere({-3, 0, 0}, 0.1f, 1 << 3).empty()) << "not where it started";
  RaycastHit hit;
  EXPECT_TRUE(Physics::raycast({0, 5, 0}, Vector3::down(), hit, 10, 1 << 3)) << "rays see it too";
}
