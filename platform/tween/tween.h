#pragma once
// platform/tween: eased transitions of values, sequences of them, and a position shake.
//
//   Tween::move(transform, {0, 2, 0}, 0.5f).setEase(Ease::OutBack).onComplete([] { ... });
//   Tween::to(image, [image] { return image->fillAmount; },               // any value, via
//             [image](float v) { image->fillAmount = v; }, 1.0f, 0.5f);   // getter/setter
//   Sequence::create().append(Tween::move(t, a, 0.4f))
//                     .join(Tween::localMove(t, {}, 0.6f).setDelay(0.4f))
//                     .appendCallback([] { ... }).setDelay(1);
//   Tween::shakePosition(cam, 0.5f, Vector3{0.5f, 0.5f, 0.5f}).onComplete([] { ... });
//
// - Transitions run in the frame's advance phase (after routines and delayed calls), on the
//   scene's TweenLayer. A new one starts on the layer's next advance and reads its start value
//   then (after its delay); it ends exactly at its end value. Default ease OutQuad.
// - Several transitions on the same value all run; the one made last writes last each frame.
// - Tied to an object (the target), a transition dies silently when the object is destroyed:
//   no completion, no callbacks, and its getter/setter are never called on a dead target.
//   A scene reload kills every transition not tied to an object that survives the reload.
// - Handles are weak: keep them freely, calls on an ended transition do nothing.
// - Callbacks that throw are logged; nothing escapes into the frame loop.
#include "platform/tween/ease.h"
#include "platform/tween/tweenHandle.h"
#include "platform/tween/tweenLayer.h"
