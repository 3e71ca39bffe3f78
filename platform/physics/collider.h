#pragma once
// Colliders: the shapes that queries and trigger contacts see. A collider takes part while it is
// enabled and its object is active in the hierarchy; otherwise it is invisible to everything.
//
// Poses reach physics at each physics step (and at Physics::syncTransforms): a query right after
// moving a transform still sees the old pose. Between two steps every query, whatever order the
// behaviours run in, sees one and the same world, and a frame's many moves cost one re-index per
// step instead of one per move; behaviours that must see a move at once call syncTransforms.
// Shape changes made through a collider's own setters, and handing a mesh to a mesh collider
// (also the mesh it already holds), apply at once; a held mesh that is rebuilt in place without
// being handed over again is picked up at the next step, through the change journal.
#include <cstdint>

#include "platform/physics/geometry.h"
#include "platform/physics/hits.h"
#include "platform/render/mesh.h"
#include "platform/scene/component.h"

namespace platform {

class PhysicsWorld;
class Rigidbody;
struct Matrix4x4;

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool enabled() const { return enabled_; }
  // Disabling takes the collider out of physics at once: no contacts, no exit report; enabling
  // it again while it overlaps something reports a fresh contact at the next step.
  void setEnabled(bool enabled);
  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool trigger);

  // The body that moves this collider: on its own object or the nearest ancestor.
  Rigidbody* attachedRigidbody() const;
  // Enabled, active and registered with the world.
  bool inSimulation() const { return entry_ >= 0; }
  // World bounds as physics last saw them; empty when not in the simulation.
  Bounds bounds() const;
  // A ray against this collider alone (still subject to its pose as physics last saw it).
  bool raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

  // Creation order, process-wide: the order in which results and contacts are reported.
  std::uint64_t serial() const { return serial_; }

  void onActivationChanged(bool activeInHierarchy) override;
  void onRemoved() override;
  void onLayerChanged(int layer) override;

 protected:
  // Refreshes the world shape now if the collider is in the simulation.
  void shapeChanged();
  // Writes the world shape for the object's current matrix.
  virtual void buildShape(const Matrix4x4& localToWorld, geom::Shape& out) const = 0;
  // Mesh colliders: the mesh physics follows, and the word that it is about to be another one
  // (before the old one is let go of, which may free it).
  virtual const Mesh* followedMesh() const { return nullptr; }
  void followedMeshChanging(const Mesh* next);

 private:
  friend class PhysicsWorld;
  void updateMembership();

  bool enabled_ = true;
  bool isTrigger_ = false;
  bool active_ = false;   // last activation state the scene told us
  bool removed_ = false;  // about to be destroyed: never rejoins
  PhysicsWorld* world_ = nullptr;
  int entry_ = -1;
  std::uint64_t serial_;
  geom::Shape shape_;
};

class SphereCollider final : public Collider {
 public:
  Vector3 center() const { return center_; }
  void setCenter(Vector3 c);
  float radius() const { return radius_; }
  // The world radius is radius times the largest absolute axis scale.
  void setRadius(float r);

 protected:
  void buildShape(const Matrix4x4& m, geom::Shape& out) const override;

 private:
  Vector3 center_;
  float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
 public:
  enum Direction { XAxis = 0, YAxis = 1, ZAxis = 2 };
  Vector3 center() const { return center_; }
  void setCenter(Vector3 c);
  float radius() const { return radius_; }
  void setRadius(float r);
  // Total length including the two caps; below 2 * radius the capsule is a sphere.
  float height() const { return height_; }
  void setHeight(float h);
  int direction() const { return direction_; }
  void setDirection(int axis);

 protected:
  void buildShape(const Matrix4x4& m, geom::Shape& out) const override;

 private:
  Vector3 center_;
  float radius_ = 0.5f;
  float height_ = 2;
  int direction_ = YAxis;
};

class BoxCollider final : public Collider {
 public:
  Vector3 center() const { return center_; }
  void setCenter(Vector3 c);
  Vector3 size() const { return size_; }
  void setSize(Vector3 s);

 protected:
  void buildShape(const Matrix4x4& m, geom::Shape& out) const override;

 private:
  Vector3 center_;
  Vector3 size_ = Vector3::one();
};

// Tested triangle by triangle, front faces only for rays and sweeps (both sides for overlaps).
// Triangles whose indices fall outside the vertex list are ignored, with one warning.
class MeshCollider final : public Collider {
 public:
  const MeshPtr& sharedMesh() const { return mesh_; }
  // Reads the mesh at once, also when it is the mesh already held (the rebuild-then-reassign
  // pattern of meshes that are cut or edited often).
  void setSharedMesh(MeshPtr mesh);

 protected:
  void buildShape(const Matrix4x4& m, geom::Shape& out) const override;
  const Mesh* followedMesh() const override { return mesh_.get(); }

 private:
  MeshPtr mesh_;
  mutable bool warned_ = false;
};

}  // namespace platform
