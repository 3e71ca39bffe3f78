#pragma once
// Rigidbody: a body that the physics step moves. A kinematic body moves where its owner puts it
// (movePosition, or the transform) and nothing pushes it; a non-kinematic one also integrates its
// velocity under gravity each step (v += g * dt, then x += v * dt) and its angular velocity, and
// is then pushed out of the solid colliders it overlaps (see world.h). A collider on the body's
// object or below it moves with the body and makes trigger and solid contacts possible.
#include "platform/core/quaternion.h"
#include "platform/scene/component.h"

namespace platform {

class PhysicsWorld;

enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

class Rigidbody final : public Component {
 public:
  Rigidbody() = default;
  ~Rigidbody() override;

  // The body's pose is its object's world pose. Setting it teleports at once.
  Vector3 position() const;
  void setPosition(Vector3 p);
  Quaternion rotation() const;
  void setRotation(Quaternion q);

  // Stored and applied in the next physics step; the last call before a step wins, and reads
  // return the old pose until then. Kinematic and non-kinematic bodies alike jump to the target
  // (no sweep); the velocity is left as it was. A non-kinematic body's solid contacts are then
  // resolved in the same step, so it ends the step pushed out of what it moved into.
  void movePosition(Vector3 p);
  void moveRotation(Quaternion q);

  // World units per second; the angular velocity is in radians per second about a world axis.
  // Both are kept on kinematic bodies but do not move them.
  Vector3 velocity() const { return velocity_; }
  void setVelocity(Vector3 v) { velocity_ = v; }
  Vector3 angularVelocity() const { return angularVelocity_; }
  void setAngularVelocity(Vector3 w) { angularVelocity_ = w; }

  bool isKinematic() const { return kinematic_; }
  void setIsKinematic(bool k) { kinematic_ = k; }
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool g) { useGravity_ = g; }
  float mass() const { return mass_; }
  void setMass(float m) { mass_ = m > 1e-7f ? m : 1e-7f; }
  // Linear and angular damping per second (0 and 0.05 by default).
  float drag() const { return drag_; }
  void setDrag(float d) { drag_ = d > 0 ? d : 0; }
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float d) { angularDrag_ = d > 0 ? d : 0; }
  // Kept for the scene's settings; contacts are resolved at the end of each step in every mode.
  CollisionDetectionMode collisionDetectionMode() const { return detection_; }
  void setCollisionDetectionMode(CollisionDetectionMode m) { detection_ = m; }

  bool inSimulation() const { return world_ != nullptr; }

  void onActivationChanged(bool activeInHierarchy) override;
  void onRemoved() override;

 private:
  friend class PhysicsWorld;
  void step(float dt, Vector3 gravity);

  Vector3 velocity_;
  Vector3 angularVelocity_;
  Vector3 pendingPosition_;
  Quaternion pendingRotation_;
  bool hasPendingPosition_ = false;
  bool hasPendingRotation_ = false;
  bool kinematic_ = false;
  bool useGravity_ = true;
  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  CollisionDetectionMode detection_ = CollisionDetectionMode::Discrete;
  bool removed_ = false;
  int solverSlot_ = -1;  // the world's solid pass: this body's place in it
  PhysicsWorld* world_ = nullptr;
};

}  // namespace platform
