#pragma once
// platform/scene: the scene graph and the object model.
//
//   Scene scene;                                   // also becomes Scene::current()
//   GameObject* go = scene.createObject("Hero");
//   auto* h = go->addComponent<Mover>();           // awake + onEnable run here (go is active)
//   Template tile("Tile", [](GameObject& root) { root.addComponent<Pickup>(); });
//   GameObject* t = scene.instantiate(tile, parent);   // hooks run inside the call
//   Ref<GameObject> keep = t;  scene.destroy(t);   // keep reads empty after the frame's flush
//
// - A Scene owns every GameObject; a GameObject owns its components; Transform is always there.
// - Ref<T> is the only way to keep a reference across frames: it reads empty once its target is
//   destroyed. Raw pointers live for the length of a call.
// - Destroy is deferred to the frame loop's flush points (or a given delay); children go too.
// - Templates are recipes: instantiate runs the recipe with hooks held back, places the copy,
//   then runs awake/onEnable before returning, so callers cannot set fields before awake.
// - Scene builders (registerBuilder / loadScene) rebuild the scene on reload; objects marked
//   with dontDestroyOnLoad survive, and so does anything class-wide (static).
// - Engine systems (physics world, renderer, tween layer) hang off the scene: system<T>().
//   A system that keeps copies of world poses watches the transforms (Transform::addWatcher):
//   a move notes the system's item in its ChangeJournal (platform/core), once until it looks,
//   so a frame's work follows what changed, not how many objects there are.
// - The scene owns the scheduler of step routines and delayed calls (routine.h) and the frame
//   systems; the frame loop (platform/runtime) stands above it, walks its behaviours and drives
//   them. Nothing here knows the loop.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/frameSystem.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/component.h"
#include "platform/scene/gameObject.h"
#include "platform/scene/ref.h"
#include "platform/scene/routine.h"
#include "platform/scene/transform.h"

namespace platform {

// A recipe that builds an object hierarchy. The build function receives the new root (already
// named name + "(Clone)"); it adds components and children and sets their fields. Nothing's
// hooks run until the whole recipe is built and placed.
class Template {
 public:
  using Build = std::function<void(GameObject& root)>;
  Template() = default;
  Template(std::string name, Build build, bool active = true)
      : name_(std::move(name)), build_(std::make_shared<Build>(std::move(build))), active_(active) {}

  const std::string& name() const { return name_; }
  bool active() const { return active_; }
  void setActive(bool a) { active_ = a; }
  explicit operator bool() const { return build_ && *build_; }
  const Build& build() const { return *build_; }

 private:
  std::string name_;
  std::shared_ptr<Build> build_;
  bool active_ = true;
};

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The scene that free-standing lookups use: the most recently made one that still exists.
  static Scene* current();

  // A new active object at the origin (under parent, keeping local identity, if given).
  GameObject* createObject(std::string name, Transform* parent = nullptr);

  GameObject* instantiate(const Template& t);
  // Under parent, with the template's local pose (identity).
  GameObject* instantiate(const Template& t, Transform* parent);
  // A root at the world pose.
  GameObject* instantiate(const Template& t, Vector3 position, Quaternion rotation);
  // Under parent at the world pose.
  GameObject* instantiate(const Template& t, Vector3 position, Quaternion rotation, Transform* parent);
  template <class T, class... A>
  T* instantiateAs(const Template& t, A&&... args) {
    GameObject* go = instantiate(t, std::forward<A>(args)...);
    return go ? go->getComponent<T>() : nullptr;
  }

  // Builds objects with hooks held back until the function returns, then activates them as a
  // scene load would (awake/onEnable interleaved per behaviour, in creation order).
  void build(const std::function<void()>& fn);

  // Deferred to the next flush point at or after now + delay (scaled time).
  void destroy(GameObject* go, float delay = 0);
  void destroy(Component* c, float delay = 0);
  // Runs the flush now for requests that are due; the frame loop calls it at its flush points.
  void flushDestroyed();

  // Lookups over active objects, in creation order; empty when nothing matches.
  template <class T>
  T* findObjectOfType() const;
  template <class T>
  std::vector<T*> findObjectsOfType() const;
  GameObject* findWithTag(std::string_view tag) const;
  // An active object by name, or by a path "root/child/..." starting at a root.
  GameObject* find(std::string_view nameOrPath) const;
  std::vector<GameObject*> roots() const;
  int objectCount() const;

  // Scene reloads.
  void registerBuilder(int buildIndex, std::function<void(Scene&)> builder);
  // Loads at the end of the current frame (the frame loop calls processPendingLoad).
  void loadScene(int buildIndex);
  bool processPendingLoad();
  int buildIndex() const { return buildIndex_; }

  // Engine systems, made on first use and owned by the scene; the frame loop calls them.
  template <class T>
  T& system() {
    auto it = systemIndex_.find(typeid(T));
    if (it != systemIndex_.end()) return *static_cast<T*>(it->second);
    auto owned = std::make_unique<T>(*this);
    T* raw = owned.get();
    systemIndex_[typeid(T)] = raw;
    systems_.push_back(std::move(owned));
    return *raw;
  }
  template <class T>
  T* findSystem() const {
    auto it = systemIndex_.find(typeid(T));
    return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
  }
  const std::vector<std::unique_ptr<FrameSystem>>& systems() const { return systems_; }

  Scheduler& scheduler() { return scheduler_; }

  // Logs `message` as a warning the first time this scene is told of `key`; a fault that every
  // copy of a template would repeat is reported once.
  void warnOnce(std::string_view key, const std::string& message);

  // Frame-loop access: call a hook on every live behaviour in creation order. Behaviours added
  // during the pass wait for the next pass.
  void forEachLive(void (Behaviour::*hook)(), bool requireStarted = true);
  void runPendingStarts();
  void applicationQuit();
  // Destroys every object now (hooks included); the scene is empty afterwards.
  void shutdown();

 private:
  friend class GameObject;
  friend class Transform;
  friend class Behaviour;
  struct DestroyRequest {
    Ref<GameObject> object;
    Ref<Component> component;
    float due;
  };

  void registerObject(GameObject* go);
  void registerBehaviour(Behaviour* b);
  void unregisterBehaviour(Behaviour* b);
  void queueStart(Behaviour* b) { pendingStarts_.push_back(b); }
  void destroyNow(GameObject* go);
  void destroyComponentNow(Component* c);
  void leaveLiveWorld(Component* c);
  void finishConstruction(GameObject* root);
  bool constructing() const { return constructionDepth_ > 0; }
  GameObject* instantiateImpl(const Template& t, Transform* parent, const Vector3* pos,
                              const Quaternion* rot);
  void compact();

  std::vector<std::unique_ptr<GameObject>> objects_;  // creation order; null where destroyed
  std::vector<Behaviour*> behaviours_;                // creation order; null where destroyed
  std::vector<Behaviour*> phaseLists_[3];             // the same, per fixedUpdate/update/lateUpdate
  std::vector<Ref<Behaviour>> pendingStarts_;
  std::vector<DestroyRequest> destroyQueue_;
  std::vector<GameObject*> constructed_;
  int constructionDepth_ = 0;
  int iterating_ = 0;
  std::size_t holes_ = 0;
  Scheduler scheduler_;
  std::map<int, std::function<void(Scene&)>> builders_;
  int buildIndex_ = 0;
  int pendingLoad_ = -1;
  std::vector<std::unique_ptr<FrameSystem>> systems_;
  std::map<std::type_index, FrameSystem*> systemIndex_;
  std::vector<std::string> warned_;
};

template <class T>
T* Scene::findObjectOfType() const {
  for (auto& go : objects_) {
    if (!go || !go->activeInHierarchy()) continue;
    if (auto* t = go->getComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> Scene::findObjectsOfType() const {
  std::vector<T*> r;
  for (auto& go : objects_) {
    if (!go || !go->activeInHierarchy()) continue;
    for (T* t : go->getComponents<T>()) r.push_back(t);
  }
  return r;
}

// Free-standing forms over Scene::current(), for behaviours.
template <class T>
T* findObjectOfType() {
  Scene* s = Scene::current();
  return s ? s->findObjectOfType<T>() : nullptr;
}
GameObject* instantiate(const Template& t);
GameObject* instantiate(const Template& t, Transform* parent);
GameObject* instantiate(const Template& t, Vector3 position, Quaternion rotation);
GameObject* instantiate(const Template& t, Vector3 position, Quaternion rotation, Transform* parent);
void destroy(GameObject* go, float delay = 0);
void destroy(Component* c, float delay = 0);

}  // namespace platform
