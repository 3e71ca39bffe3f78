#pragma once
// Internal to platform/physics: an allocator for the few large arrays that queries sweep across
// (per-collider records, pooled triangles, grid tiles). A query over a patch of a large
// world touches a handful of lines in each of dozens of pages, and with ordinary pages the address
// translations miss as often as the data does; blocks of a megabyte or more are placed on 2 MiB
// boundaries and offered to the kernel for huge pages, which covers a whole world's array with
// a few translations. Smaller blocks (tests, small scenes) are plain allocations.
#include <cstddef>
#include <new>

namespace platform::detail {

inline constexpr std::size_t kHugePage = std::size_t(2) << 20;
// bytes is a multiple of kHugePage.
void* allocateLargeBlock(std::size_t bytes);
void freeLargeBlock(void* p);

template <class T>
struct BlockAllocator {
  using value_type = T;
  static constexpr std::size_t kAlign = alignof(T) > alignof(std::max_align_t) ? alignof(T)
                                                                               : alignof(std::max_align_t);

  BlockAllocator() = default;
  template <class U>
  BlockAllocator(const BlockAllocator<U>&) {}

  static bool large(std::size_t bytes) { return bytes >= kHugePage / 2; }
  static std::size_t rounded(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T) - kHugePage) throw std::bad_array_new_length();
    std::size_t bytes = n * sizeof(T);
    if (!large(bytes)) return static_cast<T*>(::operator new(bytes, std::align_val_t(kAlign)));
    return static_cast<T*>(allocateLargeBlock(rounded(bytes)));
  }
  void deallocate(T* p, std::size_t n) {
    if (large(n * sizeof(T)))
      freeLargeBlock(p);
    else
      ::operator delete(p, std::align_val_t(kAlign));
  }
  template <class U>
  bool operator==(const BlockAllocator<U>&) const {
    return true;
  }
};

}  // namespace platform::detail
