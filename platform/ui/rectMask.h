#pragma once
// RectMask: beside a RectTransform, cuts what the element and everything under it draw
// (graphics, models, particles) to the element's rectangle as it shows on the screen, and the
// presses they take: a part outside it is neither drawn nor hit. A mask inside a mask cuts to
// where both overlap; a mask of no size (or one outside its outer mask) hides all under it.
//
//   row->addComponent<RectMask>();         // an icon that slides out of the row is cut off
//
// The cut is the rectangle's bounding box on the screen: exact for an element that is not
// turned against its canvas, as camera-space elements are.
#include "platform/scene/component.h"

namespace platform {

class RectMask final : public Component {
 public:
  RectMask() = default;

  bool enabled = true;
};

}  // namespace platform
