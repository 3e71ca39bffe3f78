#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/penetration.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world.h"
#include "platform/physics/worldDetail.h"
#include "platform/scene/scene.h"

namespace platform {

using namespace detail;

// Solid contacts by projected positions. Position projection needs no contact manifold, no
// warm starting and no restitution model, and a crowd of bodies that walk by movePosition
// (velocity zero, position set each step) is exactly what it suits: what a behaviour asks for
// is where the body goes, and the pass only takes away the overlap. Sequential impulses would
// have to turn those jumps into velocities and back.

namespace {

// Bounds grown by this find the pairs that the rounds of one step may bring together.
constexpr float kPairMargin = 0.05f;

// Where two shapes that sit exactly on each other part: a direction on the ground plane that
// depends only on the pair (the order they joined this world), so that a stack spreads out the
// same way in every run.
Vector3 tieFor(std::uint64_t a, std::uint64_t b) {
  std::uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b + 0x632BE59BD9B4E019ull + (a << 6) + (a >> 2));
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  float angle = static_cast<float>(h % 3600) * (6.2831853f / 3600.0f);
  return {std::cos(angle), 0, std::sin(angle)};
}

}  // namespace

void PhysicsWorld::solveContacts() {
  solidStats_ = {};
  solidBodies_.clear();
  solidParts_.clear();
  solidPairs_.clear();
  if (partOfEntry_.size() < entries_.size()) partOfEntry_.resize(entries_.size(), -1);

  // Solid: not a trigger, not a mesh, something to hit.
  auto solid = [](std::uint8_t flags) { return (flags & (kIndexed | kTrigger | kMesh)) == kIndexed; };
  auto moves = [](const Rigidbody* b) { return b && !b->isKinematic(); };
  auto partFor = [&](std::uint32_t id) {
    if (partOfEntry_[id] >= 0) return partOfEntry_[id];
    Rigidbody* b = entries_[id].body;
    int slot = -1;
    if (moves(b)) {
      if (b->solverSlot_ < 0) {
        b->solverSlot_ = static_cast<int>(solidBodies_.size());
        solidBodies_.push_back({b, Vector3::zero(), 1.0f / b->mass()});
      }
      slot = b->solverSlot_;
    }
    partOfEntry_[id] = static_cast<int>(solidParts_.size());
    solidParts_.push_back({id, slot, geom::solidOf(entries_[id].collider->shape_)});
    return partOfEntry_[id];
  };
  auto pair = [&](std::uint32_t a, std::uint32_t b) {
    solidPairs_.push_back(
        {partFor(a), partFor(b), tieFor(entries_[a].registration, entries_[b].registration)});
  };

  // Body-carried solids among themselves, by the sweep; bounds grown by the margin.
  const std::vector<SweepBox>& sweep = sweepMovers(true);
  constexpr float m = kPairMargin;
  for (std::size_t i = 0; i < sweep.size(); ++i) {
    const SweepBox& a = sweep[i];
    if (!solid(a.flags)) continue;
    const Rigidbody* ba = entries_[a.id].body;
    for (std::size_t j = i + 1; j < sweep.size() && sweep[j].mnx <= a.mxx + 2 * m; ++j) {
      const SweepBox& b = sweep[j];
      if (!solid(b.flags) || !collides(a.layer, b.layer)) continue;
      if (!(a.mny <= b.mxy + 2 * m && b.mny <= a.mxy + 2 * m && a.mnz <= b.mxz + 2 * m &&
            b.mnz <= a.mxz + 2 * m))
        continue;
      const Rigidbody* bb = entries_[b.id].body;
      if (ba == bb || (!moves(ba) && !moves(bb))) continue;
      // The older collider first, so that the rounds visit pairs in the same order every run.
      if (entries_[a.id].registration < entries_[b.id].registration)
        pair(a.id, b.id);
      else
        pair(b.id, a.id);
    }
  }
  // Moving solids against static ones (no body), through the grid, where a layer they meet holds any.
  const std::uint32_t withStatics = layersHolding(staticSolidsOnLayer_);
  for (const SweepBox& a : sweep) {
    if (!solid(a.flags) || !moves(entries_[a.id].body) || (~ignoredLayers_[a.layer] & withStatics) == 0)
      continue;
    const std::uint32_t stamp = nextStamp();
    hot_[a.id].stamp = stamp;
    gatherStill(a.mnx - m, a.mnz - m, a.mxx + m, a.mxz + m, stamp);
    for (std::uint32_t cid : scratch_) {
      const Hot& ch = hot_[cid];
      if ((ch.flags & kBody) || !solid(ch.flags) || !collides(ch.layer, a.layer)) continue;
      const Entry& c = entries_[cid];
      if (!(a.mnx - m <= c.mx.x && c.mn.x <= a.mxx + m && a.mny - m <= c.mx.y && c.mn.y <= a.mxy + m &&
            a.mnz - m <= c.mx.z && c.mn.z <= a.mxz + m))
        continue;
      pair(a.id, cid);
    }
  }
  solidStats_.bodies = static_cast<int>(solidBodies_.size());
  solidStats_.pairs = static_cast<int>(solidPairs_.size());

  for (int round = 0; round < solverIterations_ && !solidPairs_.empty(); ++round) {
    int pushes = 0;
    for (const SolidPair& p : solidPairs_) {
      const SolidPart& pa = solidParts_[static_cast<std::size_t>(p.a)];
      const SolidPart& pb = solidParts_[static_cast<std::size_t>(p.b)];
      SolidBody* ba = pa.body >= 0 ? &solidBodies_[static_cast<std::size_t>(pa.body)] : nullptr;
      SolidBody* bb = pb.body >= 0 ? &solidBodies_[static_cast<std::size_t>(pb.body)] : nullptr;
      const float wa = ba ? ba->inverseMass : 0, wb = bb ? bb->inverseMass : 0;
      if (!(wa + wb > 0)) continue;
      geom::Penetration hit;
      const Vector3 sa = ba ? ba->shift : Vector3::zero(), sb = bb ? bb->shift : Vector3::zero();
      const bool spheres =
          pa.shape.kind == geom::Shape::Kind::Sphere && pb.shape.kind == geom::Shape::Kind::Sphere;
      if (spheres ? !geom::spherePenetration(pa.shape, sa, pb.shape, sb, p.tie, hit)
                  : !geom::penetration(pa.shape, sa, pb.shape, sb, p.tie, hit))
        continue;
      ++pushes;
      const Vector3 push = hit.normal * (hit.depth / (wa + wb));
      if (ba) ba->shift -= push * wa;
      if (bb) bb->shift += push * wb;
    }
    solidStats_.pushes += pushes;
    if (pushes == 0) break;
  }

  for (SolidBody& s : solidBodies_) {
    s.body->solverSlot_ = -1;
    const float moved2 = s.shift.sqrMagnitude();
    if (!(moved2 > 1e-14f) || !finite(s.shift)) continue;
    Transform* t = s.body->transform();
    t->setPosition(t->position() + s.shift);
    // What of the velocity ran into the push is gone; the rest is the behaviour's.
    const Vector3 n = s.shift / std::sqrt(moved2);
    const float into = Vector3::dot(s.body->velocity_, n);
    if (into < 0) s.body->velocity_ -= n * into;
  }
  for (const SolidPart& p : solidParts_) partOfEntry_[p.id] = -1;
}

}  // namespace platform
