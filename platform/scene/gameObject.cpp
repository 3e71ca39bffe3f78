#include "platform/scene/gameObject.h"

#include "platform/core/log.h"
#include "platform/scene/guarded.h"
#include "platform/scene/scene.h"

namespace platform {

GameObject::GameObject(Scene& scene, std::string n) : name(std::move(n)), scene_(&scene) {
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  transform_->gameObject_ = this;
  components_.push_back(std::move(t));
}

GameObject::~GameObject() {
  // Last added goes first; the transform, which the others may read, goes last.
  while (!components_.empty()) components_.pop_back();
}

void GameObject::setLayer(int layer) {
  layer = layer < 0 ? 0 : (layer > 31 ? 31 : layer);
  if (layer == layer_) return;
  layer_ = layer;
  for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->onLayerChanged(layer);
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  refreshActivation(true);
}

void GameObject::dontDestroyOnLoad() { transform_->root()->gameObject()->survivor_ = true; }

void GameObject::attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  if (auto* b = dynamic_cast<Behaviour*>(raw)) scene_->registerBehaviour(b);
  if (constructing_ || !activeInHierarchy_) return;
  if (auto* b = dynamic_cast<Behaviour*>(raw)) {
    b->awoken_ = true;
    detail::guarded("awake", b, [&] { b->awake(); });
    if (b->enabled_ && !b->liveNotified_ && activeInHierarchy_ && b->gameObject_) {
      b->liveNotified_ = true;
      detail::guarded("onEnable", b, [&] { b->onEnable(); });
      if (!b->started_) scene_->queueStart(b);
    }
  } else {
    raw->activeNotified_ = true;
    raw->onActivationChanged(true);
  }
}

void GameObject::refreshActivation(bool allowAwake) {
  Transform* p = transform_->parent();
  bool now = activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
  activeInHierarchy_ = now;
  // While a template or builder is still running, hooks wait for it to finish.
  if (!constructing_) {
    // Hooks may add components: index so the loop sees a stable prefix.
    for (std::size_t i = 0; i < components_.size(); ++i) {
      if (activeInHierarchy_ != now) return;  // a hook flipped us; its own call did the rest
      Component* c = components_[i].get();
      if (auto* b = dynamic_cast<Behaviour*>(c)) {
        if (now) {
          if (!b->awoken_ && allowAwake) {
            b->awoken_ = true;
            detail::guarded("awake", b, [&] { b->awake(); });
          }
          if (b->awoken_ && b->enabled_ && !b->liveNotified_ && activeInHierarchy_) {
            b->liveNotified_ = true;
            detail::guarded("onEnable", b, [&] { b->onEnable(); });
            if (!b->started_) scene_->queueStart(b);
          }
        } else {
          if (b->liveNotified_) {
            b->liveNotified_ = false;
            detail::guarded("onDisable", b, [&] { b->onDisable(); });
          }
          // Routines stop with their object, not with their behaviour's enabled flag.
          if (b->routines_ > 0) scene_->scheduler().stopAll(*b);
        }
      } else if (c != transform_ && c->activeNotified_ != now) {
        c->activeNotified_ = now;
        c->onActivationChanged(now);
      }
    }
  }
  // Copy: hooks may re-parent children.
  auto children = transform_->children();
  for (Transform* child : children)
    if (child->parent() == transform_) child->gameObject()->refreshActivation(allowAwake);
}

}  // namespace platform
