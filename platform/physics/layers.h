#pragma once
// Physics layers and masks. An object's layer is an index 0..31 (GameObject::layer()); a mask
// has bit (1 << layer) set for every layer a query should see.
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

struct LayerMask {
  int value = 0;

  constexpr LayerMask() = default;
  constexpr LayerMask(int mask) : value(mask) {}  // NOLINT: masks read and write as plain ints
  constexpr operator int() const { return value; }
  constexpr bool contains(int layer) const { return layer >= 0 && layer < 32 && ((value >> layer) & 1) != 0; }

  // Every layer except "Ignore Raycast" (2): what ray and sphere casts see unless told otherwise.
  static constexpr int defaultRaycastLayers = ~(1 << 2);
  static constexpr int allLayers = -1;
  static constexpr int ignoreRaycastLayer = 2;

  // Named layers: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI", and
  // whatever the scene set-up names. nameToLayer gives -1 for an unknown name.
  static int nameToLayer(std::string_view name);
  // The mask of the named layers; unknown names add nothing.
  static int getMask(std::initializer_list<std::string_view> names);
};

// Whether a query reports trigger colliders: as the world's setting (which defaults to yes),
// never, or always.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

}  // namespace platform
