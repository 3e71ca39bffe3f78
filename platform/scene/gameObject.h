#pragma once
// GameObject: a named node of the scene with a tag, a physics layer, an own active flag, and the
// components it owns. Its Transform always exists and is its first component.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/scene/transform.h"

namespace platform {

class Scene;

class GameObject final : public Object {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  bool compareTag(const std::string& t) const { return tag == t; }
  // Physics layer index 0..31 (a mask bit is 1 << layer); out-of-range values are clamped.
  int layer() const { return layer_; }
  void setLayer(int layer);

  Transform* transform() const { return transform_; }
  Scene* scene() const { return scene_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Runs awake (first activation only), onEnable and onDisable inside the call.
  void setActive(bool active);

  // Constructs T with args and attaches it. On an active object outside a template's build,
  // awake and onEnable run before this returns.
  template <class T, class... A>
  T* addComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T> && !std::is_same_v<T, Transform>);
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    if constexpr (std::is_base_of_v<Behaviour, T>)
      static_cast<Behaviour*>(raw)->phases_ = detail::phaseMask<T>();
    attach(std::move(c));
    return raw;
  }
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> r;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) r.push_back(t);
    return r;
  }
  // Depth-first, this object first; inactive objects are skipped unless includeInactive.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* getComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Survives scene reloads (applies to the object's root).
  void dontDestroyOnLoad();
  bool survivesReload() const { return survivor_; }

 private:
  friend class Scene;
  friend class Transform;
  friend class Behaviour;
  void attach(std::unique_ptr<Component> c);
  // Brings every component in line with the object's active-in-hierarchy state.
  void refreshActivation(bool allowAwake);

  Scene* scene_;
  Transform* transform_;
  std::vector<std::unique_ptr<Component>> components_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool survivor_ = false;
  bool constructing_ = false;  // built by a template or scene builder that has not finished
  std::size_t listIndex_ = 0;  // place in the scene's creation order
};

inline Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }
inline Scene* Component::scene() const { return gameObject_ ? gameObject_->scene() : nullptr; }
inline const std::string& Component::name() const { return gameObject_->name; }
inline const std::string& Component::tag() const { return gameObject_->tag; }
inline bool Component::compareTag(const std::string& t) const { return gameObject_ && gameObject_->tag == t; }
template <class T>
T* Component::getComponent() const {
  return gameObject_ ? gameObject_->getComponent<T>() : nullptr;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = getComponent<T>()) return t;
  for (Transform* c : transform_->children())
    if (auto* t = c->gameObject()->getComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> r;
  if (!includeInactive && !activeInHierarchy_) return r;
  for (T* t : getComponents<T>()) r.push_back(t);
  for (Transform* c : transform_->children())
    for (T* t : c->gameObject()->getComponentsInChildren<T>(includeInactive)) r.push_back(t);
  return r;
}

template <class T>
T* GameObject::getComponentInParent() const {
  for (Transform* t = transform_; t; t = t->parent())
    if (auto* c = t->gameObject()->getComponent<T>()) return c;
  return nullptr;
}

}  // namespace platform
