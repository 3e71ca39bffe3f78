#pragma once
// Builds the navigation mesh at run time from the navigation surfaces under its object, and
// raises the class-wide flag that the match controller waits for before it lets the rivals walk.
// The flag stays up for the rest of the run, across scene reloads: a builder in a reloaded scene
// builds its surfaces again, finds the flag up a frame later, logs and ends.
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {
class NavMeshSurface;
}

class BuildNavMeshDynamically : public platform::Behaviour {
 public:
  // True once every surface under the builder holds navigation data; never cleared.
  static inline bool isBuildNavMes = false;

  void start() override;

 private:
  // Builds every surface, then checks once a frame until the flag is up.
  platform::Routine build();
  std::vector<platform::Ref<platform::NavMeshSurface>> surfaces_;
};
