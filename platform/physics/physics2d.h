#pragma once
// The planar physics: colliders that live on the x-y plane of their transform (z is ignored),
// and a box sweep over them. It serves rectangle cuts into flat outlines, so it has no bodies
// and no contacts, and it tests every 2D collider (there are few); poses are read at query time.
//
//   auto* box = go->addComponent<BoxCollider2D>();  box->setSize({2, 1});
//   for (auto& hit : Physics2D::boxCastAll({0, 0}, {1, 1}, 30, {1, 0}, 0, 1 << 8)) ...
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/vector.h"
#include "platform/physics/layers.h"
#include "platform/scene/component.h"

namespace platform {

class PhysicsWorld;
class Collider2D;

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Transform* transform = nullptr;
  Vector2 point;     // first touching point (the box's centre for start overlaps)
  Vector2 normal;    // surface normal at the touch (-direction for start overlaps)
  Vector2 centroid;  // the box's centre when it touches
  float distance = 0;
  float fraction = 0;  // distance / the cast's distance (0 when that is 0 or unbounded)
  explicit operator bool() const { return collider != nullptr; }
};

class Collider2D : public Component {
 public:
  Collider2D();
  ~Collider2D() override;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool t) { isTrigger_ = t; }
  Vector2 offset() const { return offset_; }
  void setOffset(Vector2 o) { offset_ = o; }
  bool inSimulation() const { return world_ != nullptr; }
  std::uint64_t serial() const { return serial_; }

  // The filled outline in world x-y: one or more closed paths, filled even-odd.
  std::vector<std::vector<Vector2>> worldPaths() const;

  void onActivationChanged(bool activeInHierarchy) override;
  void onRemoved() override;

 protected:
  virtual void localPaths(std::vector<std::vector<Vector2>>& out) const = 0;

 private:
  friend class PhysicsWorld;
  void updateMembership();
  bool enabled_ = true;
  bool isTrigger_ = false;
  bool active_ = false;
  bool removed_ = false;
  Vector2 offset_;
  PhysicsWorld* world_ = nullptr;
  std::uint64_t serial_;
};

class BoxCollider2D final : public Collider2D {
 public:
  Vector2 size() const { return size_; }
  void setSize(Vector2 s) { size_ = s; }

 protected:
  void localPaths(std::vector<std::vector<Vector2>>& out) const override;

 private:
  Vector2 size_{1, 1};
};

// A filled polygon, convex or not, of one or more closed paths (even-odd: inner paths are holes).
class PolygonCollider2D final : public Collider2D {
 public:
  int pathCount() const { return static_cast<int>(paths_.size()); }
  void setPathCount(int n) { paths_.resize(n < 0 ? 0 : static_cast<std::size_t>(n)); }
  std::vector<Vector2> getPath(int index) const;
  void setPath(int index, std::vector<Vector2> points);
  // Path 0.
  std::vector<Vector2> points() const { return getPath(0); }
  void setPoints(std::vector<Vector2> points) { setPath(0, std::move(points)); }

 protected:
  void localPaths(std::vector<std::vector<Vector2>>& out) const override;

 private:
  std::vector<std::vector<Vector2>> paths_{
      std::vector<Vector2>{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}};
};

// Flat calls over the current scene's world.
class Physics2D {
 public:
  static constexpr float infinity = std::numeric_limits<float>::infinity();
  // Every 2D collider on the mask that a box of `size`, turned by `angle` degrees about its
  // centre `origin`, touches when swept along `direction` for `distance`. Colliders the box
  // touches at the start come first with distance 0; the rest by distance.
  static std::vector<RaycastHit2D> boxCastAll(Vector2 origin, Vector2 size, float angle, Vector2 direction,
                                              float distance = infinity,
                                              int layerMask = LayerMask::defaultRaycastLayers);
  // The nearest such hit (start overlaps included), or an empty hit.
  static RaycastHit2D boxCast(Vector2 origin, Vector2 size, float angle, Vector2 direction,
                              float distance = infinity, int layerMask = LayerMask::defaultRaycastLayers);
  static std::vector<Collider2D*> overlapBoxAll(Vector2 point, Vector2 size, float angle,
                                                int layerMask = LayerMask::defaultRaycastLayers);
};

namespace geom2d {
// Internal, exposed for the world: a box sweep against one filled outline.
struct Box2 {
  Vector2 center, u, v;  // u, v: unit axes
  Vector2 half;
};
enum class Sweep2 { Miss, StartOverlap, Hit };
Sweep2 sweepBox(const Box2& box, Vector2 dir, float maxDistance,
                const std::vector<std::vector<Vector2>>& paths, float& distance, Vector2& point,
                Vector2& normal);
}  // namespace geom2d

}  // namespace platform
