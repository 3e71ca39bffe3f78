#pragma once
// The plain way to cut the grass, as a reference the game's cutter is checked and measured
// against: a new clipper per cut (field::subtractStraight: difference, then the library's
// simplification), and every touched chunk rebuilt every time, also when the cut took nothing.
// It stands in a scene where a cutter would, and shares the rest of the cutter (walk, queries,
// claims, new pieces).
#include "field/core/fieldCore.h"
#include "field/cutter.h"
#include "platform/core/profiler.h"

class referenceCutter : public cutter {
 public:
  void dig(platform::Vector2 /*cutPosition*/, soilChunk* chunk, const field::Path& cutterPath,
           float /*radius*/) override {
    if (!chunk) return;
    std::vector<field::Shape> shapes;
    {
      static platform::Profiler::Phase& clip = platform::Profiler::phase("cutter.clip");
      platform::ProfileScope timed(clip);
      shapes = field::subtractStraight(chunk->shape(), cutterPath);
    }
    applyCut(chunk, shapes);
  }
};
