/*
 * Keeps poses lazy: a setter stores local values and calls invalidate(), which marks the subtree
 * dirty and tells watchers, and the next read rebuilds the world pose in updateWorld().
 * World-space setters first convert their argument into the parent's space, then go through the
 * local setters. Hierarchy changes keep parent_ and the parent's children_ in step.
 */
#include "platform/scene/transform.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/scene/gameObject.h"

namespace platform {

void Transform::invalidate() {
  // A dirty transform has dirty descendants, and one reported in this epoch has reported
  // descendants: the walk stops where both hold, so moving a parent many times in a frame walks
  // its subtree once.
  const std::uint64_t epoch = ChangeJournal::epoch();
  const bool report = reportedEpoch_ != epoch;
  if (dirty_ && !report) return;
  // Only a clean transform gets a new version, so a descendant nobody has read since the last move
  // keeps its number.
  if (!dirty_) {
    dirty_ = true;
    ++version_;
  }
  if (report) {
    reportedEpoch_ = epoch;
    watchers_.notify(Change::Moved);
  }
  for (Transform* c : children_) c->invalidate();
}

void Transform::addWatcher(ChangeJournal& journal, std::uint32_t item) {
  watchers_.add(journal, item);
  // The walk must reach the new watcher on the next move from any ancestor.
  for (Transform* t = this; t; t = t->parent_) t->reportedEpoch_ = 0;
}

// Cleans dirty ancestors first by recursion, up to the nearest clean one.
void Transform::updateWorld() const {
  if (!dirty_) return;
  Matrix4x4 local = Matrix4x4::trs(localPosition_, localRotation_, localScale_);
  if (parent_) {
    // This call must come first: it brings the parent up to date, and the next two lines read the
    // parent's cached rotation and scale directly.
    world_ = parent_->localToWorldMatrix() * local;
    worldRotation_ = Quaternion::normalize(parent_->worldRotation_ * localRotation_);
    worldScale_ = Vector3::scale(parent_->worldScale_, localScale_);
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  dirty_ = false;
}

std::uint64_t Transform::worldVersion() const {
  // Reading the version cleans the transform, so that the next change bumps it again.
  updateWorld();
  return version_;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
  updateWorld();
  return world_;
}

Vector3 Transform::position() const {
  const Matrix4x4& m = localToWorldMatrix();
  return {m.m(0, 3), m.m(1, 3), m.m(2, 3)};
}

// With an unrotated, unscaled parent at (10, 0, 0), a world position of (12, 0, 0) is stored as
// the local (2, 0, 0).
void Transform::setPosition(Vector3 p) {
  if (parent_)
    setLocalPosition(parent_->worldToLocalMatrix().multiplyPoint3x4(p));
  else
    setLocalPosition(p);
}

Quaternion Transform::rotation() const {
  updateWorld();
  return worldRotation_;
}

void Transform::setRotation(Quaternion q) {
  if (parent_)
    setLocalRotation(Quaternion::inverse(parent_->rotation()) * q);
  else
    setLocalRotation(q);
}

Vector3 Transform::lossyScale() const {
  updateWorld();
  return worldScale_;
}

// The order does not matter, since each conversion depends on the parent alone.
void Transform::setPositionAndRotation(Vector3 p, Quaternion q) {
  setPosition(p);
  setRotation(q);
}

void Transform::setLocalPosition(Vector3 p) {
  localPosition_ = p;
  dirty_ = false;  // force the bump even when a read left it clean
  invalidate();
}

void Transform::setLocalRotation(Quaternion q) {
  // A root copies this value unchanged into its world rotation, so it has to be unit length
  // already.
  localRotation_ = Quaternion::normalize(q);
  dirty_ = false;
  invalidate();
}

void Transform::setLocalScale(Vector3 s) {
  localScale_ = s;
  dirty_ = false;
  invalidate();
}

void Transform::lookAt(Vector3 p, Vector3 worldUp) {
  Vector3 d = p - position();
  // The limit is on the squared distance: a target within a millionth of a unit gives no usable
  // direction, and the rotation stays.
  if (d.sqrMagnitude() < 1e-12f) return;
  setRotation(Quaternion::lookRotation(d, worldUp));
}

void Transform::translate(Vector3 v, bool relativeToWorld) {
  // A local v is rotated but not scaled, so (1, 0, 0) moves one world unit even when the object's
  // scale is 2.
  setPosition(position() + (relativeToWorld ? v : transformDirection(v)));
}

void Transform::rotate(Vector3 e, bool relativeToWorld) {
  Quaternion q = Quaternion::euler(e);
  if (relativeToWorld)
    setRotation(q * rotation());
  else
    setLocalRotation(localRotation_ * q);
}

// Only unlinks, keeping the order of the remaining siblings. The cached world pose still reflects
// the old parent until the caller invalidates, as setParent does.
void Transform::detachFromParent() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
}

// A transform counts as a child of itself, which lets setParent refuse both cases with one test. A
// null ancestor gives false.
bool Transform::isChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

void Transform::setParent(Transform* p, bool worldPositionStays) {
  if (p == parent_) {
    setAsLastSibling();
    return;
  }
  // A cycle would make the walks up parent_ and down children_ endless.
  if (p && p->isChildOf(this)) {
    Log::error("Cannot parent " + gameObject()->name + " under itself or one of its children");
    return;
  }
  Vector3 wp;
  Quaternion wr;
  Vector3 ws;
  // The world pose must be read before the unlinking, while the old parent can still supply it.
  if (worldPositionStays) {
    wp = position();
    wr = rotation();
    ws = lossyScale();
  }
  detachFromParent();
  parent_ = p;
  if (p) p->children_.push_back(this);
  if (worldPositionStays) {
    if (p) {
      localPosition_ = p->worldToLocalMatrix().multiplyPoint3x4(wp);
      localRotation_ = Quaternion::normalize(Quaternion::inverse(p->rotation()) * wr);
      Vector3 ps = p->lossyScale();
      // World scale 6 under a parent scale of 2 gives 3. A parent scale of 0 cannot be undone, so
      // that axis becomes 0 rather than infinite.
      auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
      localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  // The local fields were written without their setters, so the version is bumped and watchers are
  // told once, here.
  dirty_ = false;
  invalidate();
  gameObject()->refreshActivation(true);
}

Transform* Transform::getChild(int index) const {
  if (index < 0 || index >= childCount()) {
    Log::error("Transform child out of bounds");
    return nullptr;
  }
  return children_[index];
}

// For "a/b" the first pass matches "a" and the second, with no slash left, returns its child "b".
// There is no backtracking: if the first "a" lacks a "b", a later sibling "a" is not tried.
Transform* Transform::find(std::string_view path) const {
  const Transform* at = this;
  while (at) {
    auto slash = path.find('/');
    std::string_view seg = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : at->children_)
      if (c->gameObject()->name == seg) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    if (slash == std::string_view::npos) return const_cast<Transform*>(next);
    at = next;
    path = path.substr(slash + 1);
  }
  return nullptr;
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

int Transform::getSiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::setSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  // Clamped after the removal: among three siblings the highest index is now 2, so the
  // childCount() passed by setAsLastSibling lands at the end.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

void Transform::setAsLastSibling() {
  if (parent_) setSiblingIndex(parent_->childCount());
}

}  // namespace platform
