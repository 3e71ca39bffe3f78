#pragma once
// What the cutter's contact checks are asked about in play: the raw differences (before any
// simplification) of a seeded grazing session on a small block of chunks, every cut applied to
// every piece it reaches and the pieces joining the field, as the game's cutter keeps them. Most
// cuts are the bench's small circles; now and then a wider one, a tiny bite that lands inside a
// piece as a hole, or a thin stroke that pinches a piece against its own edges.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "field/core/cutPolygons.h"
#include "field/core/levelLayout.h"
#include "field/core/shapeDifference.h"
#include "platform/core/random.h"

namespace grazingDifferences {

// Calls visit(const field::Paths&) for every difference that reaches the clipper.
template <class Visit>
void session(std::uint32_t seed, int side, int grazers, int steps, Visit&& visit) {
  using field::Path;
  using field::Paths;
  using field::Shape;
  using platform::Vector2;
  std::vector<Shape> shapes;
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) shapes.push_back({field::cellOutline(float(c), float(r), 1, 1), {}});
  platform::Rng rng(seed);
  std::vector<Vector2> pos;
  std::vector<float> heading;
  for (int g = 0; g < grazers; ++g) {
    pos.push_back({rng.range(0.0f, float(side)), rng.range(0.0f, float(side))});
    heading.push_back(rng.range(0.0f, 6.2831853f));
  }
  field::ShapeCutter cutter;
  field::ShapeCutter::Result result;
  ClipperLib::Clipper clipper;
  Paths raw;
  std::vector<Shape> next;
  for (int step = 0; step < steps; ++step) {
    for (int g = 0; g < grazers; ++g) {
      heading[g] += rng.range(-0.3f, 0.3f);
      pos[g] = pos[g] + Vector2{std::cos(heading[g]), std::sin(heading[g])} * 0.1f;
      pos[g] = {std::clamp(pos[g].x, 0.0f, float(side)), std::clamp(pos[g].y, 0.0f, float(side))};
      const int kind = rng.range(0, 40);
      Path cut;
      if (kind == 0) {
        const Vector2 a{rng.range(0.0f, float(side)), rng.range(0.0f, float(side))};
        const Vector2 b = a + Vector2{rng.range(-0.6f, 0.6f), rng.range(-0.6f, 0.6f)};
        cut = field::getHolePos(a, b, rng.range(0.01f, 0.03f), 100);
      } else if (kind == 1) {
        const Vector2 p{rng.range(0.0f, float(side)), rng.range(0.0f, float(side))};
        cut = field::getHolePos(p, p, 0.04f, 100);
      } else {
        const float radius = kind < 6 ? rng.range(0.05f, 0.6f) : 0.12f;
        cut = field::getHolePos(pos[g], pos[g], radius, 100);
      }
      const field::OutlineBox cutBox = field::boundsOf(cut);
      next.clear();
      for (Shape& s : shapes) {
        if (!field::boundsOf(s.outline).overlaps(cutBox)) {
          next.push_back(std::move(s));
          continue;
        }
        clipper.Clear();
        clipper.AddPath(s.outline, ClipperLib::ptSubject, true);
        clipper.AddPaths(s.holes, ClipperLib::ptSubject, true);
        clipper.AddPath(cut, ClipperLib::ptClip, true);
        clipper.Execute(ClipperLib::ctDifference, raw, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        visit(static_cast<const Paths&>(raw));
        cutter.subtract(s, cut, result);
        if (!result.changed) {
          next.push_back(std::move(s));
          continue;
        }
        for (Shape& piece : result.shapes) next.push_back(std::move(piece));
      }
      shapes.swap(next);
    }
  }
}

}  // namespace grazingDifferences
