// Trigger contacts: who is told, when, and how often.
#include "physicsFixture.h"

using namespace platform;
using namespace test;

namespace {

constexpr float kStep = 0.02f;  // one frame of this length runs exactly one fixed step

// Journal entries read receiver<other: "a<b" means that a's object was told about b's collider.
// Enters are the only reports the tests expect, so a pair that parts leaves no entry.
struct Contacts : PhysicsTest {
  Journal journal;  // outlives the scene, whose teardown still runs hooks
  std::unique_ptr<Scene> scene = std::make_unique<Scene>();
  Runtime loop{*scene};

  // A kinematic body carrying a trigger sphere, as the game's animals are built.
  GameObject* mover(const std::string& name, Vector3 at, float radius = 0.5f) {
    GameObject* go = scene->createObject(name);
    // The object is placed before it gets a body or collider, so it joins physics at its starting
    // point and needs no queued move.
    go->transform()->setPosition(at);
    go->addComponent<Rigidbody>()->setIsKinematic(true);
    auto* c = go->addComponent<SphereCollider>();
    c->setRadius(radius);
    c->setIsTrigger(true);
    go->addComponent<TriggerLog>(&journal, name);
    return go;
  }
  // Has no Rigidbody, so two of these never report each other, even when both are triggers. A
  // contact needs a mover on the other side.
  GameObject* still(const std::string& name, Vector3 at, bool trigger = false, float radius = 0.5f) {
    SphereCollider* c = addSphere(*scene, name, at, radius);
    c->setIsTrigger(trigger);
    c->gameObject()->addComponent<TriggerLog>(&journal, name);
    return c->gameObject();
  }
  void step(int n = 1) { loop.runFrames(n, kStep); }
  void TearDown() override { scene.reset(); }
};

}  // namespace

TEST_F(Contacts, EnterIsReportedOnBothSidesOncePerTouch) {
  GameObject* a = mover("a", {-5, 0, 0});
  still("b", {0, 0, 0});
  step();
  EXPECT_TRUE(journal.empty());
  // The centres end 0.5 apart, well inside the radius sum of 1.
  a->getComponent<Rigidbody>()->movePosition({0.5f, 0, 0});
  step();
  EXPECT_EQ(journal, (Journal{"a<b", "b<a"}));
  step(5);
  a->getComponent<Rigidbody>()->movePosition({0.2f, 0, 0});  // still touching
  step(2);
  EXPECT_EQ(journal.size(), 2u) << "a pair that keeps touching is not reported again";
  a->getComponent<Rigidbody>()->movePosition({5, 0, 0});
  // This step on its own lets physics see the pair apart. Without it the next movePosition would
  // replace this one, the pair would never part, and no second enter would come.
  step();
  a->getComponent<Rigidbody>()->movePosition({1, 0, 0});  // touching exactly: the radii sum to 1
  step();
  EXPECT_EQ(journal, (Journal{"a<b", "b<a", "a<b", "b<a"}));
}

TEST_F(Contacts, NeedATriggerAndABodyOnOneSide) {
  struct Case {
    const char* name;
    bool bodyA, triggerA, bodyB, triggerB;
    bool reported;
  };
  // The trigger and the body may sit on different sides, as in the second row, but the pair must
  // have at least one of each. With both on both sides it is still one pair, giving two entries
  // and not four.
  Case cases[] = {
      {"trigger body vs plain collider", true, true, false, false, true},
      {"plain body vs static trigger", true, false, false, true, true},
      {"two trigger bodies", true, true, true, true, true},
      {"two plain bodies", true, false, true, false, false},
      {"two static triggers", false, true, false, true, false},
      {"static trigger vs static collider", false, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The journal belongs to the fixture and not to the case's scene, so entries from the case
    // before would be counted again.
    journal.clear();
    Scene s;
    Runtime r(s);
    for (int i = 0; i < 2; ++i) {
      bool body = i == 0 ? c.bodyA : c.bodyB, trigger = i == 0 ? c.triggerA : c.triggerB;
      // The centres are 0.5 apart with radii summing to 1, so the pair overlaps from the start and
      // only the flags decide the outcome.
      SphereCollider* col = addSphere(s, i == 0 ? "a" : "b", {i * 0.5f, 0, 0}, 0.5f);
      col->setIsTrigger(trigger);
      // The body is added after the collider, so an existing collider has to pick up a body that
      // arrives later on its object.
      if (body) col->gameObject()->addComponent<Rigidbody>()->setIsKinematic(true);
      col->gameObject()->addComponent<TriggerLog>(&journal, i == 0 ? "a" : "b");
    }
    // The second frame would show a repeated report as four entries.
    r.runFrames(2, kStep);
    EXPECT_EQ(journal.size(), c.reported ? 2u : 0u);
  }
}

TEST_F(Contacts, LeavingPhysicsWhileTouchingAndComingBackEntersAgain) {
  struct Case {
    const char* name;
    std::function<void(GameObject*)> leave, back;
  };
  // In the last case the collider is back before any step runs, so physics can't tell from its
  // final state that it left. Leaving must itself forget the touching pair. The fresh enter then
  // comes in the frame after leave, and back has nothing to do.
  Case cases[] = {
      {"collider disabled", [](GameObject* g) { g->getComponent<Collider>()->setEnabled(false); },
       [](GameObject* g) { g->getComponent<Collider>()->setEnabled(true); }},
      {"object deactivated", [](GameObject* g) { g->setActive(false); },
       [](GameObject* g) { g->setActive(true); }},
      {"disabled and enabled within one step",
       [](GameObject* g) {
         g->getComponent<Collider>()->setEnabled(false);
         g->getComponent<Collider>()->setEnabled(true);
       },
       [](GameObject*) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal.clear();
    scene = std::make_unique<Scene>();
    // The fixture's loop is bound to the scene made at set-up, so a case that replaces the scene
    // needs its own Runtime.
    Runtime r(*scene);
    mover("a", {0, 0, 0});
    GameObject* b = still("b", {0.5f, 0, 0});
    r.frame(kStep);
    ASSERT_EQ(journal.size(), 2u);
    c.leave(b);
    r.frame(kStep);
    c.back(b);
    r.frame(kStep);
    EXPECT_EQ(journal, (Journal{"a<b", "b<a", "a<b", "b<a"})) << "no exit report, then a fresh enter";
    r.frame(kStep);
    EXPECT_EQ(journal.size(), 4u);
  }
}

TEST_F(Contacts, DisabledBehavioursHearContactsAndTheBodysObjectToo) {
  // A compound: the body on the parent, the trigger on a child; both objects' behaviours hear.
  GameObject* animal = scene->createObject("animal");
  animal->addComponent<Rigidbody>()->setIsKinematic(true);
  // Disabling a behaviour does not stop contact reports, whereas deactivating its object does, as
  // ReceiversThatGoAwayMidStepHearNoMore shows.
  animal->addComponent<TriggerLog>(&journal, "animal")->setEnabled(false);
  GameObject* part = scene->createObject("part", animal->transform());
  auto* c = part->addComponent<SphereCollider>();
  c->setIsTrigger(true);
  part->addComponent<TriggerLog>(&journal, "part");
  GameObject* flower = still("flower", {0.5f, 0, 0});
  flower->getComponent<TriggerLog>()->setEnabled(false);
  step();
  // The collider's own object hears first, then the object of the body it is attached to. The
  // other side is told of the collider that touched, so flower hears of part and not of animal.
  // Flower has no body, so it is told once.
  EXPECT_EQ(journal, (Journal{"part<flower", "animal<flower", "flower<part"}));
  ASSERT_EQ(c->attachedRigidbody(), animal->getComponent<Rigidbody>());
}

TEST_F(Contacts, ObjectsThatMoveIntoEachOtherInTheSameStepMeetOnce) {
  GameObject* a = mover("a", {-3, 0, 0});
  GameObject* b = mover("b", {3, 0, 0});
  step();
  // Neither move is enough alone: with only a moved, the centres are 3.4 apart. With both moved
  // they are 0.8 apart, under the radius sum of 1. Contacts must therefore be looked for after all
  // moves are applied, and a pair found from both movers must count once.
  a->getComponent<Rigidbody>()->movePosition({-0.4f, 0, 0});
  b->getComponent<Rigidbody>()->movePosition({0.4f, 0, 0});
  step();
  EXPECT_EQ(journal, (Journal{"a<b", "b<a"}));
  step(3);
  EXPECT_EQ(journal.size(), 2u);
}

TEST_F(Contacts, ReportsOfAStepComeInCreationOrderAndAllGoOut) {
  // Three pickups entered in one step: the mover hears them in the order they were made, each
  // pair's older side first. A handler that switches off a pickup's collider (as the animals
  // do) does not cancel the pickup's own report of that step.
  still("p1", {0.3f, 0, 0}, true);
  still("p2", {-0.3f, 0, 0}, true);
  GameObject* a = mover("a", {-10, 0, 0});
  still("p3", {0, 0.3f, 0}, true);
  // The handler disables the collider and leaves the object active, and that difference is what
  // lets the pickup's own report still go out.
  a->getComponent<TriggerLog>()->onEnter = [](Collider& other) { other.setEnabled(false); };
  step();
  a->getComponent<Rigidbody>()->movePosition({0, 0, 0});
  step();
  // Creation order is p1, p2, a, p3. The last pair is the telling one: a is older than p3, so a
  // hears first and switches p3's collider off before p3's own report is due. That report must
  // come all the same.
  EXPECT_EQ(journal, (Journal{"p1<a", "a<p1", "p2<a", "a<p2", "a<p3", "p3<a"}));
}

TEST_F(Contacts, ReceiversThatGoAwayMidStepHearNoMore) {
  GameObject* a = mover("a", {-10, 0, 0});
  still("flower", {0.3f, 0, 0}, true)->tag = "flowers";
  still("flower2", {-0.3f, 0, 0}, true)->tag = "flowers";
  // The flower trail's rule: deactivate what it touches.
  a->getComponent<TriggerLog>()->onEnter = [](Collider& other) {
    // This deactivates the whole object, which does silence a receiver, unlike switching off its
    // collider.
    if (other.compareTag("flowers")) other.gameObject()->setActive(false);
  };
  step();
  a->getComponent<Rigidbody>()->movePosition({0, 0, 0});
  step();
  // The mover is older than both flowers, so it hears first in each pair and the flower is
  // inactive when its turn comes. The mover stays active and so hears both.
  EXPECT_EQ(journal, (Journal{"a<flower", "a<flower2"})) << "a deactivated flower hears nothing more";
  journal.clear();
  // Now the listener removes itself. After "a<late" it is inactive, so "a<late2" is dropped, while
  // both pickups are still active and get their reports. Activity is thus checked for each
  // receiver at delivery, not once for the step.
  a->getComponent<TriggerLog>()->onEnter = [&](Collider&) { a->setActive(false); };
  still("late", {10, 0, 0}, true);
  still("late2", {10.2f, 0, 0}, true);
  a->getComponent<Rigidbody>()->movePosition({10, 0, 0});
  step();
  EXPECT_EQ(journal, (Journal{"a<late", "late<a", "late2<a"}))
      << "the deactivated mover hears no second report";
}

TEST_F(Contacts, TeleportingAcrossATriggerBetweenStepsReportsNothing) {
  GameObject* a = mover("a", {-3, 0, 0}, 0.2f);
  still("gate", {0, 0, 0}, true, 0.2f);
  step();
  // The move jumps over the gate at x = 0 and ends 3 away, far beyond the radius sum of 0.4.
  // Contacts are tested at the end position only, with no sweep along the path, so a mover can
  // skip a trigger if one step carries it right across.
  a->getComponent<Rigidbody>()->movePosition({3, 0, 0});
  step();
  EXPECT_TRUE(journal.empty());
}

TEST_F(Contacts, IgnoredLayerPairsAndCollidersOfOneBodyMakeNoContacts) {
  GameObject* a = mover("a", {0, 0, 0});
  GameObject* second = scene->createObject("second", a->transform());
  // The child sits at its parent's position, so the two colliders overlap fully. Sharing a body is
  // what keeps them from pairing.
  second->addComponent<SphereCollider>()->setIsTrigger(true);  // same body as a's own collider
  GameObject* b = still("b", {0.5f, 0, 0});
  b->setLayer(9);
  a->setLayer(10);
  // The child gets its layer separately, so that both colliders of the body are on the ignored
  // layer.
  second->setLayer(10);
  Physics::ignoreLayerCollision(9, 10);
  step();
  EXPECT_TRUE(journal.empty());
  // Nothing moves between the two steps. Lifting the rule must be enough for the overlapping pairs
  // to enter at the next step.
  Physics::ignoreLayerCollision(9, 10, false);
  step();
  // Each collider of the compound is its own pair; 'second' has no behaviour, so its side is
  // heard on the body's object. a and second never pair with each other.
  EXPECT_EQ(journal, (Journal{"a<b", "b<a", "a<b", "b<second"}));
}

TEST_F(Contacts, TriggerAgainstChunkMeshAndAFaultyHandlerIsLogged) {
  // It starts outside the chunk's unit square. Once over the chunk, its centre is 0.3 above the
  // surface at height 1, within the radius of 0.5.
  GameObject* a = mover("a", {5, 1.3f, 5}, 0.5f);
  MeshCollider* chunk = addMesh(*scene, "chunk", quadMesh(0, 0, 1, 1));
  // The handler throws after the entry has been written, so "chunk<a" is still expected. The
  // exception must end up in the log and not escape from the step.
  chunk->gameObject()->addComponent<TriggerLog>(&journal, "chunk")->onEnter = [](Collider&) {
    throw std::runtime_error("boom");
  };
  step();
  // The capture has to be in place before the step in which the handler throws.
  LogCapture log;
  a->getComponent<Rigidbody>()->movePosition({0.5f, 1.3f, 0.5f});
  step();
  EXPECT_EQ(journal, (Journal{"a<chunk", "chunk<a"}));
  EXPECT_TRUE(log.contains("boom"));
}

TEST_F(Contacts, DestroyedColliderLeavesWithoutAReport) {
  GameObject* a = mover("a", {0, 0, 0});
  GameObject* b = still("b", {0.5f, 0, 0});
  step();
  ASSERT_EQ(journal.size(), 2u);
  // Nothing flushes here, so the running loop has to carry out the deferred destroy. The mover
  // then shifts slightly where b stood, to show that no trace of b can be touched.
  scene->destroy(b);
  step(2);
  a->getComponent<Rigidbody>()->movePosition({0.1f, 0, 0});
  step();
  EXPECT_EQ(journal.size(), 2u);
}

TEST_F(Contacts, EveryPairOfKindsTouchesUpToItsBoundary) {
  // The first shape rides a kinematic trigger body, the second stands still.
  struct Desc {
    char kind;  // s(phere) c(apsule) b(ox) m(esh)
    Vector3 at;
    Quaternion rot = Quaternion::identity();
    int axis = CapsuleCollider::YAxis;
  };
  auto make = [](Scene& s, const std::string& name, const Desc& desc) -> Collider* {
    GameObject* go = s.createObject(name);
    go->transform()->setPosition(desc.at);
    go->transform()->setRotation(desc.rot);
    switch (desc.kind) {
      case 's': {
        auto* c = go->addComponent<SphereCollider>();
        c->setRadius(0.5f);
        return c;
      }
      case 'c': {
        auto* c = go->addComponent<CapsuleCollider>();  // radius 0.5, height 2
        c->setDirection(desc.axis);
        return c;
      }
      case 'b': {
        auto* c = go->addComponent<BoxCollider>();
        // Half the side is 1, so an unturned box has its faces 1 from its centre.
        c->setSize({2, 2, 2});
        return c;
      }
      default: {
        // A unit quad at the object's height, over [0, 1] x [0, 1] around its x-z.
        auto* c = go->addComponent<MeshCollider>();
        c->setSharedMesh(quadMesh(0, 0, 1, 1, 0));
        return c;
      }
    }
  };
  const Quaternion yaw45 = Quaternion::euler(0, 45, 0), roll45 = Quaternion::euler(0, 0, 45);
  // Half the diagonal of a 2 x 2 face: how far an edge of a box turned by 45 degrees reaches from
  // its centre.
  const float h = std::sqrt(2.0f);
  struct Case {
    const char* name;
    Desc a, b;
    bool touching;
  };
  // Most shapes come in pairs of rows: one at the exact touching distance, which counts as
  // touching, and one 0.01 further out, which does not. Any tolerance in the shape tests must stay
  // below that gap. A sphere meets a box face at 1 + 0.5 = 1.5, an upright capsule stands on the
  // box at 1 + 1 = 2, and crossed capsules meet at 1 + 0.5 = 1.5. The last row's meshes coincide
  // and still do not touch.
  Case cases[] = {
      {"sphere, box face", {'s', {1.5f, 0, 0}}, {'b', {0, 0, 0}}, true},
      {"sphere, off the box face", {'s', {1.51f, 0, 0}}, {'b', {0, 0, 0}}, false},
      {"capsule, box side", {'c', {1.5f, 0, 0}}, {'b', {0, 0, 0}}, true},
      {"capsule, off the box side", {'c', {1.51f, 0, 0}}, {'b', {0, 0, 0}}, false},
      {"capsule standing on the box", {'c', {0, 2, 0}}, {'b', {0, 0, 0}}, true},
      {"capsule just over the box", {'c', {0, 2.01f, 0}}, {'b', {0, 0, 0}}, false},
      {"capsule lying on the box's turned edge",
       {'c', {0, 0.5f + h, 0}, Quaternion::identity(), CapsuleCollider::ZAxis},
       {'b', {0, 0, 0}, roll45},
       true},
      {"capsule lying over the box's turned edge",
       {'c', {0, 0.51f + h, 0}, Quaternion::identity(), CapsuleCollider::ZAxis},
       {'b', {0, 0, 0}, roll45},
       false},
      {"capsules side by side", {'c', {1, 0, 0}}, {'c', {0, 0, 0}}, true},
      {"capsules apart", {'c', {1.01f, 0, 0}}, {'c', {0, 0, 0}}, false},
      {"capsules crossed",
       {'c', {0, 1.5f, 0}, Quaternion::identity(), CapsuleCollider::XAxis},
       {'c', {0, 0, 0}},
       true},
      {"capsules crossed apart",
       {'c', {0, 1.51f, 0}, Quaternion::identity(), CapsuleCollider::XAxis},
       {'c', {0, 0, 0}},
       false},
      {"box and turned box", {'b', {1 + h, 0, 0}, yaw45}, {'b', {0, 0, 0}}, true},
      {"box and turned box apart", {'b', {1.01f + h, 0, 0}, yaw45}, {'b', {0, 0, 0}}, false},
      {"box resting on a chunk", {'b', {0.5f, 2, 0.5f}}, {'m', {0, 1, 0}}, true},
      {"box over a chunk", {'b', {0.5f, 2.01f, 0.5f}}, {'m', {0, 1, 0}}, false},
      {"turned box's edge on a chunk", {'b', {0.5f, 1 + h, 0.5f}, roll45}, {'m', {0, 1, 0}}, true},
      {"turned box's edge over a chunk", {'b', {0.5f, 1.01f + h, 0.5f}, roll45}, {'m', {0, 1, 0}}, false},
      {"box beside a chunk, level with it", {'b', {2, 1, 0.5f}}, {'m', {0, 1, 0}}, true},
      {"box past a chunk, level with it", {'b', {2.01f, 1, 0.5f}}, {'m', {0, 1, 0}}, false},
      {"capsule standing on a chunk", {'c', {0.5f, 2, 0.5f}}, {'m', {0, 1, 0}}, true},
      {"capsule over a chunk", {'c', {0.5f, 2.01f, 0.5f}}, {'m', {0, 1, 0}}, false},
      {"capsule piercing a chunk", {'c', {0.5f, 1, 0.5f}}, {'m', {0, 1, 0}}, true},
      {"capsule lying end-on at a chunk's rim",
       {'c', {2, 1, 0.5f}, Quaternion::identity(), CapsuleCollider::XAxis},
       {'m', {0, 1, 0}},
       true},
      {"capsule lying past a chunk's rim",
       {'c', {2.01f, 1, 0.5f}, Quaternion::identity(), CapsuleCollider::XAxis},
       {'m', {0, 1, 0}},
       false},
      {"two chunks never touch", {'m', {0, 1, 0}}, {'m', {0, 1, 0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal.clear();
    Scene s;
    Runtime r(s);
    Collider* a = make(s, "a", c.a);
    // The first shape carries both the trigger and the body, so the second needs neither and only
    // the geometry decides.
    a->setIsTrigger(true);
    a->gameObject()->addComponent<Rigidbody>()->setIsKinematic(true);
    a->gameObject()->addComponent<TriggerLog>(&journal, "a");
    make(s, "b", c.b);
    r.frame(kStep);
    // Only a has a log, so a touching pair leaves one entry instead of two.
    EXPECT_EQ(journal, c.touching ? Journal{"a<b"} : Journal{});
  }
}
