/*
 * Looks layer names up in one fixed table of 32 slots, built on first use, and combines the
 * indices found into masks.
 */
#include "platform/physics/layers.h"

#include <array>

namespace platform {

namespace {
const std::array<std::string, 32>& names() {
  static const std::array<std::string, 32> n = [] {
    std::array<std::string, 32> a;
    a[0] = "Default";
    a[1] = "TransparentFX";
    a[2] = "Ignore Raycast";
    a[4] = "Water";
    a[5] = "UI";
    return a;
  }();
  return n;
}
}  // namespace

int LayerMask::nameToLayer(std::string_view name) {
  // Unnamed slots hold empty strings, so an empty name would otherwise match slot 3.
  if (name.empty()) return -1;
  auto& n = names();
  for (int i = 0; i < 32; ++i)
    if (n[i] == name) return i;
  return -1;
}

int LayerMask::getMask(std::initializer_list<std::string_view> list) {
  int mask = 0;
  for (auto name : list) {
    int l = nameToLayer(name);
    // Skips -1, an invalid shift count; "Water" and "UI" give 16 | 32 = 48.
    if (l >= 0) mask |= 1 << l;
  }
  return mask;
}

}  // namespace platform
