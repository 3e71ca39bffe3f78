#pragma once
// Component: the base of everything attached to a GameObject.
#include <string>

#include "platform/scene/ref.h"

namespace platform {

class GameObject;
class Transform;
class Scene;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  Scene* scene() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool compareTag(const std::string& tag) const;

  template <class T>
  T* getComponent() const;

  // Engine-level notifications for components that are not behaviours (colliders, renderers,
  // agents): the object's active-in-hierarchy state changed, or the component is about to go.
  virtual void onActivationChanged(bool /*activeInHierarchy*/) {}
  virtual void onRemoved() {}
  // The object's physics layer changed (physics keeps a copy next to its shapes).
  virtual void onLayerChanged(int /*layer*/) {}

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* gameObject_ = nullptr;
  bool activeNotified_ = false;
};

}  // namespace platform
