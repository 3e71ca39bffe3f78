#pragma once
// crowdPainting::fpsScript: shows "FPS :" and the whole frames per second of the last frame's
// real duration, as the match scene's label does. A frame of no measurable duration has no rate:
// the label keeps its last text.
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {
class Text;
}

namespace crowdPainting {

class fpsScript : public platform::Behaviour {
 public:
  platform::Ref<platform::Text> FPSLabel;

  void update() override;
};

}  // namespace crowdPainting
