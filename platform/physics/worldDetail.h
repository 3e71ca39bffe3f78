#pragma once
// Small helpers the physics world's files share (records, contacts, queries). Private to
// platform/physics.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/vector.h"
#include "platform/physics/collider.h"
#include "platform/physics/geometry.h"
#include "platform/physics/hits.h"

namespace platform::detail {

inline constexpr float kSkin = geom::kSkin;

inline bool finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline bool boundsMeet(Vector3 amn, Vector3 amx, Vector3 bmn, Vector3 bmx) {
  return amn.x <= bmx.x && bmn.x <= amx.x && amn.y <= bmx.y && bmn.y <= amx.y && amn.z <= bmx.z &&
         bmn.z <= amx.z;
}

inline Vector3 grownMin(const Vector3& mn) { return mn - Vector3{kSkin, kSkin, kSkin}; }
inline Vector3 grownMax(const Vector3& mx) { return mx + Vector3{kSkin, kSkin, kSkin}; }

inline bool inMask(int layerMask, int layer) {
  return ((static_cast<unsigned>(layerMask) >> layer) & 1u) != 0;
}

// Results come in the colliders' creation order, the same every run.
inline void sortBySerial(std::vector<RaycastHit>& hits) {
  if (hits.size() > 1)
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
      return a.collider->serial() < b.collider->serial();
    });
}

}  // namespace platform::detail
