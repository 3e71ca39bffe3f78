#include "platform/physics/cornerPool.h"

#include <algorithm>

namespace platform::geom {

bool CornerPool::store(std::uint32_t slot, const Vector3* corners, std::size_t count) {
  if (slot >= slots_.size()) slots_.resize(slot + 1);
  Slot& s = slots_[slot];
  auto n = static_cast<std::uint32_t>(count);
  if (n > s.capacity) {
    // A block that has outgrown its place once (a mesh that keeps being cut) is likely to grow again: the
    // new one has room to spare, so that the next rebuilds stay where they are.
    const std::uint32_t room = s.capacity > 0 ? n + n / 2 : n;
    holes_ += s.capacity;
    s.first = static_cast<std::uint32_t>(corners_.size());
    s.capacity = room;
    corners_.resize(corners_.size() + room);
  }
  s.count = n;
  std::copy(corners, corners + count, corners_.begin() + s.first);
  if (holes_ <= 4096 || holes_ * 2 <= corners_.size()) return false;
  compact();
  return true;
}

bool CornerPool::release(std::uint32_t slot) {
  if (slot >= slots_.size()) return false;
  Slot& s = slots_[slot];
  holes_ += s.capacity;
  s = Slot{};
  if (holes_ <= 4096 || holes_ * 2 <= corners_.size()) return false;
  compact();
  return true;
}

void CornerPool::clear() {
  corners_.clear();
  slots_.clear();
  holes_ = 0;
}

void CornerPool::compact() {
  std::size_t live = 0;
  for (const Slot& s : slots_) live += s.count;
  std::vector<Vector3, detail::BlockAllocator<Vector3>> packed;
  packed.reserve(live + live / 4);
  for (Slot& s : slots_) {
    auto first = static_cast<std::uint32_t>(packed.size());
    packed.insert(packed.end(), corners_.begin() + s.first, corners_.begin() + s.first + s.count);
    s.first = first;
    s.capacity = s.count;
  }
  corners_ = std::move(packed);
  holes_ = 0;
}

}  // namespace platform::geom
