#include "game/sandboxes/demoScene.h"

#include <cstdio>
#include <string>

#include "platform/core/core.h"
#include "platform/runtime/runtime.h"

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
    Vector3 p = Vector3::moveTowards(transform()->position(), target_, speed * Time::deltaTime());
    transform()->setPosition(p);
    if ((p - target_).sqrMagnitude() < 1e-6f) {
      Log::info(at() + gameObject()->name + " reached (" + std::to_string(target_.x) + ", " +
                std::to_string(target_.z) + ")");
      pickTarget();
    }
  }

 private:
  void pickTarget() { target_ = {Random::range(-5.0f, 5.0f), 0, Random::range(-5.0f, 5.0f)}; }
  Vector3 target_;
};

// Counts down with a routine, then asks for a delayed call by name.
class Countdown : public Behaviour {
 public:
  Countdown() { bindMethod("ring", &Countdown::ring); }
  int from = 2;
  void start() override { startCoroutine(run()); }
  void ring() { Log::info(at() + "delayed call: ring"); }

 private:
  Routine run() {
    WaitForSeconds second(1);
    for (int i = from; i > 0; --i) {
      Log::info(at() + "countdown " + std::to_string(i));
      co_await second;
    }
    Log::info(at() + "countdown done; ring in 0.5 s");
    invoke("ring", 0.5f);
  }
};

// Spawns a short-lived object from a template every two seconds.
class Spawner : public Behaviour {
 public:
  Template spark{"Spark", [](GameObject& root) { root.addComponent<Wanderer>()->speed = 4; }};
  void fixedUpdate() override {
    elapsed_ += Time::deltaTime();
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
  for (const char* name : {"Cow", "Sheep"}) scene.createObject(name)->addComponent<Wanderer>();
  scene.createObject("Clock")->addComponent<Countdown>();
  scene.createObject("Spawner")->addComponent<Spawner>();
  Log::info("demo scene: 2 wanderers, a countdown routine, a spawner");
}

}  // namespace grazers
