#include "platform/scene/ref.h"

#include <cstdio>
#include <cstdlib>

namespace platform::detail {

namespace {
std::vector<std::uint32_t>& freeList() {
  static std::vector<std::uint32_t> f;
  return f;
}
}  // namespace

std::vector<Slot>& slotTable() {
  // Slot 0 is never handed out, so a zeroed handle can never match.
  static std::vector<Slot> table(1);
  return table;
}

std::uint32_t acquireSlot(Object* o) {
  auto& table = slotTable();
  auto& free = freeList();
  std::uint32_t index;
  if (!free.empty()) {
    index = free.back();
    free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(table.size());
    table.push_back({});
  }
  table[index].object = o;
  return index;
}

void releaseSlot(std::uint32_t index) {
  auto& s = slotTable()[index];
  s.object = nullptr;
  // Generation 0 means null; skip it when the counter wraps.
  if (++s.generation == 0) s.generation = 1;
  freeList().push_back(index);
}

void staleHandle() {
  std::fputs("Ref: -> or * on an empty or destroyed object's handle\n", stderr);
  std::abort();
}

}  // namespace platform::detail
