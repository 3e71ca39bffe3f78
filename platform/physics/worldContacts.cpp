/*
 * Advances the bodies by one step, brings the index up to date with transforms that changed, and
 * tells behaviours about trigger pairs that have begun to overlap. triggerContacts reads the
 * bounds and body links that refresh maintains, so it needs syncTransforms to have run after the
 * last movement. It compares the pairs found now with the sorted list in touching_, kept from the
 * previous call, and reports only the newcomers.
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

// The fixed step: bodies move, colliders follow their transforms, trigger pairs are reported.

// ---- frame phases ----

void PhysicsWorld::physicsStep(float dt) {
  for (Rigidbody* b : bodies_) b->step(dt, gravity_);
  syncTransforms();
}

void PhysicsWorld::syncTransforms() {
  journal_.drain([&](std::uint32_t id, ChangeMask) {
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
  // Body-carried colliders look for partners; a pair without a body never reports.
  std::vector<std::uint32_t> movers = dynamic_;
  for (std::uint32_t id : movers) {
    Entry& d = entries_[id];
    if (!d.collider || !d.indexed) continue;
    std::uint32_t stamp = nextStamp();
    // Marking the mover as already visited keeps it out of its own candidates.
    hot_[id].stamp = stamp;
    gather(d.mn.x, d.mn.z, d.mx.x, d.mx.z, stamp);
    std::vector<std::uint32_t> cands = scratch_;
    for (std::uint32_t cid : cands) {
      Entry& c = entries_[cid];
      Entry& dd = entries_[id];
      // Movers have a body, so colliders of the same body never pair, while a partner without a
      // body passes.
      if (!c.collider || !c.indexed || c.body == dd.body) continue;
      // A pair of two body-carried colliders is found from the older side only.
      if (c.body && c.collider->serial() < dd.collider->serial()) continue;
      if (!c.collider->isTrigger() && !dd.collider->isTrigger()) continue;
      if (getIgnoreLayerCollision(hot_[cid].layer, hot_[id].layer)) continue;
      if (!boundsMeet(dd.mn, dd.mx, c.mn, c.mx)) continue;
      if (!geom::overlap(dd.collider->shape_, c.collider->shape_)) continue;
      Collider* a = dd.collider;
      Collider* b = c.collider;
      if (b->serial() < a->serial()) std::swap(a, b);
      // Registrations, unlike serials, are renewed when a collider is added again, so a re-added
      // collider reports its contacts afresh. Registrations 7 and 3 make the key {3, 7} from
      // either side.
      std::uint64_t ra = dd.registration, rb = c.registration;
      found.push_back({{std::min(ra, rb), std::max(ra, rb)}, a->serial(), b->serial(), a, b});
    }
  }
  std::sort(found.begin(), found.end(), [](const Found& x, const Found& y) { return x.key < y.key; });
  found.erase(
      std::unique(found.begin(), found.end(), [](const Found& x, const Found& y) { return x.key == y.key; }),
      found.end());

  std::vector<Found> fresh;
  for (const Found& f : found)
    if (!std::binary_search(touching_.begin(), touching_.end(), f.key)) fresh.push_back(f);
  // found is in key order, so touching_ stays sorted for the next binary search. Replacing it
  // whole drops pairs that have parted, which lets them report again when they meet.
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
    // The receivers are held by Ref and collected before the first handler runs, so handlers may
    // change the component lists.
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
      // Checked for each receiver in turn, since an earlier handler may have destroyed or
      // deactivated it.
      if (!b || !b->gameObject() || !b->gameObject()->activeInHierarchy()) continue;
      Collider* o = other.get();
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
