#include "platform/core/profiler.h"

namespace platform {

std::deque<Profiler::Phase>& Profiler::phases_() {
  // A deque keeps references to its elements valid as it grows.
  static std::deque<Phase> phases;
  return phases;
}

Profiler::Phase& Profiler::phase(std::string_view name) {
  for (Phase& p : phases_())
    if (p.name == name) return p;
  return phases_().emplace_back(Phase{std::string(name), 0, 0});
}

void Profiler::reset() {
  for (Phase& p : phases_()) {
    p.seconds = 0;
    p.calls = 0;
  }
}

}  // namespace platform
