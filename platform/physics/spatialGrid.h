#pragma once
// Internal to platform/physics: a uniform grid over the x-z plane. A game world that lies flat
// (a tiled floor of tens of thousands of colliders) is separated well by boxes in x-z, and a
// vertical ray or a small sphere meets only a cell or a few. Entries that cover too many cells sit in a short
// list that every query visits.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/blockAllocator.h"

namespace platform::detail {

class SpatialGrid {
 public:
  explicit SpatialGrid(float cellSize = 1.0f);

  float cellSize() const { return cell_; }
  // Places id over the x-z box [min, max), or moves it; costs nothing more when its cells stay
  // the same. A query box must reach past a cell line to see what ends on it.
  void update(std::uint32_t id, float minX, float minZ, float maxX, float maxZ);
  void remove(std::uint32_t id);
  void clear();
  std::size_t size() const { return count_; }

  // Calls f(id) for every id whose cells meet the box (an id may come more than once) and for
  // every oversize id. Returns false, calling nothing, when the box spans so many cells that
  // testing every entry is cheaper.
  template <class F>
  bool query(float minX, float minZ, float maxX, float maxZ, F&& f) const;
  // The world box covered by placed cells (grows, never shrinks); false when nothing is placed.
  bool occupied(float& minX, float& minZ, float& maxX, float& maxZ) const;

 private:
  struct Range {
    int x0 = 0, z0 = 0, x1 = -1, z1 = -1;
    bool placed = false;
    bool big = false;
  };
  // Most cells hold a tile or two: those ids live in the cell itself; the rest spill into a
  // list the cell's tile keeps beside its cells.
  struct Cell {
    std::uint32_t count = 0;
    std::uint32_t near[3] = {};
  };
  // Cells come in square tiles found by hash, laid out so that a run of cells along z is one
  // run of memory: a query over a patch of the world reads a few cache lines per tile instead
  // of one scattered lookup per cell.
  static constexpr int kTileShift = 3;
  static constexpr int kTileSide = 1 << kTileShift;
  static constexpr int kTileCells = kTileSide * kTileSide;
  struct Tile {
    Cell cells[kTileCells];                              // by (x % side) * side + z % side
    std::unique_ptr<std::vector<std::uint32_t>[]> more;  // per cell, made on first spill
  };
  struct TileSlot {
    std::uint64_t key = 0;
    std::uint32_t tile = 0;
    bool used = false;
  };
  static int cellIndex(int x, int z) { return ((x & (kTileSide - 1)) << kTileShift) | (z & (kTileSide - 1)); }
  template <class F>
  static void each(const Tile& t, int cell, F&& f) {
    const Cell& c = t.cells[cell];
    std::uint32_t n = c.count < 3 ? c.count : 3;
    for (std::uint32_t i = 0; i < n; ++i) f(c.near[i]);
    if (c.count > 3)
      for (std::uint32_t id : t.more[cell]) f(id);
  }
  static void add(Tile& t, int cell, std::uint32_t id);
  static void drop(Tile& t, int cell, std::uint32_t id);

  int cellOf(float v, bool up = false) const;
  static std::uint64_t key(int x, int z) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(z);
  }
  static std::size_t hash(std::uint64_t k) {
    return static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ull) >> 32);
  }
  const Tile* findTile(int tx, int tz) const;
  Tile* findTile(int tx, int tz) {
    return const_cast<Tile*>(static_cast<const SpatialGrid*>(this)->findTile(tx, tz));
  }
  Tile& tileFor(int tx, int tz);
  void grow();
  void unplace(std::uint32_t id, const Range& r);
  void place(std::uint32_t id, const Range& r);

  float cell_;
  float inv_;
  std::vector<Range> ranges_;  // by id
  std::vector<Tile, BlockAllocator<Tile>> tiles_;
  // Open addressing by tile key; tiles are never freed, so no tombstones.
  std::vector<TileSlot> slots_;
  std::size_t usedSlots_ = 0;
  std::size_t mask_ = 0;
  std::vector<std::uint32_t> big_;
  std::size_t count_ = 0;
  int bx0_ = 1, bz0_ = 1, bx1_ = 0, bz1_ = 0;  // occupied cells, empty while bx0_ > bx1_
};

inline const SpatialGrid::Tile* SpatialGrid::findTile(int tx, int tz) const {
  if (slots_.empty()) return nullptr;
  std::uint64_t k = key(tx, tz);
  for (std::size_t i = hash(k) & mask_;; i = (i + 1) & mask_) {
    const TileSlot& s = slots_[i];
    if (!s.used) return nullptr;
    if (s.key == k) return &tiles_[s.tile];
  }
}

template <class F>
bool SpatialGrid::query(float minX, float minZ, float maxX, float maxZ, F&& f) const {
  if (!(minX <= maxX) || !(minZ <= maxZ)) return true;
  if (bx0_ <= bx1_) {
    int x0 = cellOf(minX), z0 = cellOf(minZ), x1 = cellOf(maxX), z1 = cellOf(maxZ);
    x0 = x0 < bx0_ ? bx0_ : x0;
    z0 = z0 < bz0_ ? bz0_ : z0;
    x1 = x1 > bx1_ ? bx1_ : x1;
    z1 = z1 > bz1_ ? bz1_ : z1;
    if (x0 <= x1 && z0 <= z1) {
      double cells = double(x1 - x0 + 1) * double(z1 - z0 + 1);
      if (cells > 256.0 && cells > 2.0 * double(count_)) return false;
      for (int tx = x0 >> kTileShift; tx <= x1 >> kTileShift; ++tx)
        for (int tz = z0 >> kTileShift; tz <= z1 >> kTileShift; ++tz) {
          const Tile* t = findTile(tx, tz);
          if (!t) continue;
          int xa = tx * kTileSide, za = tz * kTileSide;
          int xb = xa + kTileSide - 1, zb = za + kTileSide - 1;
          xa = xa < x0 ? x0 : xa;
          za = za < z0 ? z0 : za;
          xb = xb > x1 ? x1 : xb;
          zb = zb > z1 ? z1 : zb;
          for (int x = xa; x <= xb; ++x)
            for (int z = za; z <= zb; ++z) each(*t, cellIndex(x, z), f);
        }
    }
  }
  for (std::uint32_t id : big_) f(id);
  return true;
}

}  // namespace platform::detail
