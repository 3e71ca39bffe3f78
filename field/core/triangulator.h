#pragma once
// Ear-cutting triangulation of chunk outlines.
//
// `Triangulator::triangulate` is the builder's plain-outline triangulator: given n points it returns
// index triples into them and the signed area. Complete results wind clockwise in the outline plane
// (x right, y up) whatever the outline's direction, which makes the surface at height 1 face up.
// A degenerate outline stops the search early: the triangles found so far come back in the order
// found, not reversed, and the rest stays unfilled.
//
// `triangulateWithHoles` fills an outline whose holes must stay open. It joins each hole to the
// outline by a bridge and cuts ears with exact integer tests; it is used only when a shape has holes,
// so hole-free outlines keep the plain triangulator's exact index lists.
#include <vector>

#include "field/core/outline.h"
#include "platform/core/vector.h"

namespace field {

struct Triangulation {
  std::vector<int> indices;  // three per triangle
  float area = 0;            // signed, positive for a counter-clockwise outline
  bool complete = true;      // false when a degenerate outline stopped the search early
};

// Half the sum of x_p * y_q - x_q * y_p over each point q and the one before it, in single precision.
float signedArea(const std::vector<platform::Vector2>& points);

class Triangulator {
 public:
  // Reuses its working buffers between calls: the cutter triangulates many outlines per frame.
  Triangulation triangulate(const std::vector<platform::Vector2>& points);
  void triangulate(const std::vector<platform::Vector2>& points, Triangulation& out);

 private:
  bool isEar(int u, int v, int w, int nv) const;
  // The points' indices in counter-clockwise order; the ring of those not yet cut off (next_);
  // and the remaining points' coordinates packed for the ear test, with each corner's place in
  // them (slot_) and the corner at each place (nodeAt_).
  std::vector<int> remaining_;
  std::vector<int> next_, slot_, nodeAt_;
  std::vector<float> xs_, ys_;
};

// Convenience for one-off calls.
Triangulation triangulate(const std::vector<platform::Vector2>& points);

// Triangles over the outline's points followed by each hole's points (indices count in that order),
// clockwise in the outline plane, leaving the holes unfilled. Holes with fewer than three points or
// no area are ignored. `complete` is false when some part could not be filled.
Triangulation triangulateWithHoles(const Path& outline, const Paths& holes);

}  // namespace field
