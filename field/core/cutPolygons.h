#pragma once
// The polygons that cuts subtract from chunks, in outline units. `scale` is outline units per world
// unit; cuts line up with the chunks only at 100.
#include "field/core/outline.h"
#include "platform/core/vector.h"

namespace field {

// Points per half circle for a radius: 3 per whole unit of radius plus 8.
int holeHalfPoints(float radius);

// Beyond this many points per half circle a hole is drawn coarser: a radius that large is bad
// data, and following the rule would allocate without bound.
inline constexpr int maxHoleHalfPoints = 3 * 1000 + 8;

// Two half circles of radius `radius`: one around startPos on the side away from endPos, then one
// around endPos on the side away from startPos, counter-clockwise. Equal points give a circle that
// starts on the +y side of the centre. A radius of -3 or less gives an empty polygon.
Path getHolePos(platform::Vector2 endPos, platform::Vector2 startPos, float radius, float scale);

// A rectangle of `size` centred on pos, turned by `angle` degrees, counter-clockwise.
Path getBoxPos(platform::Vector2 pos, platform::Vector2 size, float angle, float scale);

}  // namespace field
