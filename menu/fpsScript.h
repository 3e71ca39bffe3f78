#pragma once
// A frame-rate label: every frame it shows "FPS :" and the whole frames per second that the last
// frame's real duration would give (59 for a frame of 1/60 s, since 1 over the nearest float to
// it is just below 60).
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {
class Text;
}

class fpsScript : public platform::Behaviour {
 public:
  platform::Ref<platform::Text> FPSLabel;

  // A frame of no measurable duration has no rate to show: the label keeps its last text.
  void update() override;
};
