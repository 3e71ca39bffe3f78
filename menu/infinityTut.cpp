/*
 * Sways the hand around startPos with two sines, the vertical at twice the horizontal rate, so it
 * crosses the centre twice per figure.
 */
#include "menu/infinityTut.h"

#include <cmath>

#include "platform/core/time.h"
#include "platform/scene/gameObject.h"

using namespace platform;

void infinityTut::start() { startPos = transform()->localPosition(); }

void infinityTut::update() {
  float t = Time::timeSinceLevelLoad();
  transform()->setLocalPosition(startPos + Vector3::right() * (std::sin(0.5f * t * speed) * xScale) -
                                Vector3::up() * (std::sin(t * speed) * yScale));
}
