/*
 * Keeps ids in the x-z cells their boxes cover, so that a query reads only nearby cells. update()
 * turns a box into a cell range, takes the id out of its old cells if the range changed, and
 * places it in the new ones; the stored range is what lets unplace() find those cells again. Tiles
 * are made on demand and stay until clear(), while ranges over 1024 cells go to big_ instead.
 */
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
  // The test is negated so that NaN ends up here too, instead of in a cast to int that would be
  // undefined.
  if (!(c > -kCellLimit)) return -(1 << 28);
  if (!(c < kCellLimit)) return 1 << 28;
  return static_cast<int>(c);
}

void SpatialGrid::add(Tile& t, int cell, std::uint32_t id) {
  Cell& c = t.cells[cell];
  if (c.count < 3) {
    c.near[c.count] = id;
  } else {
    if (!t.more) t.more = std::make_unique<std::vector<std::uint32_t>[]>(kTileCells);
    t.more[cell].push_back(id);
  }
  ++c.count;
}

// Relies on the inline slots being full whenever the spill holds ids; order within a cell is not
// kept. With 4, 5, 6 inline and 7, 8 spilled, dropping 5 leaves 4, 8, 6 and 7.
void SpatialGrid::drop(Tile& t, int cell, std::uint32_t id) {
  Cell& c = t.cells[cell];
  std::uint32_t n = c.count < 3 ? c.count : 3;
  std::vector<std::uint32_t>* more = c.count > 3 ? &t.more[cell] : nullptr;
  for (std::uint32_t i = 0; i < n; ++i)
    if (c.near[i] == id) {
      // Refill the hole from the end: the spill first, else the last inline id.
      if (more) {
        c.near[i] = more->back();
        more->pop_back();
      } else {
        c.near[i] = c.near[n - 1];
      }
      --c.count;
      return;
    }
  if (!more) return;
  auto it = std::find(more->begin(), more->end(), id);
  if (it == more->end()) return;
  *it = more->back();
  more->pop_back();
  --c.count;
}

// Capacity stays a power of two because probing wraps with mask_; each key is placed afresh, since
// its home slot depends on that mask.
void SpatialGrid::grow() {
  std::size_t cap = slots_.empty() ? 256 : slots_.size() * 2;
  std::vector<TileSlot> old = std::move(slots_);
  slots_.assign(cap, TileSlot{});
  mask_ = cap - 1;
  for (const TileSlot& s : old) {
    if (!s.used) continue;
    std::size_t j = hash(s.key) & mask_;
    while (slots_[j].used) j = (j + 1) & mask_;
    slots_[j] = s;
  }
}

SpatialGrid::Tile& SpatialGrid::tileFor(int tx, int tz) {
  if (Tile* found = findTile(tx, tz)) return *found;
  // At most half the slots fill, so every probe reaches a free one and ends: 256 slots take 128
  // tiles, and the 129th doubles them.
  if ((usedSlots_ + 1) * 2 > slots_.size()) grow();
  std::uint64_t k = key(tx, tz);
  std::size_t i = hash(k) & mask_;
  while (slots_[i].used) i = (i + 1) & mask_;
  slots_[i].key = k;
  slots_[i].used = true;
  slots_[i].tile = static_cast<std::uint32_t>(tiles_.size());
  ++usedSlots_;
  tiles_.emplace_back();
  // Good only until the next new tile, which may move the storage.
  return tiles_.back();
}

void SpatialGrid::place(std::uint32_t id, const Range& r) {
  if (r.big) {
    big_.push_back(id);
    return;
  }
  // The shift rounds down for negative cells too: cell -1 falls in tile -1 at offset 7.
  for (int x = r.x0; x <= r.x1; ++x)
    for (int z = r.z0; z <= r.z1; ++z) {
      add(tileFor(x >> kTileShift, z >> kTileShift), cellIndex(x, z), id);
      if (bx0_ > bx1_) {
        bx0_ = bx1_ = x;
        bz0_ = bz1_ = z;
      } else {
        bx0_ = std::min(bx0_, x);
        bx1_ = std::max(bx1_, x);
        bz0_ = std::min(bz0_, z);
        bz1_ = std::max(bz1_, z);
      }
    }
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
      if (Tile* t = findTile(x >> kTileShift, z >> kTileShift)) drop(*t, cellIndex(x, z), id);
    }
}

void SpatialGrid::update(std::uint32_t id, float minX, float minZ, float maxX, float maxZ) {
  if (id >= ranges_.size()) ranges_.resize(id + 1);
  Range r;
  r.x0 = cellOf(minX);
  r.z0 = cellOf(minZ);
  // Half-open: a box ending exactly on a cell line stays out of the next cell, so aligned unit
  // tiles in unit cells sit in one cell each. Queries grow their boxes a little to make up.
  r.x1 = std::max(r.x0, cellOf(maxX, true) - 1);
  // In unit cells a box from 2 to 3 gets cell 2 alone (3 - 1); one of zero width at 2 would end at
  // 1, and the max keeps it at 2.
  r.z1 = std::max(r.z0, cellOf(maxZ, true) - 1);
  r.placed = true;
  // Multiplied as doubles, since two very wide spans would overflow int.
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
  tiles_.clear();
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
  // bx1_ is itself occupied, so the far edge lies one cell further.
  maxX = (bx1_ + 1) * cell_;
  maxZ = (bz1_ + 1) * cell_;
  return true;
}

}  // namespace platform::detail
