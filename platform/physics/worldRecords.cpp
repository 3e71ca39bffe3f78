#include <algorithm>

#include "platform/physics/collider.h"
#include "platform/physics/physics2d.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world.h"
#include "platform/physics/worldDetail.h"
#include "platform/render/mesh.h"
#include "platform/scene/guarded.h"
#include "platform/scene/scene.h"

namespace platform {

using namespace detail;

// The world's records: which colliders and bodies it holds, where, and its settings.

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene) {}

PhysicsWorld::~PhysicsWorld() {
  // Components that outlive the world (a scene torn down in an unusual order) must not call
  // back into it.
  for (std::uint32_t id = 0; id < entries_.size(); ++id)
    if (Entry& e = entries_[id]; e.collider) {
      e.transform->removeWatcher(journal_, id);
      if (e.mesh) e.mesh->watchers().remove(journal_, id);
      e.collider->entry_ = -1;
      e.collider->world_ = nullptr;
      e.collider->shape_.pool = nullptr;
    }
  for (Rigidbody* b : bodies_) b->world_ = nullptr;
  for (Collider2D* c : colliders2D_) c->world_ = nullptr;
}

// ---- membership ----

void PhysicsWorld::addCollider(Collider* c) {
  std::uint32_t id;
  if (!freeEntries_.empty()) {
    id = freeEntries_.back();
    freeEntries_.pop_back();
  } else {
    id = static_cast<std::uint32_t>(entries_.size());
    entries_.emplace_back();
    hot_.emplace_back();
  }
  Entry& e = entries_[id];
  e = Entry{};
  e.collider = c;
  Hot& h = hot_[id];
  h = Hot{};
  h.serial = c->serial();
  h.layer = static_cast<std::uint8_t>(c->gameObject()->layer());
  h.transform = c->transform();
  h.collider = c;
  e.transform = c->transform();
  // A new number on every add, even for the same collider, so contact tracking can tell a return
  // from a continued stay.
  e.registration = ++registrations_;
  c->entry_ = static_cast<int>(id);
  c->world_ = this;
  ++liveEntries_;
  e.transform->addWatcher(journal_, id);
  refresh(id);  // a fresh entry counts as moved, so this also finds its body
}

// Keeps the journal on the watcher list of one mesh at most per entry; calling it with the mesh
// already followed changes nothing.
void PhysicsWorld::follow(std::uint32_t id, const Mesh* mesh) {
  Entry& e = entries_[id];
  if (e.mesh == mesh) return;
  if (e.mesh) e.mesh->watchers().remove(journal_, id);
  e.mesh = mesh;
  if (mesh) mesh->watchers().add(journal_, id);
}

void PhysicsWorld::meshHandedOver(Collider* c, const Mesh* mesh) {
  // Before the collider lets go of its old mesh, which may then be freed.
  if (c->entry_ >= 0 && c->world_ == this) follow(static_cast<std::uint32_t>(c->entry_), mesh);
}

void PhysicsWorld::removeCollider(Collider* c) {
  if (c->entry_ < 0 || c->world_ != this) return;
  auto id = static_cast<std::uint32_t>(c->entry_);
  Entry& e = entries_[id];
  e.transform->removeWatcher(journal_, id);
  follow(id, nullptr);
  journal_.forget(id);
  grid_.remove(id);
  bodyGrid_.remove(id);
  c->shape_.pool = nullptr;
  countKinds(id, -1);
  hot_[id] = Hot{};
  if (pool_.release(id)) poolMoved();
  if (e.dynamicSlot >= 0) {
    std::uint32_t last = dynamic_.back();
    dynamic_[e.dynamicSlot] = last;
    entries_[last].dynamicSlot = e.dynamicSlot;
    dynamic_.pop_back();
  }
  e = Entry{};
  freeEntries_.push_back(id);
  c->entry_ = -1;
  c->world_ = nullptr;
  --liveEntries_;
}

void PhysicsWorld::refreshCollider(Collider* c) {
  if (c->entry_ >= 0 && c->world_ == this) refresh(static_cast<std::uint32_t>(c->entry_));
}

void PhysicsWorld::refresh(std::uint32_t id) {
  Entry& e = entries_[id];
  Collider* c = e.collider;
  Transform* t = c->transform();
  std::uint64_t version = t->worldVersion();
  bool moved = version != e.transformVersion;
  e.transformVersion = version;
  geom::Shape& s = c->shape_;
  // The collider writes its corners into capacity this world lends it; they then move into the
  // pool, and the shape keeps no copy.
  s.pool = nullptr;
  s.corners.swap(building_);
  c->buildShape(t->localToWorldMatrix(), s);
  bool pooled = s.kind == geom::Shape::Kind::Mesh && s.valid;
  bool squeezed = false;
  if (pooled) {
    squeezed = pool_.store(id, s.corners.data(), s.corners.size());
    s.pool = &pool_;
    s.poolSlot = id;
  } else {
    squeezed = pool_.release(id);
  }
  s.corners.swap(building_);
  building_.clear();
  follow(id, c->followedMesh());
  journal_.forget(id);  // up to date now
  Hot& h = hot_[id];
  h.mn = s.mn;
  h.mx = s.mx;
  countKinds(id, -1);
  h.flags = static_cast<std::uint8_t>((s.valid ? kIndexed : 0) | (c->isTrigger() ? kTrigger : 0) |
                                      (pooled ? kMesh : 0) | (pooled && s.coversBounds ? kCovers : 0) |
                                      (h.flags & kBody));
  countKinds(id, +1);
  h.first = pooled ? pool_.slots()[id].first : 0;
  h.count = pooled ? pool_.count(id) : 0;
  if (squeezed) poolMoved();
  if (s.valid) {
    e.mn = grownMin(s.mn);
    e.mx = grownMax(s.mx);
    e.indexed = true;
  } else {
    e.indexed = false;
  }
  // Only a move (re-parenting counts) can change which body carries the collider; new and
  // departing bodies re-check their own subtree.
  if (moved) updateBody(id);
  place(id);
}

void PhysicsWorld::place(std::uint32_t id) {
  Entry& e = entries_[id];
  // Body-carried colliders keep a grid of their own: the contact passes look for their still
  // partners in the other one without wading through a crowd of bodies.
  if (e.body) {
    grid_.remove(id);
    if (!e.bodyGridStale) {
      e.bodyGridStale = true;
      staleBodies_.push_back(id);
    }
    return;
  }
  bodyGrid_.remove(id);
  e.bodyGridStale = false;
  if (e.indexed) {
    const geom::Shape& s = e.collider->shape_;
    grid_.update(id, s.mn.x, s.mn.z, s.mx.x, s.mx.z);
  } else {
    grid_.remove(id);
  }
}

void PhysicsWorld::flushBodyGrid() {
  for (std::uint32_t id : staleBodies_) {
    Entry& e = entries_[id];
    if (!e.bodyGridStale) continue;  // removed since, or placed in the other grid
    e.bodyGridStale = false;
    if (e.collider && e.body && e.indexed) {
      const geom::Shape& s = e.collider->shape_;
      bodyGrid_.update(id, s.mn.x, s.mn.z, s.mx.x, s.mx.z);
    } else {
      bodyGrid_.remove(id);
    }
  }
  staleBodies_.clear();
}

void PhysicsWorld::poolMoved() {
  const geom::CornerPool::Slot* slots = pool_.slots();
  for (std::uint32_t id = 0; id < hot_.size(); ++id)
    if (hot_[id].flags & kMesh) hot_[id].first = slots[id].first;
}

void PhysicsWorld::triggerChanged(Collider* c) {
  if (c->entry_ < 0 || c->world_ != this) return;
  const auto id = static_cast<std::uint32_t>(c->entry_);
  Hot& h = hot_[id];
  countKinds(id, -1);
  h.flags = static_cast<std::uint8_t>(c->isTrigger() ? h.flags | kTrigger : h.flags & ~kTrigger);
  countKinds(id, +1);
}

void PhysicsWorld::countKinds(std::uint32_t id, int sign) {
  const Hot& h = hot_[id];
  if (h.flags & kTrigger) triggersOnLayer_[h.layer] += sign;
  if ((h.flags & (kIndexed | kTrigger | kMesh | kBody)) == kIndexed) staticSolidsOnLayer_[h.layer] += sign;
}

std::uint32_t PhysicsWorld::layersHolding(const int (&counts)[32]) {
  std::uint32_t mask = 0;
  for (int l = 0; l < 32; ++l)
    if (counts[l] > 0) mask |= 1u << l;
  return mask;
}

const std::vector<PhysicsWorld::SweepBox>& PhysicsWorld::sweepMovers(bool solidsOnly) {
  // For trigger contacts, a solid collider whose layer meets no layer holding a trigger has no
  // partner at all.
  const std::uint32_t withTriggers = solidsOnly ? 0 : layersHolding(triggersOnLayer_);
  if (sweepMark_.size() < entries_.size()) sweepMark_.resize(entries_.size(), 0);
  if (sweepStamp_ > 0xFFFFFFF0u) {
    std::fill(sweepMark_.begin(), sweepMark_.end(), 0);
    sweepStamp_ = 0;
  }
  const std::uint32_t eligible = ++sweepStamp_, taken = ++sweepStamp_;
  for (std::uint32_t id : dynamic_) {
    const Entry& e = entries_[id];
    if (!e.collider || !e.indexed) continue;
    const Hot& h = hot_[id];
    if (solidsOnly ? (h.flags & (kTrigger | kMesh)) != 0
                   : !(h.flags & kTrigger) && (~ignoredLayers_[h.layer] & withTriggers) == 0)
      continue;
    sweepMark_[id] = eligible;
  }
  // Last step's order first: bodies move a little per step, so the list is nearly sorted and
  // an insertion sort puts it right in about one pass.
  sweep_.clear();
  auto add = [&](std::uint32_t id) {
    const Entry& e = entries_[id];
    const Hot& h = hot_[id];
    sweep_.push_back({e.mn.x, e.mx.x, e.mn.y, e.mx.y, e.mn.z, e.mx.z, id, h.layer, h.flags});
    sweepMark_[id] = taken;
  };
  std::vector<std::uint32_t>& order = sweepOrder_[solidsOnly ? 1 : 0];
  for (std::uint32_t id : order)
    if (id < sweepMark_.size() && sweepMark_[id] == eligible) add(id);
  for (std::uint32_t id : dynamic_)
    if (sweepMark_[id] == eligible) add(id);
  auto before = [](const SweepBox& a, const SweepBox& b) {
    return a.mnx != b.mnx ? a.mnx < b.mnx : a.id < b.id;
  };
  for (std::size_t i = 1; i < sweep_.size(); ++i) {
    SweepBox x = sweep_[i];
    std::size_t j = i;
    for (; j > 0 && before(x, sweep_[j - 1]); --j) sweep_[j] = sweep_[j - 1];
    sweep_[j] = x;
  }
  order.clear();
  for (const SweepBox& b : sweep_) order.push_back(b.id);
  return sweep_;
}

void PhysicsWorld::layerChanged(Collider* c, int layer) {
  if (c->entry_ < 0 || c->world_ != this) return;
  const auto id = static_cast<std::uint32_t>(c->entry_);
  countKinds(id, -1);
  hot_[id].layer = static_cast<std::uint8_t>(layer);
  countKinds(id, +1);
}

Rigidbody* PhysicsWorld::findBody(const Collider* c, const Rigidbody* known) const {
  for (Transform* t = c->transform(); t; t = t->parent()) {
    // The body the collider had is the answer once the walk reaches it: a nearer one would
    // have been met on the way. A moving body's colliders ask this at every step.
    if (known && t == known->transform()) return const_cast<Rigidbody*>(known);
    for (const auto& comp : t->gameObject()->components())
      if (auto* b = dynamic_cast<Rigidbody*>(comp.get()); b && b->world_ == this) return b;
  }
  return nullptr;
}

void PhysicsWorld::updateBody(std::uint32_t id) {
  Entry& e = entries_[id];
  e.body = findBody(e.collider, e.body && e.body->world_ == this ? e.body : nullptr);
  Hot& h = hot_[id];
  countKinds(id, -1);
  h.flags = static_cast<std::uint8_t>(e.body ? h.flags | kBody : h.flags & ~kBody);
  countKinds(id, +1);
  if (e.body && e.dynamicSlot < 0) {
    e.dynamicSlot = static_cast<int>(dynamic_.size());
    dynamic_.push_back(id);
  } else if (!e.body && e.dynamicSlot >= 0) {
    std::uint32_t last = dynamic_.back();
    dynamic_[e.dynamicSlot] = last;
    entries_[last].dynamicSlot = e.dynamicSlot;
    dynamic_.pop_back();
    e.dynamicSlot = -1;
  }
}

void PhysicsWorld::rebodySubtree(Rigidbody* b) {
  for (Collider* c : b->gameObject()->getComponentsInChildren<Collider>(true))
    if (c->entry_ >= 0 && c->world_ == this) {
      updateBody(static_cast<std::uint32_t>(c->entry_));
      place(static_cast<std::uint32_t>(c->entry_));
    }
}

void PhysicsWorld::addBody(Rigidbody* b) {
  b->world_ = this;
  bodies_.push_back(b);
  rebodySubtree(b);
}

void PhysicsWorld::removeBody(Rigidbody* b) {
  if (b->world_ != this) return;
  // Cleared before the subtree is re-checked, because findBody accepts only bodies of this world.
  // The colliders then fall to a body further up, or to none.
  b->world_ = nullptr;
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), b), bodies_.end());
  rebodySubtree(b);
}

void PhysicsWorld::addCollider2D(Collider2D* c) {
  c->world_ = this;
  colliders2D_.push_back(c);
}

void PhysicsWorld::removeCollider2D(Collider2D* c) {
  if (c->world_ != this) return;
  c->world_ = nullptr;
  colliders2D_.erase(std::remove(colliders2D_.begin(), colliders2D_.end(), c), colliders2D_.end());
}

// ---- settings ----

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  if (ignore) {
    // Both rows are written so that a lookup can read one row whatever the order of the layers:
    // ignoring 3 and 5 sets bit 5 in row 3 and bit 3 in row 5.
    ignoredLayers_[a] |= 1u << b;
    ignoredLayers_[b] |= 1u << a;
  } else {
    ignoredLayers_[a] &= ~(1u << b);
    ignoredLayers_[b] &= ~(1u << a);
  }
}

bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const {
  // Layers out of range count as not ignored.
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (ignoredLayers_[a] >> b) & 1u;
}

void PhysicsWorld::setCellSize(float size) {
  grid_ = detail::SpatialGrid(size);
  bodyGrid_ = detail::SpatialGrid(size);
  staleBodies_.clear();
  for (std::uint32_t id = 0; id < entries_.size(); ++id) {
    entries_[id].bodyGridStale = false;
    if (entries_[id].collider) place(id);
  }
}

}  // namespace platform
