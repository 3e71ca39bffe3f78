#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"
#include "platform/window/screen.h"
#include "support/freshState.h"

using namespace platform;

namespace {

using Fresh = test::FreshTest;

class Listener : public Behaviour, public PointerHandler {
 public:
  explicit Listener(std::vector<std::string>* j) : journal(j) {}
  std::vector<std::string>* journal;
  void onMouseDown() override { journal->push_back(name() + ".down"); }
  void onMouseDrag() override { journal->push_back(name() + ".drag"); }
  void onMouseUp() override { journal->push_back(name() + ".up"); }
  void onMouseUpAsButton() override { journal->push_back(name() + ".click"); }
};

// A drag along z that follows the finger, the way a carousel does: the offset and depth are
// taken at the press, and each drag puts the object under the pointer again.
class ZDragger : public Behaviour, public PointerHandler {
 public:
  Camera* cam = nullptr;
  float depth = 0;
  Vector3 offset;
  Vector3 pointerWorld() {
    Vector3 m = Input::mousePosition();
    return cam->screenToWorldPoint({m.x, m.y, depth});
  }
  void onMouseDown() override {
    depth = cam->worldToScreenPoint(transform()->position()).z;
    offset = transform()->position() - pointerWorld();
  }
  void onMouseDrag() override {
    Vector3 p = pointerWorld() + offset;
    Vector3 here = transform()->position();
    transform()->setPosition({here.x, here.y, p.z});
  }
};

// A camera looking straight down at the x-z plane: 1 world unit is 48 pixels, (0, 0, 0) is
// at the screen's centre (270, 480), +x to the right and +z up the screen.
struct World {
  Scene scene;
  Runtime loop{scene};
  Camera* cam;
  std::vector<std::string> journal;
  World() {
    GameObject* c = scene.createObject("Main Camera");
    c->tag = "MainCamera";
    cam = c->addComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 10;
    c->transform()->setPosition({0, 20, 0});
    c->transform()->setRotation(Quaternion::euler(90, 0, 0));
  }
  GameObject* box(const std::string& name, Vector3 at, float height = 1) {
    GameObject* o = scene.createObject(name);
    o->transform()->setPosition(at);
    o->addComponent<BoxCollider>()->setSize({2, height, 2});
    o->addComponent<Listener>(&journal);
    return o;
  }
  static Vector2 screenOf(float x, float z) { return {270 + x * 48, 480 + z * 48}; }
  InputSystem& in() { return scene.system<InputSystem>(); }
  void frame() { loop.frame(1.0f / 60); }
};

}  // namespace

using PointerEvents = Fresh;

TEST_F(PointerEvents, PressDragAndReleaseReachTheColliderThePressBeganOn) {
  World w;
  w.box("a", {0, 0, 0});
  w.box("b", {5, 0, 0});
  w.box("under", {-5, 0, 0});
  w.box("over", {-5, 3, 0});  // above "under", nearer the camera
  Physics::syncTransforms();
  using J = std::vector<std::string>;

  w.in().pointerDown(World::screenOf(0.2f, 0.3f));
  w.frame();
  EXPECT_EQ(w.journal, J{"a.down"});
  w.in().pointerMove(World::screenOf(5, 0));  // drags follow the press, not the pointer
  w.frame();
  w.frame();
  EXPECT_EQ(w.journal, (J{"a.down", "a.drag", "a.drag"}));
  w.in().pointerUp(World::screenOf(5, 0));
  w.frame();
  EXPECT_EQ(w.journal, (J{"a.down", "a.drag", "a.drag", "a.up"})) << "released over b: not a click on a";
  w.frame();
  EXPECT_EQ(w.journal.size(), 4u) << "nothing after the release";

  w.journal.clear();
  w.in().pointerDown(World::screenOf(-5, 0));
  w.in().pointerUp(World::screenOf(-5, 0));
  w.frame();
  EXPECT_EQ(w.journal, (J{"over.down", "over.up", "over.click"}))
      << "the nearest collider, pressed and released in one frame";

  w.journal.clear();
  w.in().pointerDown(World::screenOf(0, 6));  // nothing there
  w.frame();
  w.in().pointerUp(World::screenOf(0, 0));
  w.frame();
  EXPECT_TRUE(w.journal.empty());
}

TEST_F(PointerEvents, OnlyLiveHandlersOnRaycastableLayersHearThePress) {
  World w;
  GameObject* a = w.box("a", {0, 0, 0});
  GameObject* hidden = w.box("hidden", {5, 0, 0});
  hidden->setLayer(2);  // Ignore Raycast
  Physics::syncTransforms();
  a->getComponent<Listener>()->setEnabled(false);
  w.in().pointerDown(World::screenOf(0, 0));
  w.frame();
  w.in().pointerUp(World::screenOf(0, 0));
  w.frame();
  w.in().pointerDown(World::screenOf(5, 0));
  w.frame();
  w.in().pointerUp(World::screenOf(5, 0));
  w.frame();
  EXPECT_TRUE(w.journal.empty());

  // A target destroyed in the middle of its drag simply stops hearing.
  a->getComponent<Listener>()->setEnabled(true);
  w.in().pointerDown(World::screenOf(0, 0));
  w.frame();
  EXPECT_EQ(w.in().pressTarget(), a->getComponent<Collider>());
  w.scene.destroy(a);
  w.scene.flushDestroyed();
  w.frame();
  w.in().pointerUp(World::screenOf(0, 0));
  w.frame();
  EXPECT_EQ(w.journal, std::vector<std::string>{"a.down"});
  EXPECT_EQ(w.in().pressTarget(), nullptr);
}

TEST_F(PointerEvents, ADragAlongZFollowsTheFingerThroughTheCameraConversions) {
  World w;
  // Seen from a tilted perspective camera, so depth matters.
  w.cam->orthographic = false;
  w.cam->transform()->setPosition({0, 10, -10});
  w.cam->transform()->setRotation(Quaternion::euler(45, 0, 0));
  GameObject* card = w.scene.createObject("card");
  card->transform()->setPosition({1, 0, 2});
  card->addComponent<BoxCollider>()->setSize({2, 0.2f, 2});
  auto* drag = card->addComponent<ZDragger>();
  drag->cam = w.cam;
  Physics::syncTransforms();
  Vector3 start = w.cam->worldToScreenPoint({1.3f, 0, 2.4f});  // a point on the card, off its centre
  w.in().pointerDown({start.x, start.y});
  w.frame();
  // Move the finger to the point 3 units further along z at the card's depth: for a camera
  // pitched 45 degrees, that is 3 up and 3 along, square to its view.
  Vector3 grab = w.cam->screenToWorldPoint({start.x, start.y, drag->depth});
  Vector3 target = w.cam->worldToScreenPoint(grab + Vector3{0, 3, 3});
  EXPECT_NEAR(target.z, drag->depth, 1e-3f);
  w.in().pointerMove({target.x, target.y});
  w.frame();
  EXPECT_NEAR(card->transform()->position().z, 5, 1e-3f);
  EXPECT_EQ(card->transform()->position().x, 1) << "only z follows";
  EXPECT_EQ(card->transform()->position().y, 0);
}
