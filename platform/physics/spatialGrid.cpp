#include "platform/physics/spatialGrid.h"

#include <algorithm>

namespace platform::detail {

namespace {
// Entries wider than this many cells are cheaper to visit on every query than to spread out.
constexpr double kBigCells = 1024;
// Cell coordinates stay well inside int range, whatever the input.
constexpr double kCellLimit = 1 << 28;
}  // namespace

SpatialGrid::SpatialGrid(float cellSize) : cell_(cellSize > 1e-3f ? cellSize : 1e-3f), inv_(1.0f / cell_) {}

int SpatialGrid::cellOf(float v, bool up) const {
  double c = up ? std::ceil(double(v) * inv_) : std::floor(double(v) * inv_);
  if (!(c > -kCellLimit)) return -(1 << 28);
  if (!(c < kCellLimit)) return 1 << 28;
  return static_cast<int>(c);
}

void SpatialGrid::Cell::add(std::uint32_t id) {
  if (count < 3)
    near[count] = id;
  else
    more.push_back(id);
  ++count;
}

void SpatialGrid::Cell::drop(std::uint32_t id) {
  std::uint32_t n = count < 3 ? count : 3;
  for (std::uint32_t i = 0; i < n; ++i)
    if (near[i] == id) {
      // Refill the hole from the end: the spill first, else the last inline id.
      if (!more.empty()) {
        near[i] = more.back();
        more.pop_back();
      } else {
        near[i] = near[n - 1];
      }
      --count;
      return;
    }
  auto it = std::find(more.begin(), more.end(), id);
  if (it == more.end()) return;
  *it = more.back();
  more.pop_back();
  --count;
}

void SpatialGrid::grow() {
  std::size_t cap = slots_.empty() ? 1024 : slots_.size() * 2;
  std::vector<Slot> old = std::move(slots_);
  slots_.clear();
  slots_.resize(cap);
  mask_ = cap - 1;
  for (Slot& s : old) {
    if (!s.used) continue;
    std::size_t j = hash(s.key) & mask_;
    while (slots_[j].used) j = (j + 1) & mask_;
    slots_[j] = std::move(s);
  }
}

SpatialGrid::Cell& SpatialGrid::cellFor(int x, int z) {
  if (Cell* found = findCell(x, z)) return *found;
  if ((usedSlots_ + 1) * 2 > slots_.size()) grow();
  std::uint64_t k = key(x, z);
  std::size_t i = hash(k) & mask_;
  while (slots_[i].used) i = (i + 1) & mask_;
  slots_[i].key = k;
  slots_[i].used = true;
  ++usedSlots_;
  if (bx0_ > bx1_) {
    bx0_ = bx1_ = x;
    bz0_ = bz1_ = z;
  } else {
    bx0_ = std::min(bx0_, x);
    bx1_ = std::max(bx1_, x);
    bz0_ = std::min(bz0_, z);
    bz1_ = std::max(bz1_, z);
  }
  return slots_[i].cell;
}

void SpatialGrid::place(std::uint32_t id, const Range& r) {
  if (r.big) {
    big_.push_back(id);
    return;
  }
  for (int x = r.x0; x <= r.x1; ++x)
    for (int z = r.z0; z <= r.z1; ++z) cellFor(x, z).add(id);
}

void SpatialGrid::unplace(std::uint32_t id, const Range& r) {
  if (r.big) {
    auto it = std::find(big_.begin(), big_.end(), id);
    if (it != big_.end()) {
      *it = big_.back();
      big_.pop_back();
    }
    return;
  }
  for (int x = r.x0; x <= r.x1; ++x)
    for (int z = r.z0; z <= r.z1; ++z) {
      if (Cell* c = findCell(x, z)) c->drop(id);
    }
}

void SpatialGrid::update(std::uint32_t id, float minX, float minZ, float maxX, float maxZ) {
  if (id >= ranges_.size()) ranges_.resize(id + 1);
  Range r;
  r.x0 = cellOf(minX);
  r.z0 = cellOf(minZ);
  // Half-open: a box ending exactly on a cell line stays out of the next cell, so aligned unit
  // chunks in unit cells sit in one cell each. Queries grow their boxes a little to make up.
  r.x1 = std::max(r.x0, cellOf(maxX, true) - 1);
  r.z1 = std::max(r.z0, cellOf(maxZ, true) - 1);
  r.placed = true;
  r.big = double(r.x1 - r.x0 + 1) * double(r.z1 - r.z0 + 1) > kBigCells;
  Range& old = ranges_[id];
  if (old.placed) {
    if (old.big == r.big && (r.big || (old.x0 == r.x0 && old.z0 == r.z0 && old.x1 == r.x1 && old.z1 == r.z1)))
      return;
    unplace(id, old);
  } else {
    ++count_;
  }
  place(id, r);
  old = r;
}

void SpatialGrid::remove(std::uint32_t id) {
  if (id >= ranges_.size() || !ranges_[id].placed) return;
  unplace(id, ranges_[id]);
  ranges_[id] = Range{};
  --count_;
}

void SpatialGrid::clear() {
  ranges_.clear();
  slots_.clear();
  usedSlots_ = 0;
  mask_ = 0;
  big_.clear();
  count_ = 0;
  bx0_ = 1;
  bx1_ = 0;
  bz0_ = 1;
  bz1_ = 0;
}

bool SpatialGrid::occupied(float& minX, float& minZ, float& maxX, float& maxZ) const {
  if (bx0_ > bx1_) return false;
  minX = bx0_ * cell_;
  minZ = bz0_ * cell_;
  maxX = (bx1_ + 1) * cell_;
  maxZ = (bz1_ + 1) * cell_;
  return true;
}

}  // namespace platform::detail
