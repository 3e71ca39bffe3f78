/*
 * Advances the world by one fixed step and reports the trigger pairs that have started to touch.
 * The step moves the bodies, drains the journal of changed transforms into the index, pushes
 * solids apart and drains again. Trigger detection sweeps body-carried colliders against each
 * other, then looks up bodyless ones around each of them. The pairs found are compared with those
 * kept in touching_ from the previous call, and only the new ones reach the behaviours on both
 * sides.
 */
#include <algorithm>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world.h"
#include "platform/physics/worldDetail.h"
#include "platform/render/mesh.h"
#include "platform/scene/guarded.h"
#include "platform/scene/scene.h"

namespace platform {

using namespace detail;

// The fixed step: bodies move, solid contacts push them apart, colliders follow their
// transforms, trigger pairs are reported.

// ---- frame phases ----

void PhysicsWorld::physicsStep(float dt) {
  for (Rigidbody* b : bodies_) b->step(dt, gravity_);
  syncTransforms();
  // The pushes move transforms again; the second pass reads only those.
  solveContacts();
  syncTransforms();
}

void PhysicsWorld::syncTransforms() {
  journal_.drain([&](std::uint32_t id, ChangeMask) {
    // A slot whose collider is gone has nothing to rebuild, and refresh() would dereference the
    // null.
    if (entries_[id].collider) refresh(id);
  });
}

void PhysicsWorld::triggerContacts() {
  struct Found {
    Pair key;
    std::uint64_t serialLo, serialHi;
    Collider* lo;
    Collider* hi;
  };
  std::vector<Found> found;
  // A pair without a body never reports.
  auto add = [&](Entry& x, Entry& y) {
    Collider* a = x.collider;
    Collider* b = y.collider;
    // Ordering by serial fixes which side is lo however the pair was found. That later decides the
    // order of the reports and which side hears first.
    if (b->serial() < a->serial()) std::swap(a, b);
    // The key uses registrations, not serials: addCollider() gives a new one each time, so a
    // collider removed and added again while touching counts as a fresh pair.
    std::uint64_t ra = x.registration, rb = y.registration;
    found.push_back({{std::min(ra, rb), std::max(ra, rb)}, a->serial(), b->serial(), a, b});
  };
  // Body-carried colliders among themselves, by the sweep.
  const std::vector<SweepBox>& sweep = sweepMovers(false);
  for (std::size_t i = 0; i < sweep.size(); ++i) {
    const SweepBox& a = sweep[i];
    // The sweep is sorted by mnx, so the first box that starts beyond a.mxx ends the search. For a
    // box spanning 0 to 2, one starting at 2 is still tried and one at 2.1 stops the loop.
    for (std::size_t j = i + 1; j < sweep.size() && sweep[j].mnx <= a.mxx; ++j) {
      const SweepBox& b = sweep[j];
      if (!((a.flags | b.flags) & kTrigger) || !sweepMeet(a, b) || !collides(a.layer, b.layer)) continue;
      Entry& ea = entries_[a.id];
      Entry& eb = entries_[b.id];
      if (ea.body == eb.body || !geom::overlap(ea.collider->shape_, eb.collider->shape_)) continue;
      add(ea, eb);
    }
  }
  // Against colliders with no body, through the grid.
  for (const SweepBox& a : sweep) {
    const bool moverIsTrigger = a.flags & kTrigger;
    std::uint32_t stamp = nextStamp();
    hot_[a.id].stamp = stamp;
    gatherStill(a.mnx, a.mnz, a.mxx, a.mxz, stamp);
    for (std::uint32_t cid : scratch_) {
      const Hot& ch = hot_[cid];
      if ((ch.flags & kBody) || (!moverIsTrigger && !(ch.flags & kTrigger)) || !collides(ch.layer, a.layer))
        continue;
      Entry& c = entries_[cid];
      Entry& d = entries_[a.id];
      if (!c.collider || !c.indexed || !boundsMeet(d.mn, d.mx, c.mn, c.mx)) continue;
      if (!geom::overlap(d.collider->shape_, c.collider->shape_)) continue;
      add(d, c);
    }
  }
  // unique() needs equal keys side by side, and the binary search over touching_ in the next call
  // relies on this same order.
  std::sort(found.begin(), found.end(), [](const Found& x, const Found& y) { return x.key < y.key; });
  found.erase(
      std::unique(found.begin(), found.end(), [](const Found& x, const Found& y) { return x.key == y.key; }),
      found.end());

  std::vector<Found> fresh;
  for (const Found& f : found)
    if (!std::binary_search(touching_.begin(), touching_.end(), f.key)) fresh.push_back(f);
  // Replaced before any handler runs, and also when nothing is fresh, so a pair that has parted is
  // forgotten and can report again.
  touching_.clear();
  for (const Found& f : found) touching_.push_back(f.key);
  if (fresh.empty()) return;

  std::sort(fresh.begin(), fresh.end(), [](const Found& x, const Found& y) {
    return x.serialLo != y.serialLo ? x.serialLo < y.serialLo : x.serialHi < y.serialHi;
  });
  // Handlers may disable, move or deactivate anything; every report of the step still goes
  // out, as the platform buffers them, but never to a receiver that has gone.
  struct Report {
    Ref<Collider> lo, hi;
  };
  std::vector<Report> reports;
  reports.reserve(fresh.size());
  for (const Found& f : fresh) reports.push_back({f.lo, f.hi});

  auto deliver = [this](Collider* self, const Ref<Collider>& other) {
    // Collected in full before the first call, because a handler may change the component lists
    // being walked. The collider's own object comes first, then its body's object if that is a
    // different one.
    std::vector<Ref<Behaviour>> receivers;
    GameObject* go = self->gameObject();
    for (const auto& comp : go->components())
      if (auto* b = dynamic_cast<Behaviour*>(comp.get())) receivers.emplace_back(b);
    Rigidbody* body = findBody(self);
    if (!body) body = self->attachedRigidbody();
    if (body && body->gameObject() != go)
      for (const auto& comp : body->gameObject()->components())
        if (auto* b = dynamic_cast<Behaviour*>(comp.get())) receivers.emplace_back(b);
    for (const Ref<Behaviour>& r : receivers) {
      Behaviour* b = r.get();
      if (!b || !b->gameObject() || !b->gameObject()->activeInHierarchy()) continue;
      Collider* o = other.get();
      // Once the other collider is gone there is nothing to pass on, so the remaining receivers
      // are skipped too.
      if (!o) return;
      detail::guarded("onTriggerEnter", b, [&] { b->onTriggerEnter(*o); });
    }
  };
  for (const Report& r : reports) {
    if (Collider* lo = r.lo.get()) deliver(lo, r.hi);
    if (Collider* hi = r.hi.get()) deliver(hi, r.lo);
  }
}

}  // namespace platform
