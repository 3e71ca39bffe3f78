#pragma once
// Internal to platform/physics: the block that holds every mesh collider's world triangles.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/vector.h"
#include "platform/physics/blockAllocator.h"

namespace platform::geom {

// The world-space triangle corners of many mesh shapes in one growing block, by slot. A slot
// keeps its place while its new corners fit; moved slots leave holes that are squeezed out
// (in slot order, so neighbours stay neighbours) once they make up half the block.
class CornerPool {
 public:
  struct Slot {
    std::uint32_t first = 0, count = 0, capacity = 0;
  };
  // Both return true when they squeezed the block, which moves every slot.
  bool store(std::uint32_t slot, const Vector3* corners, std::size_t count);
  bool release(std::uint32_t slot);
  void clear();
  const Vector3* data(std::uint32_t slot) const { return corners_.data() + slots_[slot].first; }
  std::uint32_t count(std::uint32_t slot) const { return slot < slots_.size() ? slots_[slot].count : 0; }
  const Slot* slots() const { return slots_.data(); }
  const Vector3* base() const { return corners_.data(); }
  std::size_t size() const { return corners_.size(); }

 private:
  void compact();
  std::vector<Vector3, detail::BlockAllocator<Vector3>> corners_;
  std::vector<Slot> slots_;
  std::size_t holes_ = 0;
};

}  // namespace platform::geom
