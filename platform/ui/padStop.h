#pragma once
// PadStop: a place on a camera-space canvas where the gamepad's focus can rest that is not a
// button: a carousel's slot, a row of a list. It takes no pointer presses and draws nothing of its
// own; its rect transform says where it stands for the D-pad's moves. While it has the focus it
// hears the pad first: onMove may use a D-pad direction itself (it returns true, and the focus
// stays), or leave it to move the focus on (false); the south button raises onPress. onFocus tells
// it when it gains (true) and loses (false) the focus, so that it can show it.
//
//   auto* slot = createUiObject("Slot", layout)->addComponent<PadStop>();
//   slot->onMove = [&](Vector2 d) { if (d.y != 0) return false; carousel.step(d.x > 0 ? 1 : -1); return true;
//   }; slot->onPress.add([&] { play(); }); slot->onFocus.add([&](bool on) { highlight(on); });
#include <functional>

#include "platform/core/callbacks.h"
#include "platform/core/vector.h"
#include "platform/scene/behaviour.h"

namespace platform {

class PadStop final : public Behaviour {
 public:
  // A D-pad direction ((1, 0) right, (0, 1) up, ...): true when the stop used it itself.
  std::function<bool(Vector2 direction)> onMove;
  CallbackList<> onPress;
  CallbackList<bool> onFocus;

  bool takesFocus() const { return isLive(); }
};

}  // namespace platform
