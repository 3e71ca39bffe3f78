#pragma once
// Tween and Sequence: handles to running transitions. A handle is a weak reference: once the
// transition has ended (completed, killed, or its target destroyed) every call on it does
// nothing and isActive() is false. Setters return the handle, so calls chain.
#include <functional>
#include <memory>

#include "platform/core/quaternion.h"
#include "platform/core/vector.h"
#include "platform/tween/ease.h"
#include "platform/tween/tweenCore.h"

namespace platform {

class Object;
class Transform;
class TweenLayer;
class RectTransform;
class UIImage;

class Tween {
 public:
  using Callback = std::function<void()>;

  Tween() = default;
  explicit Tween(std::weak_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

  // --- Making transitions. Each starts on its layer's next advance and reads its start value
  // then (after its delay), not here. A target ties the transition to an object: when the
  // object is destroyed, the transition stops at its next update without completing, and
  // until then the getter and setter are only called while the target lives. A null target
  // makes a free transition that runs to its end. Without a scene the result is an empty
  // handle (and an error in the log).
  static Tween to(Object* target, std::function<float()> getter, std::function<void(float)> setter, float end,
                  float duration);
  static Tween to(Object* target, std::function<Vector2()> getter, std::function<void(Vector2)> setter,
                  Vector2 end, float duration);
  static Tween to(Object* target, std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                  Vector3 end, float duration);
  // Rotations take the shorter arc (spherical interpolation, unclamped so Back eases overshoot).
  static Tween to(Object* target, std::function<Quaternion()> getter, std::function<void(Quaternion)> setter,
                  Quaternion end, float duration);
  // A fill amount (0 empty, 1 full): the end value is clamped to [0, 1].
  static Tween fillAmount(Object* target, std::function<float()> getter, std::function<void(float)> setter,
                          float end, float duration);

  // Transform shortcuts; the transform is the target. A null transform gives an empty handle.
  static Tween move(Transform* t, Vector3 end, float duration, bool snapping = false);
  // Writes only the world z; x and y keep whatever values they have at each update.
  static Tween moveZ(Transform* t, float endZ, float duration, bool snapping = false);
  static Tween localMove(Transform* t, Vector3 end, float duration, bool snapping = false);
  static Tween rotate(Transform* t, Quaternion end, float duration);
  static Tween localRotate(Transform* t, Quaternion end, float duration);
  static Tween localRotate(Transform* t, Vector3 endEuler, float duration);
  // The local scale; a float scales every axis alike.
  static Tween scale(Transform* t, Vector3 end, float duration);
  static Tween scale(Transform* t, float end, float duration);
  // Shakes the local position around its start value and ends exactly there. It visits
  // max(2, (int)(vibrato * duration)) points, each at the current strength from the start and
  // roughly opposite the previous one (within +-randomness degrees, 0..180); with fadeOut the
  // strength falls to zero and the segments lengthen. Strength is per axis (0 keeps an axis
  // still). Draws from the global Random stream when made, so seeded runs repeat.
  static Tween shakePosition(Transform* t, float duration, Vector3 strength, int vibrato = 10,
                             float randomness = 90, bool snapping = false, bool fadeOut = true);
  static Tween shakePosition(Transform* t, float duration, float strength = 1, int vibrato = 10,
                             float randomness = 90, bool snapping = false, bool fadeOut = true);

  // UI shortcuts (made in platform/ui, which sits above this folder): a rectangle's anchored
  // position, and an image's fill amount with the end value clamped to [0, 1].
  static Tween anchorPos(RectTransform* t, Vector2 end, float duration, bool snapping = false);
  static Tween fillAmount(UIImage* image, float end, float duration);

  // Kills the running top-level transitions tied to target (complete: they jump to their end
  // and complete first); returns how many.
  static int killTweensOf(const Object* target, bool complete = false);

  // --- Settings; they take effect only before the transition starts.
  Tween setEase(Ease e);
  Tween setEase(EaseFunction fn);
  // Waits this long (scaled time) before starting; once, and only if not started yet.
  Tween setDelay(float seconds);
  // Rounds every written component to a whole number (banker's rounding).
  Tween setSnapping(bool snap = true);
  // true: runs on real time, whatever the time scale.
  Tween setUpdate(bool ignoreTimeScale);
  // Ties the transition to an object (replacing the one it was made with).
  Tween setTarget(Object* target);

  // --- Callbacks. Final update order: onUpdate, onComplete, onKill. onStart runs when the
  // start value is read. kill() runs only onKill; a destroyed target runs none.
  Tween onStart(Callback fn);
  Tween onUpdate(Callback fn);
  Tween onComplete(Callback fn);
  Tween onKill(Callback fn);

  // --- Control and state.
  // Stops where it is (complete: jumps to the end value and completes first).
  void kill(bool complete = false) const;
  bool isActive() const;
  explicit operator bool() const { return isActive(); }
  bool isPlaying() const;  // started (delay over) and not ended
  float duration() const;

  // The engine's side of the handle (sequences take it); game code has no use for it.
  std::shared_ptr<detail::TweenCore> core() const { return core_.lock(); }

 protected:
  // The core while the transition can still be set up; null (and nothing changes) otherwise.
  detail::TweenCore* editableCore() const;
  std::weak_ptr<detail::TweenCore> core_;
};

// A timeline of transitions and callbacks that runs as one transition. Nested transitions read
// their start values when the timeline first reaches them, so chained moves follow each other.
// A nested transition whose target is destroyed is skipped; the rest of the timeline goes on.
// The timeline runs linearly. Items can only be added before the sequence starts.
class Sequence : public Tween {
 public:
  Sequence() = default;
  explicit Sequence(std::weak_ptr<detail::TweenCore> core) : Tween(std::move(core)) {}

  // A new empty sequence on Scene::current()'s layer (or on the given layer).
  static Sequence create();
  static Sequence create(TweenLayer& layer);

  // Placement, with D the sequence's duration so far and L the start of the last added item:
  //   append(t)             at D (plus t's own delay), L = that place
  //   join(t)               at L (plus t's own delay), L = that place
  //   insert(p, t)          at p (plus t's own delay), L = that place
  //   appendInterval(i)     L = D, then D += i
  //   appendCallback(fn)    zero-length at D, L = D
  //   insertCallback(p, fn) zero-length at p, L = p
  // The duration is the latest end. A transition already started, nested elsewhere or ended is
  // refused with a warning.
  Sequence append(const Tween& t);
  Sequence join(const Tween& t);
  Sequence insert(float at, const Tween& t);
  Sequence appendInterval(float seconds);
  Sequence appendCallback(Callback fn);
  Sequence insertCallback(float at, Callback fn);

  // The same settings as a Tween, returning the sequence. Ease and snapping belong to the
  // nested transitions, not to the timeline.
  Sequence setDelay(float seconds);
  Sequence setUpdate(bool ignoreTimeScale);
  Sequence setTarget(Object* target);
  Sequence onStart(Callback fn);
  Sequence onUpdate(Callback fn);
  Sequence onComplete(Callback fn);
  Sequence onKill(Callback fn);
  Tween setEase(Ease) = delete;
  Tween setEase(EaseFunction) = delete;
  Tween setSnapping(bool) = delete;

 private:
  detail::SequenceCore* sequence() const;
};

}  // namespace platform
