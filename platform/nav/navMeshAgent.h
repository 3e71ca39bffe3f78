#pragma once
// NavMeshAgent: a component that walks its object over the navigation mesh. While it is enabled
// and its object is active it binds to the nearest mesh point within a small range (the object
// snaps there, raised by baseOffset); the scene's NavMeshWorld moves it every frame, after the
// per-frame work and before the after-update pass, with DetourCrowd's steering and avoidance.
//
//   auto* agent = go->addComponent<NavMeshAgent>();   // binds now if a mesh lies under go
//   if (agent->isOnNavMesh()) agent->setDestination(target);
//   bool arrived = !agent->pathPending() && agent->remainingDistance() <= agent->stoppingDistance;
//
// - setDestination returns false (with an error log) on an agent that is disabled, inactive or
//   off the mesh; the target is snapped to the mesh; the path is found during the next agent
//   pass, and until then pathPending() is true and remainingDistance() keeps its last value.
// - remainingDistance() is the length along the path to its end (the partial end when the
//   target cannot be reached); infinity while the end lies beyond the corners known yet; 0 with
//   no path.
// - isStopped halts the agent and keeps its path; setDestination does not clear it.
// - Moving the object's transform moves the agent to the nearest mesh point there, keeping its
//   destination; warp() moves it and drops the path.
#include <limits>

#include "platform/core/vector.h"
#include "platform/scene/component.h"

namespace platform {

class NavMeshWorld;

class NavMeshAgent final : public Component {
 public:
  NavMeshAgent() = default;
  ~NavMeshAgent() override;

  // Settings, read by every agent pass.
  float speed = 3.5f;
  float angularSpeed = 120.0f;  // degrees per second, for turning the object along its velocity
  float acceleration = 8.0f;
  float stoppingDistance = 0;
  float radius = 0.5f;
  float height = 2.0f;
  float baseOffset = 0;  // the object stands this high above the mesh point
  bool autoBraking = true;
  bool obstacleAvoidance = true;
  bool updatePosition = true;
  bool updateRotation = true;
  int areaMask = -1;  // the areas the agent may walk on (bit i = area i)

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const { return enabled_ && active_; }
  bool isOnNavMesh() const { return slot_ >= 0; }

  bool setDestination(Vector3 target);
  // The snapped target of the current path request (the object's position without one).
  Vector3 destination() const;
  bool pathPending() const;
  bool hasPath() const;
  float remainingDistance() const;

  bool isStopped() const { return stopped_; }
  void setIsStopped(bool stopped) { stopped_ = stopped; }

  // The simulated world velocity; setting it replaces the current one, and steering goes on
  // from there.
  Vector3 velocity() const;
  void setVelocity(Vector3 v);

  // Moves the agent to the mesh point nearest p and drops its path; false if none is near.
  bool warp(Vector3 p);

  void onActivationChanged(bool activeInHierarchy) override;
  void onRemoved() override;

  static constexpr float infinity = std::numeric_limits<float>::infinity();

 private:
  friend class NavMeshWorld;
  void refresh();

  bool enabled_ = true;
  bool active_ = false;
  bool removed_ = false;
  bool stopped_ = false;
  NavMeshWorld* world_ = nullptr;  // set while the agent wants a mesh (live)
  int instance_ = 0;               // the mesh it stands on (world's id), 0 when off the mesh
  int slot_ = -1;                  // its index in that mesh's crowd
  bool hasTarget_ = false;
  bool arrived_ = false;
  Vector3 target_;
  float remaining_ = 0;
  Vector3 lastWritten_;
};

}  // namespace platform
