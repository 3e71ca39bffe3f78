#pragma once
// Transform: the place of an object in the hierarchy and in the world. Local values are stored;
// world values are derived through a cached matrix that is invalidated down the subtree.
// Systems that keep a copy of a world pose (batched drawing, colliders) watch the transform: a
// change of its world pose notes their item in their ChangeJournal, once until they next look.
#include <string_view>
#include <vector>

#include "platform/core/changeJournal.h"
#include "platform/core/matrix.h"
#include "platform/scene/component.h"

namespace platform {

class Transform final : public Component {
 public:
  Transform() = default;

  // World pose.
  Vector3 position() const;
  void setPosition(Vector3 p);
  Quaternion rotation() const;
  void setRotation(Quaternion q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vector3 e) { setRotation(Quaternion::euler(e)); }
  // World scale as the product of local scales (exact without skew).
  Vector3 lossyScale() const;
  void setPositionAndRotation(Vector3 p, Quaternion q);

  // Local pose, relative to the parent.
  Vector3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vector3 p);
  Quaternion localRotation() const { return localRotation_; }
  void setLocalRotation(Quaternion q);
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  Vector3 localScale() const { return localScale_; }
  void setLocalScale(Vector3 s);

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  void lookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::up());
  void lookAt(const Transform& target, Vector3 worldUp = Vector3::up()) {
    lookAt(target.position(), worldUp);
  }

  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
  Vector3 transformPoint(Vector3 p) const { return localToWorldMatrix().multiplyPoint3x4(p); }
  Vector3 inverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().multiplyPoint3x4(p); }
  Vector3 transformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 inverseTransformDirection(Vector3 d) const { return Quaternion::inverse(rotation()) * d; }
  Vector3 transformVector(Vector3 v) const { return localToWorldMatrix().multiplyVector(v); }

  // Moves along v in the object's own axes (relativeToWorld: in world axes).
  void translate(Vector3 v, bool relativeToWorld = false);
  // rot = rot * euler(e) in the object's own axes (relativeToWorld: euler(e) * rot).
  void rotate(Vector3 eulers, bool relativeToWorld = false);

  // Hierarchy.
  Transform* parent() const { return parent_; }
  // worldPositionStays keeps the world pose and recomputes the local one; false keeps the local
  // values. The child becomes the last sibling. Parenting under oneself or a descendant is
  // refused with an error log.
  void setParent(Transform* p, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  // Out-of-range indices log an error and return null.
  Transform* getChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  // "a/b/c": direct children at each step, exact name, first match in sibling order.
  Transform* find(std::string_view path) const;
  Transform* root() const;
  bool isChildOf(const Transform* ancestor) const;
  int getSiblingIndex() const;
  void setSiblingIndex(int index);
  void setAsLastSibling();

  // Changes whenever this transform's world pose may have changed (its own or an ancestor's
  // move), for a cache that compares it with the value it saw.
  std::uint64_t worldVersion() const;

  // Every later change of the world pose (its own move, an ancestor's, re-parenting) notes item
  // in journal with Change::Moved. The watcher reads the current pose itself. Remove the watch
  // before the journal or the watcher goes.
  void addWatcher(ChangeJournal& journal, std::uint32_t item);
  void removeWatcher(ChangeJournal& journal, std::uint32_t item) { watchers_.remove(journal, item); }
  const Watchers& watchers() const { return watchers_; }

 private:
  friend class GameObject;
  friend class Scene;
  void invalidate();
  void updateWorld() const;
  void detachFromParent();

  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;

  mutable Matrix4x4 world_;
  mutable Quaternion worldRotation_;
  mutable Vector3 worldScale_ = Vector3::one();
  mutable bool dirty_ = true;
  std::uint64_t version_ = 1;
  Watchers watchers_;
  // The journal epoch in which this subtree's watchers were last told of a move: until some
  // system looks, telling them again would add nothing.
  std::uint64_t reportedEpoch_ = 0;
};

}  // namespace platform
