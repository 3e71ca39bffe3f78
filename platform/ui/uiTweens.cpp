// The UI's eased transitions; declared with the other shortcuts in platform/tween.
#include "platform/scene/ref.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rectTransform.h"

namespace platform {

// Null gives an empty Tween. The callbacks hold a Ref, not the pointer, so if the rect is
// destroyed midway the getter returns zero and the setter does nothing.
Tween Tween::anchorPos(RectTransform* t, Vector2 end, float duration, bool snapping) {
  if (!t) return {};
  Ref<RectTransform> r = t;
  return to(
             t, [r] { return r ? r->anchoredPosition() : Vector2{}; },
             [r](Vector2 v) {
               if (r) r->setAnchoredPosition(v);
             },
             end, duration)
      .setSnapping(snapping);
}

// Wraps the image in a getter and setter for the general fillAmount overload, with the same guard
// against its destruction midway.
Tween Tween::fillAmount(UIImage* image, float end, float duration) {
  if (!image) return {};
  Ref<UIImage> r = image;
  return fillAmount(
      image, [r] { return r ? r->fillAmount() : 0.0f; },
      [r](float v) {
        if (r) r->setFillAmount(v);
      },
      end, duration);
}

}  // namespace platform
