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

int SpatialGrid::cellOf(float v) const {
  double c = std::floor(double(v) * inv_);
  if (!(c > -kCellLimit)) return -(1 << 28);
  if (!(c < kCellLimit)) return 1 << 28;
  return static_cast<int>(c);
}

void SpatialGrid::grow() {
  std::size_t cap = keys_.empty() ? 1024 : keys_.size() * 2;
  std::vector<std::uint64_t> oldKeys = std::move(keys_);
  std::vector<std::uint32_t> oldSlots = std::move(slots_);
  keys_.assign(cap, 0);
  slots_.assign(cap, kNone);
  mask_ = cap - 1;
  for (std::size_t i = 0; i < oldKeys.size(); ++i) {
    if (oldSlots[i] == kNone) continue;
    std::uint64_t h = oldKeys[i] * 0x9E3779B97F4A7C15ull;
    std::size_t j = (h >> 32) & mask_;
    while (slots_[j] != kNone) j = (j + 1) & mask_;
    keys_[j] = oldKeys[i];
    slots_[j] = oldSlots[i];
  }
}

std::uint32_t SpatialGrid::cellFor(int x, int z) {
  std::uint32_t found = findCell(x, z);
  if (found != kNone) return found;
  if ((cells_.size() + 1) * 2 > keys_.size()) grow();
  std::uint64_t k = key(x, z);
  std::uint64_t h = k * 0x9E3779B97F4A7C15ull;
  std::size_t i = (h >> 32) & mask_;
  while (slots_[i] != kNone) i = (i + 1) & mask_;
  keys_[i] = k;
  slots_[i] = static_cast<std::uint32_t>(cells_.size());
  cells_.emplace_back();
  if (bx0_ > bx1_) {
    bx0_ = bx1_ = x;
    bz0_ = bz1_ = z;
  } else {
    bx0_ = std::min(bx0_, x);
    bx1_ = std::max(bx1_, x);
    bz0_ = std::min(bz0_, z);
    bz1_ = std::max(bz1_, z);
  }
  return slots_[i];
}

void SpatialGrid::place(std::uint32_t id, const Range& r) {
  if (r.big) {
    big_.push_back(id);
    return;
  }
  for (int x = r.x0; x <= r.x1; ++x)
    for (int z = r.z0; z <= r.z1; ++z) cells_[cellFor(x, z)].push_back(id);
}

void SpatialGrid::unplace(std::uint32_t id, const Range& r) {
  auto drop = [id](std::vector<std::uint32_t>& v) {
    auto it = std::find(v.begin(), v.end(), id);
    if (it != v.end()) {
      *it = v.back();
      v.pop_back();
    }
  };
  if (r.big) {
    drop(big_);
    return;
  }
  for (int x = r.x0; x <= r.x1; ++x)
    for (int z = r.z0; z <= r.z1; ++z) {
      std::uint32_t c = findCell(x, z);
      if (c != kNone) drop(cells_[c]);
    }
}

void SpatialGrid::update(std::uint32_t id, float minX, float minZ, float maxX, float maxZ) {
  if (id >= ranges_.size()) ranges_.resize(id + 1);
  Range r;
  r.x0 = cellOf(minX);
  r.z0 = cellOf(minZ);
  r.x1 = cellOf(maxX);
  r.z1 = cellOf(maxZ);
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
  cells_.clear();
  keys_.clear();
  slots_.clear();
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
