#pragma once
// Weak, generation-checked handles. Every scene object and component is an Object with a slot
// in one table; destroying it bumps the slot's generation, so every Ref<T> to it reads empty
// from then on, whatever order things are destroyed in. Test a handle (if (ref), ref.get())
// before going through it: in debug and sanitizer builds, -> and * on an empty or stale handle
// stop the program with a message instead of dereferencing null.
#include <cstdint>
#include <type_traits>
#include <vector>

namespace platform {

class Object;

namespace detail {
struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};
// The slot table is process-wide: handles stay checkable across scene reloads.
std::vector<Slot>& slotTable();
std::uint32_t acquireSlot(Object* o);
void releaseSlot(std::uint32_t index);
// Reports a dereference of an empty or stale handle and aborts.
[[noreturn]] void staleHandle();
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCheckHandles = true;
#else
inline constexpr bool kCheckHandles = false;
#endif
}  // namespace detail

// Base of GameObject and Component: a slot in the handle table and nothing else.
class Object {
 public:
  Object() : slot_(detail::acquireSlot(this)) { generation_ = detail::slotTable()[slot_].generation; }
  virtual ~Object() { detail::releaseSlot(slot_); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::uint32_t slotIndex() const { return slot_; }
  std::uint32_t generation() const { return generation_; }

 private:
  std::uint32_t slot_;
  std::uint32_t generation_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) {  // NOLINT: implicit, so fields can be assigned from raw pointers
    if (p) {
      const Object* o = p;
      index_ = o->slotIndex();
      generation_ = o->generation();
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const {
    if (generation_ == 0) return nullptr;
    const auto& table = detail::slotTable();
    if (index_ >= table.size()) return nullptr;
    const auto& s = table[index_];
    if (s.generation != generation_ || !s.object) return nullptr;
    return static_cast<T*>(s.object);
  }
  T* operator->() const { return checked(); }
  T& operator*() const { return *checked(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { *this = Ref(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  T* checked() const {
    T* p = get();
    if constexpr (detail::kCheckHandles) {
      if (!p) detail::staleHandle();
    }
    return p;
  }

  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;  // 0 is never a live generation: the null handle
};

}  // namespace platform
