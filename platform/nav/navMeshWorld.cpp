/*
 * Keeps one Instance per registered navigation mesh and moves agents over them with a Detour crowd
 * for each mesh. An agent is bound to the mesh nearest to it and takes a crowd slot there; one
 * that finds no mesh in reach goes on the waiting list, which is tried again when data is added.
 * Each step has three passes per mesh: beforeStep hands the agents' settings to the crowd, the
 * crowd updates, and afterStep settles arrival and writes the transforms. An agent's instance_ and
 * slot_ mirror the slots table, so the two must change together.
 */
#include "platform/nav/navMeshWorld.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/log.h"
#include "platform/core/quaternion.h"
#include "platform/nav/navMeshAgent.h"
#include "platform/scene/gameObject.h"
#include "platform/scene/scene.h"

namespace platform {

namespace {

// The size of a mesh's first crowd. A full crowd is replaced by one of twice the size: 128, 256,
// 512.
constexpr int firstCapacity = 128;
// Within this of its end an agent has arrived and is put exactly there.
constexpr float arriveDistance = 0.05f;

// A crowd comes from dtAllocCrowd, so it has to go back through dtFreeCrowd and not through
// delete.
struct CrowdDeleter {
  void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

Vector3 vec(const float* v) { return {v[0], v[1], v[2]}; }

// True while a target has been asked for but its path is not ready. afterStep then keeps the old
// remaining distance, since remainingOf would report 0 for these states.
bool pending(const dtCrowdAgent& ag) {
  return ag.targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
         ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// The length from the agent along its path corners to the end; infinity when the end is not
// among the corners known yet.
float remainingOf(const dtCrowdAgent& ag) {
  if (ag.state != DT_CROWDAGENT_STATE_WALKING || ag.targetState != DT_CROWDAGENT_TARGET_VALID) return 0;
  // Without corners the straight line to the corridor's target stands in for the path.
  if (ag.ncorners == 0) return Vector3::distance(vec(ag.npos), vec(ag.corridor.getTarget()));
  float sum = Vector3::distance(vec(ag.npos), vec(&ag.cornerVerts[0]));
  // With the first corner 3 away and the next 4 further on, the sum is 7.
  for (int i = 1; i < ag.ncorners; ++i)
    sum += Vector3::distance(vec(&ag.cornerVerts[(i - 1) * 3]), vec(&ag.cornerVerts[i * 3]));
  // The crowd keeps only the next few corners, so on a long path the last one known is not the
  // end. Braking and arrival both test for a finite distance and so wait until the end comes into
  // view.
  if (!(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return NavMeshAgent::infinity;
  return sum;
}

}  // namespace

// One mesh with its crowd. The index into slots and holding is the crowd's own agent index, and
// held has three floats for each. The crowd points at the mesh inside data, so it is declared
// after data and is destroyed first.
struct NavMeshWorld::Instance {
  int id = 0;
  NavMeshDataPtr data;
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
  int capacity = 0;
  std::vector<NavMeshAgent*> slots;
  std::vector<int> filterMasks;  // the area mask of each of the crowd's query filters
  std::vector<float> held;       // positions of halted agents, kept across the step
  std::vector<unsigned char> holding;

  // Builds the new crowd in a local and touches the members only once it has succeeded, so a
  // failure leaves the tables as they were. Success empties slots; grow copies them beforehand.
  bool makeCrowd(int cap) {
    std::unique_ptr<dtCrowd, CrowdDeleter> c(dtAllocCrowd());
    // The crowd's neighbour grid has cells of three times this radius: about twice the radius
    // the mesh was built for keeps a neighbour query to a few cells of a few agents each.
    const float maxAgentRadius = std::max(data->settings().agentRadius * 2.0f, 0.5f);
    if (!c || !c->init(cap, maxAgentRadius, data->navMesh())) return false;
    // Avoidance quality, low to high. Agents use the lowest (six sampled velocities): with
    // separation and the crowd's collision pass it keeps agents apart, and hundreds of them
    // within a couple of milliseconds a frame.
    const unsigned char divs[4] = {5, 5, 7, 7}, rings[4] = {1, 2, 2, 3}, depth[4] = {1, 2, 3, 3};
    for (int i = 0; i < 4; ++i) {
      // Starting from the crowd's own parameters keeps the fields that are not set here.
      dtObstacleAvoidanceParams p = *c->getObstacleAvoidanceParams(i);
      p.velBias = 0.5f;
      p.adaptiveDivs = divs[i];
      p.adaptiveRings = rings[i];
      p.adaptiveDepth = depth[i];
      c->setObstacleAvoidanceParams(i, &p);
    }
    // A new crowd starts with default filters. Setting the masks again keeps the filter indices
    // handed out earlier valid after the crowd has grown.
    for (std::size_t i = 0; i < filterMasks.size(); ++i)
      c->getEditableFilter(static_cast<int>(i))
          ->setIncludeFlags(static_cast<unsigned short>(filterMasks[i] & 0xffff));
    crowd = std::move(c);
    capacity = cap;
    slots.assign(static_cast<std::size_t>(cap), nullptr);
    held.assign(static_cast<std::size_t>(cap) * 3, 0);
    holding.assign(static_cast<std::size_t>(cap), 0);
    return true;
  }

  // Gives the index of the crowd filter for an area mask, sharing it between agents with equal
  // masks. With the masks {-1, 5} an agent asking for 5 gets index 1. Detour's flags have 16 bits,
  // so only the low 16 bits of a mask count, and -1 accepts every flag.
  int filterFor(int areaMask) {
    for (std::size_t i = 0; i < filterMasks.size(); ++i)
      if (filterMasks[i] == areaMask) return static_cast<int>(i);
    if (static_cast<int>(filterMasks.size()) >= DT_CROWD_MAX_QUERY_FILTER_TYPE) return 0;
    filterMasks.push_back(areaMask);
    int i = static_cast<int>(filterMasks.size()) - 1;
    if (crowd) crowd->getEditableFilter(i)->setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    return i;
  }

  // Translates an agent's settings into crowd parameters. beforeStep calls this for each step, so
  // a changed speed or radius takes effect at the next one. The lower bounds keep radius and
  // height above zero and speed and acceleration from going negative.
  dtCrowdAgentParams paramsFor(const NavMeshAgent& a) {
    dtCrowdAgentParams p;
    std::memset(&p, 0, sizeof(p));
    p.radius = std::max(a.radius, 0.01f);
    p.height = std::max(a.height, 0.01f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = std::max(a.speed, 0.0f);
    // A radius of 0.5 looks for neighbours within 3 units.
    p.collisionQueryRange = p.radius * 6.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    // No visibility or topology shortcuts: the corridor's paths are already pulled taut, and the
    // shortcuts cost a ray cast per agent per frame.
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS;
    // Separation goes with avoidance: an agent with avoidance off is not steered away from its
    // neighbours either.
    if (a.obstacleAvoidance) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 0;
    p.separationWeight = 2.0f;
    p.queryFilterType = static_cast<unsigned char>(filterFor(a.areaMask));
    return p;
  }
};

NavMeshWorld::NavMeshWorld(Scene& scene) : scene_(scene) {}

NavMeshWorld::~NavMeshWorld() {
  // Agents outlive the system when the scene tears down systems first: leave them clean.
  for (auto& in : instances_)
    for (NavMeshAgent* a : in->slots)
      if (a) {
        a->slot_ = -1;
        a->instance_ = 0;
        a->world_ = nullptr;
      }
  // Waiting agents have no slot or instance to clear, only the pointer back to this world.
  for (NavMeshAgent* a : waiting_) a->world_ = nullptr;
}

// Registers a mesh and returns the id that removeData takes; null data is not registered and gives
// 0. The crowd is not made here but when the first agent binds.
int NavMeshWorld::addData(NavMeshDataPtr data) {
  if (!data) return 0;
  auto in = std::make_unique<Instance>();
  in->id = nextId_++;
  in->data = std::move(data);
  // Filter 0 of each mesh accepts all areas.
  in->filterMasks.push_back(-1);
  instances_.push_back(std::move(in));
  ++version_;
  // The instance must already be in the list, as bind searches the list for a mesh near each
  // waiting agent.
  rebindWaiting();
  return instances_.back()->id;
}

// An unknown id is ignored. The agents of the removed mesh lose their targets and go to the
// waiting list, to be placed again when data is next added. They need no removal from the crowd,
// which is destroyed with its instance.
void NavMeshWorld::removeData(int id) {
  auto it = std::find_if(instances_.begin(), instances_.end(), [&](auto& in) { return in->id == id; });
  if (it == instances_.end()) return;
  for (NavMeshAgent* a : (*it)->slots)
    if (a) {
      a->slot_ = -1;
      a->instance_ = 0;
      a->hasTarget_ = false;
      waiting_.push_back(a);
    }
  instances_.erase(it);
  ++version_;
}

const NavMeshData* NavMeshWorld::data(int id) const {
  Instance* in = instance(id);
  return in ? in->data.get() : nullptr;
}

std::vector<const NavMeshData*> NavMeshWorld::allData() const {
  std::vector<const NavMeshData*> r;
  for (auto& in : instances_) r.push_back(in->data.get());
  return r;
}

dtCrowd* NavMeshWorld::crowdOf(int id) const {
  Instance* in = instance(id);
  return in ? in->crowd.get() : nullptr;
}

NavMeshWorld::Instance* NavMeshWorld::instance(int id) const {
  for (auto& in : instances_)
    if (in->id == id) return in.get();
  return nullptr;
}

// Asks each mesh and keeps the closest answer; at equal distances the mesh added first wins. hit
// is reset at the start, so a miss leaves a default hit and not an earlier result.
bool NavMeshWorld::samplePosition(Vector3 position, NavMeshHit& hit, float maxDistance, int areaMask) const {
  hit = NavMeshHit{};
  bool found = false;
  for (auto& in : instances_) {
    NavMeshHit h;
    if (in->data->samplePosition(position, h, maxDistance, areaMask) &&
        (!found || h.distance < hit.distance)) {
      hit = h;
      found = true;
    }
  }
  return found;
}

// Counts the agents that hold a crowd slot; those waiting for a mesh are not included.
int NavMeshWorld::agentCount() const {
  int n = 0;
  for (auto& in : instances_)
    for (NavMeshAgent* a : in->slots) n += a != nullptr;
  return n;
}

// Places an agent on the nearest mesh within reach and gives it a crowd slot. Any earlier target
// and arrival state is dropped. When no mesh is in reach the agent joins the waiting list, once,
// and the result is false.
bool NavMeshWorld::bind(NavMeshAgent& a, bool logFailure) {
  // The transform sits baseOffset above the mesh point, so the search starts from the lowered
  // position.
  const Vector3 at = a.transform()->position() - Vector3(0, a.baseOffset, 0);
  const float pos[3] = {at.x, at.y, at.z};
  const float reach = std::max(1.0f, a.radius * 2.0f);
  // These are half extents: a radius of 0.5 searches 1 unit to each side, a radius of 0.8 searches
  // 1.6.
  const float ext[3] = {reach, std::max(1.0f, a.height), reach};
  Instance* best = nullptr;
  dtPolyRef bestRef = 0;
  float bestPoint[3] = {0, 0, 0}, bestDist = 0;
  for (auto& in : instances_) {
    dtQueryFilter f;
    f.setIncludeFlags(static_cast<unsigned short>(a.areaMask & 0xffff));
    dtPolyRef ref = 0;
    float pt[3];
    // Detour reports success with a zero reference when the box holds no polygon, so both have to
    // be tested.
    if (dtStatusFailed(in->data->query()->findNearestPoly(pos, ext, &f, &ref, pt)) || !ref) continue;
    float d = dtVdistSqr(pt, pos);
    if (!best || d < bestDist) {
      best = in.get();
      bestRef = ref;
      bestDist = d;
      dtVcopy(bestPoint, pt);
    }
  }
  auto waitIt = std::find(waiting_.begin(), waiting_.end(), &a);
  if (!best) {
    if (logFailure)
      Log::error("Failed to place the navigation agent of '" + a.gameObject()->name +
                 "': it is not close enough to a navigation mesh");
    if (waitIt == waiting_.end()) waiting_.push_back(&a);
    return false;
  }
  if (!best->crowd && !best->makeCrowd(firstCapacity)) return false;
  dtCrowdAgentParams p = best->paramsFor(a);
  int idx = best->crowd->addAgent(bestPoint, &p);
  // addAgent gives -1 when no slot is free. The parameters can be used again after growing because
  // the filter indices carry over.
  if (idx < 0 && grow(*best)) idx = best->crowd->addAgent(bestPoint, &p);
  if (idx < 0) {
    Log::error("the navigation crowd is full");
    return false;
  }
  if (waitIt != waiting_.end()) waiting_.erase(waitIt);
  best->slots[static_cast<std::size_t>(idx)] = &a;
  a.instance_ = best->id;
  a.slot_ = idx;
  a.hasTarget_ = false;
  a.arrived_ = false;
  a.remaining_ = 0;
  (void)bestRef;
  if (a.updatePosition) {
    Vector3 placed = vec(bestPoint) + Vector3(0, a.baseOffset, 0);
    a.transform()->setPosition(placed);
    // Recording the position written here keeps beforeStep from taking the placement for a move
    // made by someone else.
    a.lastWritten_ = placed;
  }
  return true;
}

// Replaces a full crowd with one of twice the capacity and moves its agents over. If the larger
// crowd cannot be made, the old one is put back and goes on working.
bool NavMeshWorld::grow(Instance& in) {
  std::unique_ptr<dtCrowd, CrowdDeleter> old = std::move(in.crowd);
  // Copied first, because makeCrowd clears the table.
  std::vector<NavMeshAgent*> members = in.slots;
  if (!in.makeCrowd(in.capacity * 2)) {
    in.crowd = std::move(old);
    return false;
  }
  for (std::size_t i = 0; i < members.size(); ++i) {
    NavMeshAgent* a = members[i];
    if (!a) continue;
    const dtCrowdAgent* was = old->getAgent(static_cast<int>(i));
    dtCrowdAgentParams p = in.paramsFor(*a);
    int idx = in.crowd->addAgent(was->npos, &p);
    // An agent's index may differ in the new crowd, so the table and the agent's slot_ are both
    // written anew.
    in.slots[static_cast<std::size_t>(idx)] = a;
    a->slot_ = idx;
    dtCrowdAgent* now = in.crowd->getEditableAgent(idx);
    // A newly added agent stands still and has no target. The velocity is copied, and a live
    // target is requested again, so that movement goes on with a freshly searched path.
    dtVcopy(now->vel, was->vel);
    if (was->targetState != DT_CROWDAGENT_TARGET_NONE && was->targetState != DT_CROWDAGENT_TARGET_FAILED &&
        was->targetRef)
      in.crowd->requestMoveTarget(idx, was->targetRef, was->targetPos);
  }
  return true;
}

// Frees the agent's crowd slot and clears its side of the link. It does not touch the waiting
// list; the caller decides whether the agent should wait for another mesh.
void NavMeshWorld::unbind(NavMeshAgent& a) {
  if (Instance* in = instance(a.instance_)) {
    if (a.slot_ >= 0 && in->crowd) in->crowd->removeAgent(a.slot_);
    if (a.slot_ >= 0) in->slots[static_cast<std::size_t>(a.slot_)] = nullptr;
  }
  a.slot_ = -1;
  a.instance_ = 0;
  a.hasTarget_ = false;
  a.arrived_ = false;
}

// Drops the agent from the crowd and the waiting list alike, so that the world keeps no pointer to
// it.
void NavMeshWorld::forget(NavMeshAgent& a) {
  unbind(a);
  waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), &a), waiting_.end());
}

void NavMeshWorld::rebindWaiting() {
  // bind erases the agents it places from waiting_, so the loop has to run over a copy.
  std::vector<NavMeshAgent*> list = waiting_;
  for (NavMeshAgent* a : list) bind(*a, false);
}

void NavMeshWorld::agents(float dt) {
  if (dt <= 0) return;
  for (auto& inPtr : instances_) {
    Instance& in = *inPtr;
    if (!in.crowd) continue;
    for (int i = 0; i < in.capacity; ++i)
      if (NavMeshAgent* a = in.slots[static_cast<std::size_t>(i)]) beforeStep(in, *a, i, dt);
    in.crowd->update(dt, nullptr);
    // The slots are read afresh because beforeStep may have unbound an agent that was moved off
    // the mesh.
    for (int i = 0; i < in.capacity; ++i)
      if (NavMeshAgent* a = in.slots[static_cast<std::size_t>(i)]) afterStep(in, *a, i, dt);
  }
}

void NavMeshWorld::beforeStep(Instance& in, NavMeshAgent& a, int slot, float /*dt*/) {
  dtCrowdAgent* ag = in.crowd->getEditableAgent(slot);
  const dtQueryFilter* filter = in.crowd->getFilter(ag->params.queryFilterType);
  // The object was moved by someone else: the agent follows to the mesh point there.
  if (a.updatePosition) {
    Vector3 now = a.transform()->position();
    // The limit is on the squared length, so a move of more than 0.0001 units counts as one from
    // outside.
    if ((now - a.lastWritten_).sqrMagnitude() > 1e-8f) {
      const Vector3 at = now - Vector3(0, a.baseOffset, 0);
      const float pos[3] = {at.x, at.y, at.z};
      const float reach = std::max(1.0f, a.radius * 2.0f);
      const float ext[3] = {reach, std::max(1.0f, a.height), reach};
      dtPolyRef ref = 0;
      float pt[3];
      if (dtStatusFailed(in.data->query()->findNearestPoly(pos, ext, filter, &ref, pt)) || !ref) {
        Log::error("the navigation agent of '" + a.gameObject()->name +
                   "' was moved off the navigation mesh");
        unbind(a);
        // unbind leaves the agent in no list; without this it would not be tried again when data
        // is added.
        waiting_.push_back(&a);
        return;
      }
      // The old corridor, boundary and velocities belong to the place the agent left. They are
      // cleared, and the target is requested again so that a path is searched from the new point.
      ag->corridor.reset(ref, pt);
      ag->boundary.reset();
      dtVcopy(ag->npos, pt);
      dtVset(ag->vel, 0, 0, 0);
      dtVset(ag->dvel, 0, 0, 0);
      dtVset(ag->nvel, 0, 0, 0);
      ag->topologyOptTime = 0;
      if (ag->targetRef) in.crowd->requestMoveTarget(slot, ag->targetRef, ag->targetPos);
      a.arrived_ = false;
      a.lastWritten_ = now;
    }
  }
  dtCrowdAgentParams p = in.paramsFor(a);
  // A halted agent stays in the crowd so that others still avoid it. The crowd can push it during
  // the update, so its position is saved here and restored by afterStep.
  const bool hold = a.stopped_ || a.arrived_;
  in.holding[static_cast<std::size_t>(slot)] = hold;
  if (hold) {
    p.maxSpeed = 0;
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVcopy(&in.held[static_cast<std::size_t>(slot) * 3], ag->npos);
  } else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && std::isfinite(a.remaining_) &&
             ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
    // Brake with the agent's acceleration to stop at the stopping distance, and undo the crowd's
    // own slow-down near the end, which would let the agent creep towards it for ever.
    float want = p.maxSpeed;
    if (a.autoBraking)
      want = std::min(
          want, std::sqrt(2.0f * p.maxAcceleration * std::max(0.0f, a.remaining_ - a.stoppingDistance)));
    const float* end = &ag->cornerVerts[(ag->ncorners - 1) * 3];
    const float slowDown = p.radius * 2.0f;
    const float toEnd = dtVdist2D(ag->npos, end);
    if (toEnd < slowDown) {
      // Close to the end, avoidance would sample over the raised speed: walk straight in.
      p.updateFlags &= ~DT_CROWD_OBSTACLE_AVOIDANCE;
      // The crowd scales speed by toEnd / slowDown in this range, and dividing by the same ratio
      // cancels it. With a radius of 0.5, slowDown is 1; at 0.25 from the end the speed is raised
      // fourfold and the crowd cuts it back to a quarter. The floor avoids dividing by zero at the
      // end itself.
      want /= std::max(toEnd / slowDown, 1e-3f);
    }
    p.maxSpeed = want;
  }
  in.crowd->updateAgentParameters(slot, &p);
}

void NavMeshWorld::afterStep(Instance& in, NavMeshAgent& a, int slot, float dt) {
  dtCrowdAgent* ag = in.crowd->getEditableAgent(slot);
  const dtQueryFilter* filter = in.crowd->getFilter(ag->params.queryFilterType);
  dtNavMeshQuery* query = in.data->query();
  if (in.holding[static_cast<std::size_t>(slot)]) {
    // Moving through the corridor, and not just writing npos, keeps the corridor's polygons in
    // step with the restored position.
    ag->corridor.movePosition(&in.held[static_cast<std::size_t>(slot) * 3], query, filter);
    dtVcopy(ag->npos, ag->corridor.getPos());
    dtVset(ag->vel, 0, 0, 0);
  }
  if (!pending(*ag)) a.remaining_ = remainingOf(*ag);
  if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && !a.stopped_ && std::isfinite(a.remaining_)) {
    const float step = dtVlen(ag->vel) * dt;
    // The length of one step counts as arrival too, so a fast agent does not run past its end: at
    // speed 6 and a dt of 0.02 it arrives from 0.12 away.
    if (!a.arrived_ && a.remaining_ <= std::max({a.stoppingDistance, arriveDistance, step})) {
      a.arrived_ = true;
      // Only an agent with a stopping distance below arriveDistance is put on the target; with a
      // larger one it stays where it stopped.
      if (a.stoppingDistance < arriveDistance) {
        ag->corridor.movePosition(ag->corridor.getTarget(), query, filter);
        dtVcopy(ag->npos, ag->corridor.getPos());
      }
      dtVset(ag->vel, 0, 0, 0);
      dtVset(ag->nvel, 0, 0, 0);
      a.remaining_ = std::min(a.remaining_, a.stoppingDistance);
    } else if (a.arrived_) {
      // The margin keeps a small push from restarting the walk: with a stopping distance of 1 the
      // agent sets off again only beyond 1.25.
      if (a.remaining_ > a.stoppingDistance + 0.25f)
        a.arrived_ = false;  // pushed away from the end: walk back
      else
        a.remaining_ = std::min(a.remaining_, a.stoppingDistance);
    }
  }
  Transform* t = a.transform();
  if (a.updatePosition) {
    Vector3 placed = vec(ag->npos) + Vector3(0, a.baseOffset, 0);
    t->setPosition(placed);
    a.lastWritten_ = placed;
  }
  if (a.updateRotation) {
    Vector3 v(ag->vel[0], 0, ag->vel[2]);
    // Below a speed of 0.01 the direction means little, so the agent keeps its facing.
    if (v.sqrMagnitude() > 1e-4f) {
      // Yaw 0 faces +z, so x comes first in atan2: moving along +x gives 90 degrees. The factor
      // turns radians into degrees.
      float yaw = std::atan2(v.x, v.z) * 57.29578f;
      t->setRotation(
          Quaternion::rotateTowards(t->rotation(), Quaternion::euler(0, yaw, 0), a.angularSpeed * dt));
    }
  }
}

NavMeshWorld* NavMesh::world() {
  Scene* s = Scene::current();
  return s ? &s->system<NavMeshWorld>() : nullptr;
}

bool NavMesh::samplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask) {
  NavMeshWorld* w = world();
  if (!w) {
    // hit is cleared without a scene as well, so a caller sees the same empty result as for a
    // miss.
    hit = NavMeshHit{};
    return false;
  }
  return w->samplePosition(sourcePosition, hit, maxDistance, areaMask);
}

}  // namespace platform
