/*
 * Turns the unscaled frame time into a whole rate, so slowed game time leaves it alone: 0.016 s
 * gives 62.5, shown as 62.
 */
#include "prototype/fpsScript.h"

#include <cmath>

#include "platform/core/format.h"
#include "platform/core/mathf.h"
#include "platform/core/time.h"
#include "platform/ui/graphic.h"

using namespace platform;

namespace crowdPainting {

void fpsScript::update() {
  if (!FPSLabel) return;
  const float fps = 1.0f / Time::unscaledDeltaTime();
  if (!std::isfinite(fps)) return;
  FPSLabel->setText("FPS :" + Format::toString(Mathf::truncToInt(fps)));
}

}  // namespace crowdPainting
