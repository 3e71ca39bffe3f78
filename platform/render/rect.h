#pragma once
// Axis-aligned rectangles in pixels or other 2D units: position of the minimum corner and size.
#include "platform/core/vector.h"

namespace platform {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}

  float xMin() const { return width >= 0 ? x : x + width; }
  float xMax() const { return width >= 0 ? x + width : x; }
  float yMin() const { return height >= 0 ? y : y + height; }
  float yMax() const { return height >= 0 ? y + height : y; }
  Vector2 position() const { return {x, y}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Minimum edges inclusive, maximum edges exclusive, so tiled rects never both claim a point.
  bool contains(Vector2 p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }
  friend bool operator==(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  }
};

}  // namespace platform
