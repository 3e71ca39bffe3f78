/*
 * Turns a click into callbacks and shows a press by tinting the target graphic.
 */
#include "platform/ui/button.h"

#include <exception>

#include "platform/core/log.h"
#include "platform/scene/gameObject.h"
#include "platform/ui/graphic.h"

namespace platform {

Graphic* Button::graphic() const {
  if (targetGraphic) return targetGraphic.get();
  return gameObject() ? gameObject()->getComponent<Graphic>() : nullptr;
}

void Button::setPressed(bool p) {
  pressed_ = p;
  if (Graphic* g = graphic()) g->setTint(p ? pressedColor : Color::white());
}

// A button disabled in mid-press would otherwise stay tinted.
void Button::onDisable() { setPressed(false); }

void Button::click() {
  try {
    // An exception leaving this call skips anyClicked and goes to the log, not the caller.
    onClick.raise();
    anyClicked.raise(*this);
  } catch (const std::exception& e) {
    Log::error("Exception in a click of " + name() + ": " + e.what());
  } catch (...) {
    Log::error("Exception in a click of " + name());
  }
}

}  // namespace platform
