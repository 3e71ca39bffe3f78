/*
 * Keeps the objects and behaviours of one scene and takes them from construction through starting
 * and per-frame hooks to destruction. Building is deferred: objects made inside a build or an
 * instantiate are collected and activated together when the outermost one ends. Destruction is
 * deferred too, through a queue that flushDestroyed drains, and scene loads wait for
 * processPendingLoad. Objects and behaviours store their own list positions, so removal leaves a
 * null hole and compact renumbers later. Hooks may create or destroy things at nearly any point,
 * so walks go by index or through Ref handles.
 */
#include "platform/scene/scene.h"

#include <algorithm>
#include <unordered_set>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/scene/guarded.h"

namespace platform {

namespace {
// Kept in construction order, so the newest scene still alive is last and is the one current()
// returns.
std::vector<Scene*>& liveScenes() {
  static std::vector<Scene*> scenes;
  return scenes;
}
}  // namespace

Scene::Scene() { liveScenes().push_back(this); }

// Objects go first because destroyNow still stops routines through scheduler_. The scene leaves
// the live list last, so onDisable and onDestroy hooks can still reach it through current().
Scene::~Scene() {
  shutdown();
  scheduler_.clear();
  systems_.clear();
  auto& all = liveScenes();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

Scene* Scene::current() {
  auto& all = liveScenes();
  return all.empty() ? nullptr : all.back();
}

// Takes ownership of go. The stored index must keep matching its place in objects_, since
// destroyNow uses it to free the object.
void Scene::registerObject(GameObject* go) {
  go->listIndex_ = objects_.size();
  objects_.emplace_back(go);
  if (constructing()) {
    go->constructing_ = true;
    constructed_.push_back(go);
  }
}

// Bit k of phases_ puts the behaviour in phaseLists_[k]: a mask of 5 (bits 0 and 2) joins the
// fixedUpdate and lateUpdate lists but not update. The mask must not change while registered,
// because unregisterBehaviour reads the same bits to find the slots.
void Scene::registerBehaviour(Behaviour* b) {
  b->listIndex_ = behaviours_.size();
  behaviours_.push_back(b);
  for (int k = 0; k < 3; ++k)
    if (b->phases_ & (1 << k)) {
      b->phaseIndex_[k] = phaseLists_[k].size();
      phaseLists_[k].push_back(b);
    }
}

// Slots are nulled, not erased, so other behaviours' indices stay right and a walk in progress
// neither skips nor repeats one.
void Scene::unregisterBehaviour(Behaviour* b) {
  behaviours_[b->listIndex_] = nullptr;
  for (int k = 0; k < 3; ++k)
    if (b->phases_ & (1 << k)) phaseLists_[k][b->phaseIndex_[k]] = nullptr;
  ++holes_;
}

GameObject* Scene::createObject(std::string name, Transform* parent) {
  auto* go = new GameObject(*this, std::move(name));
  registerObject(go);
  if (parent) go->transform()->setParent(parent, false);
  return go;
}

// Builds nest, and only the outermost activates anything. A std::exception cuts fn short, but the
// objects made before it are kept and activated.
void Scene::build(const std::function<void()>& fn) {
  ++constructionDepth_;
  try {
    fn();
  } catch (const std::exception& e) {
    Log::error(std::string("Exception while building objects: ") + e.what());
  }
  --constructionDepth_;
  if (constructionDepth_ == 0) finishConstruction(nullptr);
}

void Scene::finishConstruction(GameObject*) {
  // Everything built since the outermost build began is activated now, parents before children,
  // in creation order, as a scene load does.
  auto built = std::move(constructed_);
  // The list starts empty again before any hook runs, so a build made inside an awake collects
  // only its own objects.
  constructed_.clear();
  // Only the tops of the new hierarchies are refreshed here. With new A, B under A, and C under an
  // older object, the tops are A and C. The constructing_ flags are cleared in a separate loop,
  // since clearing them earlier would make B look like a top.
  std::vector<GameObject*> tops;
  for (GameObject* go : built) {
    Transform* p = go->transform()->parent();
    if (!p || !p->gameObject()->constructing_) tops.push_back(go);
  }
  for (GameObject* go : built) go->constructing_ = false;
  std::vector<Ref<GameObject>> refs(tops.begin(), tops.end());
  for (auto& r : refs)
    if (r) r->refreshActivation(true);
}

// pos and rot are either both given or both null. A build that throws a std::exception still
// yields the partly built object.
GameObject* Scene::instantiateImpl(const Template& t, Transform* parent, const Vector3* pos,
                                   const Quaternion* rot) {
  if (!t) {
    Log::error("The object you want to instantiate is null.");
    return nullptr;
  }
  // The raised depth keeps components from waking while the template adds them, so awake sees the
  // finished object with its parent and position set. Inside an outer build, activation waits for
  // that build to end.
  ++constructionDepth_;
  GameObject* root = createObject(t.name() + "(Clone)");
  root->activeSelf_ = t.active();
  try {
    t.build()(*root);
  } catch (const std::exception& e) {
    Log::error("Exception while building " + t.name() + ": " + e.what());
  }
  if (parent) root->transform()->setParent(parent, false);
  if (pos) root->transform()->setPositionAndRotation(*pos, *rot);
  // Activation runs hooks that could destroy the new object; the handle then yields null instead
  // of a dangling pointer.
  Ref<GameObject> keep = root;
  --constructionDepth_;
  if (constructionDepth_ == 0) finishConstruction(root);
  return keep.get();
}

GameObject* Scene::instantiate(const Template& t) { return instantiateImpl(t, nullptr, nullptr, nullptr); }
GameObject* Scene::instantiate(const Template& t, Transform* parent) {
  return instantiateImpl(t, parent, nullptr, nullptr);
}
GameObject* Scene::instantiate(const Template& t, Vector3 position, Quaternion rotation) {
  return instantiateImpl(t, nullptr, &position, &rotation);
}
GameObject* Scene::instantiate(const Template& t, Vector3 position, Quaternion rotation, Transform* parent) {
  return instantiateImpl(t, parent, &position, &rotation);
}

// Only queues the request, so the object stays usable until a flush finds it due. A negative delay
// counts as zero. Asking twice is harmless, as the second request finds an empty handle.
void Scene::destroy(GameObject* go, float delay) {
  if (!go) return;
  destroyQueue_.push_back({go, nullptr, Time::time() + (delay > 0 ? delay : 0)});
}

void Scene::destroy(Component* c, float delay) {
  if (!c) return;
  if (dynamic_cast<Transform*>(c)) {
    // The transform is the object; destroy the object instead.
    Log::error("Can't remove Transform because the object needs it; destroy the object instead");
    return;
  }
  destroyQueue_.push_back({nullptr, c, Time::time() + (delay > 0 ? delay : 0)});
}

void Scene::flushDestroyed() {
  float now = Time::time();
  // Hooks run by a destroy may queue more; those due now go in the same flush.
  for (int guard = 0; guard < 64 && !destroyQueue_.empty(); ++guard) {
    // The queue is split and replaced before any hook runs, because hooks append to it. With now
    // at 5, a hook's undelayed destroy is also due at 5 and goes in the next round. After 64
    // rounds the rest stays queued for the next flush.
    std::vector<DestroyRequest> due, later;
    for (auto& r : destroyQueue_) (r.due <= now ? due : later).push_back(std::move(r));
    destroyQueue_ = std::move(later);
    if (due.empty()) break;
    for (auto& r : due) {
      if (auto* go = r.object.get())
        destroyNow(go);
      else if (auto* c = r.component.get())
        destroyComponentNow(c);
    }
  }
}

namespace {
// Lists a parent ahead of its descendants; destroyNow walks the list backwards to free children
// first.
void collectSubtree(GameObject* go, std::vector<GameObject*>& out) {
  out.push_back(go);
  for (Transform* c : go->transform()->children()) collectSubtree(c->gameObject(), out);
}
}  // namespace

void Scene::leaveLiveWorld(Component* c) {
  // Before a destroy: onDisable, routines and delayed calls end, colliders and renderers go.
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    // The flag drops before the hook runs, so onDisable isn't repeated if this is reached again.
    // Routines and delayed calls are ended even for a behaviour that wasn't live.
    if (b->liveNotified_) {
      b->liveNotified_ = false;
      detail::guarded("onDisable", b, [&] { b->onDisable(); });
    }
    scheduler_.stopAll(*b);
    scheduler_.cancelInvoke(*b);
  } else if (c->activeNotified_) {
    c->activeNotified_ = false;
    c->onActivationChanged(false);
  }
}

// Works in passes over the whole subtree, so each onDisable comes before the first onDestroy and
// nothing is freed until the hooks are done. Handles are checked again in each pass because a hook
// may already have destroyed part of the subtree.
void Scene::destroyNow(GameObject* root) {
  std::vector<GameObject*> all;
  collectSubtree(root, all);
  std::vector<Ref<GameObject>> refs(all.begin(), all.end());
  // Leave the live world first: onDisable, routines stop, colliders and renderers go.
  for (auto& r : refs) {
    GameObject* go = r.get();
    if (!go) continue;
    for (std::size_t i = 0; i < go->components_.size(); ++i) leaveLiveWorld(go->components_[i].get());
  }
  for (auto& r : refs) {
    GameObject* go = r.get();
    if (!go) continue;
    // Goes by index since a hook may add components and reallocate the vector. Behaviours that
    // never woke get no onDestroy.
    for (std::size_t i = 0; i < go->components_.size(); ++i)
      if (auto* b = dynamic_cast<Behaviour*>(go->components_[i].get()); b && b->awoken_) {
        b->awoken_ = false;
        detail::guarded("onDestroy", b, [&] { b->onDestroy(); });
        // Stops routines that onDestroy itself started, while the behaviour still exists for the
        // scheduler to update its count.
        scheduler_.stopAll(*b);
      }
  }
  for (auto& r : refs)
    if (GameObject* go = r.get())
      for (auto& c : go->components_) c->onRemoved();
  // Free children before parents so no transform points at freed memory.
  if (GameObject* go = refs[0].get()) go->transform()->detachFromParent();
  for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
    GameObject* go = it->get();
    if (!go) continue;
    go->transform()->children_.clear();
    go->transform()->parent_ = nullptr;
    for (auto& c : go->components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) unregisterBehaviour(b);
    std::size_t index = go->listIndex_;
    objects_[index].reset();
    ++holes_;
  }
  compact();
}

// The behaviour is unregistered while its stored indices can still be read; the erase at the end
// frees it.
void Scene::destroyComponentNow(Component* c) {
  GameObject* go = c->gameObject();
  leaveLiveWorld(c);
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    if (b->awoken_) {
      b->awoken_ = false;
      detail::guarded("onDestroy", b, [&] { b->onDestroy(); });
    }
    unregisterBehaviour(b);
  }
  c->onRemoved();
  auto& comps = go->components_;
  auto it = std::find_if(comps.begin(), comps.end(), [c](auto& p) { return p.get() == c; });
  if (it != comps.end()) comps.erase(it);
}

void Scene::compact() {
  // Only between passes, and only when enough has gone to be worth it.
  if (iterating_ > 0 || holes_ < 1024 || holes_ * 4 < objects_.size()) return;
  // Reached, for example, with 1024 holes in 4096 slots, but 5000 slots need 1250. Object and
  // behaviour holes share one counter. Erasing keeps creation order, and each stored index must be
  // rewritten before anything is unregistered.
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& g) { return !g; });
  for (std::size_t i = 0; i < objects_.size(); ++i) objects_[i]->listIndex_ = i;
  std::erase(behaviours_, nullptr);
  for (std::size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->listIndex_ = i;
  for (int k = 0; k < 3; ++k) {
    std::erase(phaseLists_[k], nullptr);
    for (std::size_t i = 0; i < phaseLists_[k].size(); ++i) phaseLists_[k][i]->phaseIndex_[k] = i;
  }
  holes_ = 0;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
  for (auto& go : objects_)
    if (go && go->activeInHierarchy() && go->tag == tag) return go.get();
  return nullptr;
}

// A plain name matches an active object at any depth. "A/B/C" looks for a root named A, then
// resolves "B/C" below it; if that fails or the result is inactive, later roots of the same name
// are tried.
GameObject* Scene::find(std::string_view nameOrPath) const {
  auto slash = nameOrPath.find('/');
  if (slash == std::string_view::npos) {
    for (auto& go : objects_)
      if (go && go->activeInHierarchy() && go->name == nameOrPath) return go.get();
    return nullptr;
  }
  std::string_view first = nameOrPath.substr(0, slash);
  for (auto& go : objects_) {
    if (!go || go->transform()->parent() || go->name != first) continue;
    if (Transform* t = go->transform()->find(nameOrPath.substr(slash + 1)))
      if (t->gameObject()->activeInHierarchy()) return t->gameObject();
  }
  return nullptr;
}

// Returns a separate list, so callers can destroy roots while walking it.
std::vector<GameObject*> Scene::roots() const {
  std::vector<GameObject*> r;
  for (auto& go : objects_)
    if (go && !go->transform()->parent()) r.push_back(go.get());
  return r;
}

int Scene::objectCount() const {
  int n = 0;
  for (auto& go : objects_) n += go ? 1 : 0;
  return n;
}

void Scene::registerBuilder(int buildIndex, std::function<void(Scene&)> builder) {
  builders_[buildIndex] = std::move(builder);
}

// Only records the index, so the running frame keeps its objects. If called again before the load
// happens, the last valid index wins.
void Scene::loadScene(int buildIndex) {
  if (!builders_.count(buildIndex)) {
    Log::error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded: no such scene");
    return;
  }
  pendingLoad_ = buildIndex;
}

bool Scene::processPendingLoad() {
  if (pendingLoad_ < 0) return false;
  int index = pendingLoad_;
  // Cleared before any hook or builder runs, so a loadScene made during this load is kept for the
  // next call.
  pendingLoad_ = -1;
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->onSceneUnload();
  for (GameObject* root : roots())
    if (!root->survivor_) destroyNow(root);
  // Requests for objects that are gone are dropped, while delayed destroys of survivors stay
  // queued.
  destroyQueue_.erase(std::remove_if(destroyQueue_.begin(), destroyQueue_.end(),
                                     [](const DestroyRequest& r) { return !r.object && !r.component; }),
                      destroyQueue_.end());
  buildIndex_ = index;
  // The new scene's awake sees zero; the frame loop restarts the clock with the next frame.
  Time::state().levelLoadTime = Time::time();
  // A copy, so the builder can re-register its own index while it runs.
  auto builder = builders_[index];
  build([&] { builder(*this); });
  return true;
}

void Scene::forEachLive(void (Behaviour::*hook)(), bool requireStarted) {
  // The per-frame phases walk only the behaviours whose class has work in them.
  const std::vector<Behaviour*>* list = &behaviours_;
  if (hook == &Behaviour::fixedUpdate)
    list = &phaseLists_[0];
  else if (hook == &Behaviour::update)
    list = &phaseLists_[1];
  else if (hook == &Behaviour::lateUpdate)
    list = &phaseLists_[2];
  ++iterating_;
  // The count is fixed up front, so behaviours added by a hook wait for the next pass. The raised
  // iterating_ holds off compact, which would shift entries under the index.
  std::size_t n = list->size();
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = (*list)[i];
    if (!b || !b->isLive() || (requireStarted && !b->started_)) continue;
    detail::guarded("update", b, [&] { (b->*hook)(); });
  }
  --iterating_;
}

void Scene::runPendingStarts() {
  // Starts may enable or create more behaviours; they start in the same pass.
  for (int guard = 0; guard < 64 && !pendingStarts_.empty(); ++guard) {
    // Moved out because start hooks may queue more. An entry whose behaviour isn't live now is
    // dropped, not retried.
    auto batch = std::move(pendingStarts_);
    pendingStarts_.clear();
    for (auto& r : batch) {
      Behaviour* b = r.get();
      if (!b || b->started_ || !b->isLive() || !b->liveNotified_) continue;
      // Set before the call, so a start that throws isn't run again.
      b->started_ = true;
      detail::guarded("start", b, [&] { b->start(); });
    }
  }
}

// Inactive and never-woken behaviours get this hook too.
void Scene::applicationQuit() {
  ++iterating_;
  std::size_t n = behaviours_.size();
  for (std::size_t i = 0; i < n; ++i)
    if (Behaviour* b = behaviours_[i])
      detail::guarded("onApplicationQuit", b, [&] { b->onApplicationQuit(); });
  --iterating_;
}

// Survivors are destroyed as well. Clearing objects_ afterwards frees anything that hooks created
// during the teardown, without running onDestroy for it.
void Scene::shutdown() {
  for (GameObject* root : roots()) destroyNow(root);
  destroyQueue_.clear();
  pendingStarts_.clear();
  objects_.clear();
  behaviours_.clear();
  for (auto& l : phaseLists_) l.clear();
  holes_ = 0;
}

// These free forms use the newest live scene, so one must exist. The destroy forms below go to the
// scene that owns the object instead.
GameObject* instantiate(const Template& t) { return Scene::current()->instantiate(t); }
GameObject* instantiate(const Template& t, Transform* parent) {
  return Scene::current()->instantiate(t, parent);
}
GameObject* instantiate(const Template& t, Vector3 position, Quaternion rotation) {
  return Scene::current()->instantiate(t, position, rotation);
}
GameObject* instantiate(const Template& t, Vector3 position, Quaternion rotation, Transform* parent) {
  return Scene::current()->instantiate(t, position, rotation, parent);
}
void destroy(GameObject* go, float delay) {
  if (go) go->scene()->destroy(go, delay);
}
void destroy(Component* c, float delay) {
  if (c && c->scene()) c->scene()->destroy(c, delay);
}

// The key alone decides: a later message under the same key is dropped even if its text differs.
// Scene loads don't reset the list.
void Scene::warnOnce(std::string_view key, const std::string& message) {
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
  warned_.emplace_back(key);
  Log::warning(message);
}

}  // namespace platform
