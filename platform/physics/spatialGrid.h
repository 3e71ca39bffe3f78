#pragma once
// Internal to platform/physics: a uniform grid over the x-z plane. The field lies flat, so
// boxes in x-z separate its tens of thousands of chunk colliders well, and a vertical ray or a
// grazing sphere meets only a cell or a few. Entries that cover too many cells sit in a short
// list that every query visits.
#include <cmath>
#include <cstdint>
#include <vector>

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
  // Most cells hold a chunk or two: those ids live in the cell itself, one memory touch away
  // from the lookup; the rest spill into a vector.
  struct Cell {
    std::uint32_t count = 0;
    std::uint32_t near[3] = {};
    std::vector<std::uint32_t> more;
    void add(std::uint32_t id);
    void drop(std::uint32_t id);
    template <class F>
    void each(F&& f) const {
      std::uint32_t n = count < 3 ? count : 3;
      for (std::uint32_t i = 0; i < n; ++i) f(near[i]);
      for (std::uint32_t id : more) f(id);
    }
  };
  // The cell sits in its hash slot, so a lookup and the ids it finds share a cache line.
  struct Slot {
    std::uint64_t key = 0;
    bool used = false;
    Cell cell;
  };

  int cellOf(float v, bool up = false) const;
  static std::uint64_t key(int x, int z) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(z);
  }
  static std::size_t hash(std::uint64_t k) {
    return static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ull) >> 32);
  }
  const Cell* findCell(int x, int z) const;
  Cell* findCell(int x, int z) {
    return const_cast<Cell*>(static_cast<const SpatialGrid*>(this)->findCell(x, z));
  }
  Cell& cellFor(int x, int z);
  void grow();
  void unplace(std::uint32_t id, const Range& r);
  void place(std::uint32_t id, const Range& r);

  float cell_;
  float inv_;
  std::vector<Range> ranges_;  // by id
  // Open addressing by cell key; cells are never freed, so no tombstones.
  std::vector<Slot> slots_;
  std::size_t usedSlots_ = 0;
  std::size_t mask_ = 0;
  std::vector<std::uint32_t> big_;
  std::size_t count_ = 0;
  int bx0_ = 1, bz0_ = 1, bx1_ = 0, bz1_ = 0;  // occupied cells, empty while bx0_ > bx1_
};

inline const SpatialGrid::Cell* SpatialGrid::findCell(int x, int z) const {
  if (slots_.empty()) return nullptr;
  std::uint64_t k = key(x, z);
  for (std::size_t i = hash(k) & mask_;; i = (i + 1) & mask_) {
    const Slot& s = slots_[i];
    if (!s.used) return nullptr;
    if (s.key == k) return &s.cell;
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
      for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z) {
          if (const Cell* c = findCell(x, z)) c->each(f);
        }
    }
  }
  for (std::uint32_t id : big_) f(id);
  return true;
}

}  // namespace platform::detail
