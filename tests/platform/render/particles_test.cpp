/*
 * Steps particle systems through a Scene and a Runtime and checks how many particles are out,
 * where they are and how they are batched for drawing. The fixture resets the clock and seeds the
 * shared random state before each test, so a result follows from the settings and the frames run.
 * A test sets a system's fields, calls play(), advances the loop and reads the particles back. The
 * batching test instead puts a second, drawing Runtime on the same scene and reads the renderer's
 * counts.
 */
#include <gtest/gtest.h>

#include "platform/core/random.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"

using namespace platform;

namespace {

struct Particles : ::testing::Test {
  void SetUp() override {
    Time::reset();
    Random::initState(7);
  }
  ParticleSystem* make(const char* name, Transform* parent = nullptr) {
    GameObject* go = scene.createObject(name, parent);
    auto* ps = go->addComponent<ParticleSystem>();
    return ps;
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) loop.frame(0.05f);
  }
  Scene scene;
  // Keeps using the scene it is given, so scene must be declared first: members are built in this
  // order and destroyed in reverse.
  Runtime loop{scene};
};

}  // namespace

// Counts over time for a rate, bursts, lifetimes and the emission switch (20 frames a second).
TEST_F(Particles, RatesAndBurstsEmitTheRightCounts) {
  struct Case {
    const char* what;
    float rate;
    std::vector<ParticleBurst> bursts;
    bool looping;
    float duration, lifetime;
    int frames, expected;
  } cases[] = {
      {"rate 10 for one second", 10, {}, true, 1, 5, 20, 10},
      {"rate 10, particles live just under 0.5 s", 10, {}, true, 1, 0.48f, 40, 5},
      {"burst at the start", 0, {{0, 30}}, false, 1, 5, 20, 30},
      {"bursts at 0 and 0.5, looping over 1 s", 0, {{0, 5}, {0.5f, 7}}, true, 1, 100, 50, 5 + 7 + 5 + 7 + 5},
      {"non-looping stops emitting after its duration", 20, {}, false, 0.5f, 100, 40, 10},
      {"rate and burst together", 4, {{0.25f, 3}}, true, 1, 100, 20, 4 + 3},
  };
  // A looping system repeats its bursts each duration: 50 frames are 2.5 s, so bursts at 0, 0.5,
  // 1, 1.5 and 2 give 5+7+5+7+5 = 29. At rate 10 a particle comes every 0.1 s and lives 0.48 s, so
  // 5 are out at once however long the run is.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleSystem* ps = make(c.what);
    ps->rateOverTime = c.rate;
    ps->bursts = c.bursts;
    ps->looping = c.looping;
    ps->duration = c.duration;
    ps->startLifetime = c.lifetime;
    ps->play();
    run(c.frames);
    EXPECT_EQ(ps->particleCount(), c.expected);
    scene.destroy(ps->gameObject());
    run(1);
  }
}

TEST_F(Particles, EmissionSwitchStopAndChildren) {
  ParticleSystem* parent = make("parent");
  ParticleSystem* child = make("child", parent->transform());
  for (ParticleSystem* p : {parent, child}) {
    p->playOnAwake = false;
    p->rateOverTime = 20;
    p->startLifetime = 10;
  }
  parent->stop();
  parent->clear();
  EXPECT_FALSE(child->isPlaying());
  parent->play();
  EXPECT_TRUE(child->isPlaying()) << "children play with their parent";
  // Ten frames are 0.5 s, which at 20 a second gives 10 particles; the lifetime of 10 s keeps any
  // from expiring during the test.
  run(10);
  EXPECT_EQ(parent->particleCount(), 10);
  EXPECT_EQ(child->particleCount(), 10);
  parent->emissionEnabled = false;
  run(10);
  EXPECT_EQ(parent->particleCount(), 10) << "no new particles while emission is off";
  EXPECT_TRUE(parent->isPlaying());
  parent->emissionEnabled = true;
  parent->stop();
  EXPECT_FALSE(child->isPlaying());
  // The child's own emission switch stayed on while the parent's was off, so the child went from
  // 10 to 20 before this stop. These frames must add nothing to it.
  run(10);
  EXPECT_EQ(child->particleCount(), 20) << "stopping keeps what is out";
  parent->stop(true, true);
  EXPECT_EQ(parent->particleCount(), 0);
  EXPECT_EQ(child->particleCount(), 0);
  // Play starts the cycle over: a burst at 0 comes again.
  parent->bursts = {{0, 4}};
  parent->rateOverTime = 0;
  parent->play(false);
  run(1);
  // Playing again without a stop restarts the cycle and keeps the first four particles, hence 4 +
  // 4 = 8.
  parent->play(false);
  run(1);
  EXPECT_EQ(parent->particleCount(), 8);
}

// Same seed, same particles; gravity pulls down; world-space particles stay behind a moving
// emitter, local ones move with it.
TEST_F(Particles, SeededMotionShapesAndSpaces) {
  auto positions = [&](std::uint32_t seed, ParticleShape shape) {
    // Seeding right before the system is made leaves the result to the seed and shape alone,
    // whatever random numbers earlier calls used up.
    Random::initState(seed);
    ParticleSystem* ps = make("p");
    ps->shape = shape;
    ps->rateOverTime = 0;
    ps->bursts = {{0, 50}};
    ps->startSpeed = {1, 3};
    ps->startLifetime = 10;
    ps->play();
    run(4);
    std::vector<Vector3> out;
    for (const auto& p : ps->particles()) out.push_back(p.position);
    scene.destroy(ps->gameObject());
    run(1);
    return out;
  };
  for (ParticleShape shape : {ParticleShape::Cone, ParticleShape::Sphere, ParticleShape::Circle}) {
    auto a = positions(11, shape), b = positions(11, shape), c = positions(12, shape);
    ASSERT_EQ(a.size(), 50u);
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(a[i] == b[i]);
    EXPECT_FALSE(a[0] == c[0]);
    for (const Vector3& p : a) {
      if (shape == ParticleShape::Cone) {
        EXPECT_GT(p.z, 0) << "a cone opens along +z";
      }
      if (shape == ParticleShape::Circle) {
        EXPECT_NEAR(p.z, 0, 1e-5f) << "a circle stays in its plane";
      }
    }
  }
  ParticleSystem* fall = make("fall");
  fall->rateOverTime = 0;
  fall->bursts = {{0, 1}};
  fall->startSpeed = 0;
  // With no radius and no start speed the particle begins at the emitter's origin, so gravity
  // alone decides its height.
  fall->radius = 0;
  fall->shape = ParticleShape::Sphere;
  fall->gravityModifier = 1;
  fall->looping = false;
  fall->startLifetime = 10;
  fall->play();
  run(20);  // one second: about half of 9.81 down
  ASSERT_EQ(fall->particleCount(), 1);
  // The exact fall is 4.9, but 20 steps of 0.05 s give about 5.15 or 4.66, depending on whether
  // speed or position is advanced first. The band from -5.5 to -4.5 holds both.
  EXPECT_LT(fall->particles()[0].position.y, -4.5f);
  EXPECT_GT(fall->particles()[0].position.y, -5.5f);

  ParticleSystem* world = make("world");
  ParticleSystem* local = make("local");
  for (ParticleSystem* p : {world, local}) {
    p->rateOverTime = 0;
    p->bursts = {{0, 1}};
    p->startSpeed = 0;
    p->radius = 0;
    p->startLifetime = 10;
    p->play();
  }
  world->simulationSpace = SimulationSpace::World;
  run(1);
  // The emitters move after the particles were born at x = 0. Local positions are relative to the
  // emitter, so they go through transformPoint below before they can be compared in world space.
  world->transform()->setPosition({5, 0, 0});
  local->transform()->setPosition({5, 0, 0});
  run(1);
  EXPECT_NEAR(world->particles()[0].position.x, 0, 1e-5f);
  EXPECT_NEAR(local->transform()->transformPoint(local->particles()[0].position).x, 5, 1e-5f);
}

// Systems sharing a material draw as one batch, drawn by the camera.
TEST_F(Particles, SystemsSharingAMaterialDrawInOneCall) {
  GameObject* camObj = scene.createObject("cam");
  camObj->tag = "MainCamera";
  camObj->addComponent<Camera>();
  camObj->transform()->setPosition({0, 0, -10});
  for (int i = 0; i < 5; ++i) {
    ParticleSystem* p = make("p");
    p->rateOverTime = 100;
    p->startLifetime = 5;
  }
  // A copy with the same values is still a different material object, so q cannot join the batch
  // of the other five systems.
  auto other = std::make_shared<Material>(*scene.system<ParticleWorld>().defaultMaterial());
  ParticleSystem* q = make("q");
  q->material = other;
  q->rateOverTime = 100;
  q->startLifetime = 5;
  Runtime drawn(scene, /*headless=*/false);
  drawn.frame(0.1f);
  drawn.frame(0.1f);
  Renderer& r = scene.system<Renderer>();
  EXPECT_EQ(r.stats().drawCalls, 2);
  // Two frames of 0.1 s at 100 a second give 20 particles in each of 6 systems, so 240 triangles
  // in two draws.
  EXPECT_EQ(r.stats().triangles, 2 * 6 * 20) << "two triangles a particle, 20 from each system";
}
