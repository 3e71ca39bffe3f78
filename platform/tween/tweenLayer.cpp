/*
 * Owns the top-level transitions of a scene and moves them forward once per advance. Each pass
 * walks the list by index up to the size it had on entry, since callbacks may add transitions or
 * kill others meanwhile. Finished cores, and those a sequence has taken over, are skipped and then
 * erased by compact once no pass is running.
 */
#include "platform/tween/tweenLayer.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/scene/scene.h"

namespace platform {

namespace {
// A component gives its game object and a game object gives itself; other kinds of object give
// null.
GameObject* objectOf(const Object* o) {
  if (!o) return nullptr;
  if (auto* c = dynamic_cast<const Component*>(o)) return c->gameObject();
  return const_cast<GameObject*>(dynamic_cast<const GameObject*>(o));
}
}  // namespace

TweenLayer::~TweenLayer() {
  // Cores go without callbacks: their targets may already be gone.
  for (auto& c : active_) c->finishSilently();
}

// A target outside any scene uses the current scene, as null does.
TweenLayer* TweenLayer::forTarget(const Object* target) {
  GameObject* go = objectOf(target);
  Scene* s = go && go->scene() ? go->scene() : Scene::current();
  return s ? &s->system<TweenLayer>() : nullptr;
}

TweenLayer* TweenLayer::current() {
  Scene* s = Scene::current();
  return s ? &s->system<TweenLayer>() : nullptr;
}

void TweenLayer::add(std::shared_ptr<detail::TweenCore> core) {
  if (!core) return;
  core->layer = this;
  active_.push_back(std::move(core));
}

void TweenLayer::step(detail::TweenCore& c, float dt) {
  if (!c.targetAlive()) {
    c.finishSilently();
    return;
  }
  // Written this way to catch NaN as well as negative steps.
  if (!(dt >= 0)) dt = 0;
  if (!c.delayDone) {
    // With a delay of 0.5 and 0.4 already waited, a step of 0.25 leaves 0.15 for the transition
    // itself.
    c.elapsedDelay += dt;
    if (c.elapsedDelay < c.delay) return;
    // The part of the frame after the delay counts towards the transition.
    dt = c.elapsedDelay - c.delay;
    c.delayDone = true;
  }
  c.gotoPosition(c.position + dt);
}

void TweenLayer::advance(float deltaTime) {
  float unscaled = Time::unscaledDeltaTime();
  // A counter and not a flag, because a callback may call kill and nest a second pass; erasing
  // then would shift the outer loop's indexes.
  ++iterating_;
  // Callbacks may add transitions; those start with the next pass.
  std::size_t n = active_.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::shared_ptr<detail::TweenCore> c = active_[i];  // survives whatever its callbacks do
    if (c->finished || c->parent) continue;
    step(*c, c->ignoreTimeScale ? unscaled : deltaTime);
  }
  --iterating_;
  compact();
}

void TweenLayer::compact() {
  if (iterating_) return;
  std::erase_if(active_,
                [](const std::shared_ptr<detail::TweenCore>& c) { return c->finished || c->parent; });
}

void TweenLayer::onSceneUnload() {
  for (auto& c : active_) {
    if (c->finished || c->parent) continue;
    GameObject* go = c->hasTarget ? objectOf(c->target.get()) : nullptr;
    // The root object decides for its whole hierarchy. Without a target there is no object to
    // survive, so the transition ends too.
    bool survives = go && go->transform()->root()->gameObject()->survivesReload();
    if (!survives) c->finishSilently();
  }
  compact();
}

int TweenLayer::activeCount() const {
  int n = 0;
  for (auto& c : active_) n += !c->finished && !c->parent;
  return n;
}

int TweenLayer::kill(const Object* target, bool complete) {
  if (!target) return 0;
  int n = 0;
  ++iterating_;
  std::size_t count = active_.size();
  // Transitions added by callbacks during the loop lie beyond count and are left running.
  for (std::size_t i = 0; i < count; ++i) {
    std::shared_ptr<detail::TweenCore> c = active_[i];
    if (c->finished || c->parent || !c->hasTarget || c->target.get() != target) continue;
    c->kill(complete);
    ++n;
  }
  --iterating_;
  compact();
  return n;
}

// Unlike kill, this includes transitions without a target.
int TweenLayer::killAll(bool complete) {
  int n = 0;
  ++iterating_;
  std::size_t count = active_.size();
  for (std::size_t i = 0; i < count; ++i) {
    std::shared_ptr<detail::TweenCore> c = active_[i];
    if (c->finished || c->parent) continue;
    c->kill(complete);
    ++n;
  }
  --iterating_;
  compact();
  return n;
}

}  // namespace platform
