#pragma once
// NavMeshWorld: the scene's navigation system (scene.system<NavMeshWorld>()). It holds the
// navigation data that surfaces have built and added, one DetourCrowd per mesh for the agents
// standing on it, and runs the agent pass of every frame. NavMesh is the flat form for
// behaviours, over the current scene.
//
//   NavMeshHit hit;
//   if (NavMesh::samplePosition(p, hit, 100, NavMesh::allAreas)) walker->setPosition(hit.position);
#include <memory>
#include <vector>

#include "platform/core/frameSystem.h"
#include "platform/nav/navMeshData.h"

class dtCrowd;

namespace platform {

class Scene;
class NavMeshAgent;

class NavMeshWorld final : public FrameSystem {
 public:
  explicit NavMeshWorld(Scene& scene);
  ~NavMeshWorld() override;
  NavMeshWorld(const NavMeshWorld&) = delete;
  NavMeshWorld& operator=(const NavMeshWorld&) = delete;

  // Makes the data walkable; returns its id (> 0). Enabled agents that stand nowhere yet try to
  // bind to it.
  int addData(NavMeshDataPtr data);
  // Agents on it leave the mesh.
  void removeData(int id);
  int dataCount() const { return static_cast<int>(instances_.size()); }
  const NavMeshData* data(int id) const;
  // Every mesh added, in the order added.
  std::vector<const NavMeshData*> allData() const;
  // Bumped whenever data is added or removed (the debug view redraws then).
  int version() const { return version_; }

  // The nearest point over every mesh; see NavMeshData::samplePosition.
  bool samplePosition(Vector3 position, NavMeshHit& hit, float maxDistance, int areaMask) const;

  int agentCount() const;
  void agents(float deltaTime) override;

 private:
  friend class NavMeshAgent;
  struct Instance;
  bool bind(NavMeshAgent& a, bool logFailure);
  void unbind(NavMeshAgent& a);
  void forget(NavMeshAgent& a);
  Instance* instance(int id) const;
  dtCrowd* crowdOf(int id) const;
  const NavMeshData* dataOf(int id) const { return data(id); }
  bool grow(Instance& in);
  void rebindWaiting();
  void beforeStep(Instance& in, NavMeshAgent& a, int slot, float dt);
  void afterStep(Instance& in, NavMeshAgent& a, int slot, float dt);

  Scene& scene_;
  std::vector<std::unique_ptr<Instance>> instances_;
  std::vector<NavMeshAgent*> waiting_;  // live agents that stand on no mesh
  int nextId_ = 1;
  int version_ = 0;
};

class NavMesh {
 public:
  static constexpr int allAreas = -1;
  // The nearest mesh point within maxDistance over the areas in areaMask, in the current
  // scene; false when there is none (then hit is not to be used).
  static bool samplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask);
  // The current scene's world (made on first use), or null without a scene.
  static NavMeshWorld* world();
};

}  // namespace platform
