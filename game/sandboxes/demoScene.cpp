/*
 * Builds a small scene that exercises per-frame updates, fixed updates, a coroutine, a delayed
 * call by name, and timed destruction, logging each as it happens. Wanderers walk between random
 * points, the countdown also writes to a screen label, and the spawner creates short-lived
 * wanderers of its own. All wanderers draw from the one Random stream, so changing the number or
 * order of draws changes every later target in a seeded run.
 */
#include "game/sandboxes/demoScene.h"

#include <cstdio>
#include <string>

#include "game/looks/shapes.h"
#include "platform/core/core.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/ui.h"

namespace grazers {

using namespace platform;

namespace {

std::string at() {
  char buf[48];
  std::snprintf(buf, sizeof buf, "[frame %d, t=%.3f] ", Time::frameCount(), Time::time());
  return buf;
}

// Wanders on the x-z plane towards random points; every arrival is logged.
class Wanderer : public Behaviour {
 public:
  void onDestroy() override { Log::info(at() + gameObject()->name + " destroyed"); }
  float speed = 2;
  void start() override { pickTarget(); }
  void update() override {
    // The step is speed times the frame's duration: at speed 2 and 0.02 s that is 0.04 units,
    // whatever the frame rate.
    Vector3 p = Vector3::moveTowards(transform()->position(), target_, speed * Time::deltaTime());
    transform()->setPosition(p);
    // Compares squared lengths, so 1e-6 means within 0.001 units of the target.
    if ((p - target_).sqrMagnitude() < 1e-6f) {
      Log::info(at() + gameObject()->name + " reached (" + std::to_string(target_.x) + ", " +
                std::to_string(target_.z) + ")");
      pickTarget();
    }
  }

 private:
  // The braces evaluate left to right, so x is drawn before z; a seeded run depends on that order.
  void pickTarget() { target_ = {Random::range(-5.0f, 5.0f), 0, Random::range(-5.0f, 5.0f)}; }
  Vector3 target_;
};

// Counts down with a routine, then asks for a delayed call by name; the label, where there is
// one, shows where it stands.
class Countdown : public Behaviour {
 public:
  // The text must match the one given to invoke in run(), as the delayed call finds its method by
  // this name.
  Countdown() { bindMethod("ring", &Countdown::ring); }
  int from = 2;
  Ref<Text> label;
  void start() override { startCoroutine(run()); }
  void ring() {
    Log::info(at() + "delayed call: ring");
    show("delayed call: ring");
  }

 private:
  void show(const std::string& what) {
    // The label is optional: without one the countdown still runs and logs.
    if (Text* t = label.get()) t->setText(what);
  }
  // With from = 2 this shows 2, waits a second, shows 1, waits another, then asks for the ring
  // about 2.5 s after the start. A from of 0 or less skips straight to the ring request.
  Routine run() {
    WaitForSeconds second(1);
    for (int i = from; i > 0; --i) {
      Log::info(at() + "countdown " + std::to_string(i));
      show("countdown " + std::to_string(i));
      co_await second;
    }
    Log::info(at() + "countdown done; ring in 0.5 s");
    show("countdown done; ring in 0.5 s");
    invoke("ring", 0.5f);
  }
};

MaterialPtr flat(const char* name, Color c) {
  auto m = std::make_shared<Material>(Shaders::toon());
  m->name = name;
  m->setColor("_Color", c);
  return m;
}

// A ball of the colour on the object: what the window shows of a Wanderer.
void ball(GameObject& go, const MaterialPtr& m, float size) {
  GameObject* b = go.scene()->createObject("ball", go.transform());
  // The sphere has diameter 1 before scaling, so raising it by half its size rests it on the
  // parent's origin: a ball of 0.9 has its centre at 0.45.
  b->transform()->setLocalPosition({0, size / 2, 0});
  b->transform()->setLocalScale({size, size, size});
  b->addComponent<MeshFilter>(shapes::sphere());
  b->addComponent<MeshRenderer>(m);
}

// Spawns a short-lived object from a template every two seconds.
class Spawner : public Behaviour {
 public:
  Template spark{"Spark", [](GameObject& root) {
                   root.addComponent<Wanderer>()->speed = 4;
                   // Static, so the sparks share one material instead of making a new one at each
                   // spawn.
                   static const MaterialPtr gold = flat("spark", {1.0f, 0.8f, 0.2f, 1});
                   ball(root, gold, 0.35f);
                 }};
  void fixedUpdate() override {
    elapsed_ += Time::deltaTime();
    // Spawns once 0.75 s have built up; the reset below drops any excess, so steps of 0.02 s give
    // a spawn every 38 steps, or 0.76 s.
    if (elapsed_ < 0.75f) return;
    elapsed_ = 0;
    GameObject* s = scene()->instantiate(spark, {0, 0, 0}, Quaternion::identity());
    Log::info(at() + "spawned " + s->name + " #" + std::to_string(++count_) + ", gone in 0.5 s");
    scene()->destroy(s, 0.5f);
  }
  void onApplicationQuit() override { Log::info(at() + "application quit"); }

 private:
  float elapsed_ = 0;
  int count_ = 0;
};

}  // namespace

void buildDemoScene(Scene& scene) {
  // What a window shows: the wanderers as balls on a floor seen from above at a slant, the
  // sparks as small gold balls, and the countdown's last line at the top.
  GameObject* camObj = scene.createObject("Main Camera");
  camObj->tag = "MainCamera";
  auto* cam = camObj->addComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 10;
  cam->backgroundColor = {0.12f, 0.14f, 0.2f, 1};
  camObj->transform()->setRotation(Quaternion::euler(55, 0, 0));
  // Backing off along its own view direction keeps the origin in the middle of the picture; in an
  // orthographic view the distance does not change the scale.
  camObj->transform()->setPosition(-camObj->transform()->forward() * 30);
  GameObject* floor = scene.createObject("Floor");
  floor->transform()->setPosition({0, -0.05f, 0});
  floor->transform()->setLocalScale({12, 0.1f, 12});
  floor->addComponent<MeshFilter>(shapes::cylinder(48));
  floor->addComponent<MeshRenderer>(flat("floor", {0.35f, 0.55f, 0.3f, 1}));
  // Paired with the names below by position, so a new name needs its coat here too.
  const Color coats[] = {{0.55f, 0.33f, 0.2f, 1}, {0.95f, 0.95f, 0.92f, 1}};
  int i = 0;
  for (const char* name : {"Cow", "Sheep"}) {
    GameObject* w = scene.createObject(name);
    w->addComponent<Wanderer>();
    ball(*w, flat(name, coats[i++]), 0.9f);
  }
  GameObject* ui = scene.createObject("Canvas");
  ui->addComponent<Canvas>()->worldCamera = cam;
  GameObject* labelObj = createUiObject("Label", ui->transform());
  auto* rt = labelObj->getComponent<RectTransform>();
  rt->setAnchorMin({0, 1});
  rt->setAnchorMax({1, 1});
  rt->setPivot({0.5f, 1});
  rt->setAnchoredPosition({0, -60});
  rt->setSizeDelta({-80, 120});
  auto* label = labelObj->addComponent<Text>();
  label->setFontSize(56);
  label->setAlignment(TextAnchor::MiddleCenter);
  label->setText("demo scene");
  scene.createObject("Clock")->addComponent<Countdown>()->label = label;
  scene.createObject("Spawner")->addComponent<Spawner>();
  Log::info("demo scene: 2 wanderers, a countdown routine, a spawner");
}

}  // namespace grazers
