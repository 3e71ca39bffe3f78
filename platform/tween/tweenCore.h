#pragma once
// Internal: the state machines behind Tween and Sequence handles. The layer (or a parent
// sequence) owns each core through a shared_ptr; handles keep weak_ptrs, so a handle to a
// finished transition is harmless. Game code uses tween.h, not this header.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/mathf.h"
#include "platform/core/quaternion.h"
#include "platform/core/vector.h"
#include "platform/scene/ref.h"
#include "platform/tween/ease.h"

namespace platform {
class TweenLayer;
}

namespace platform::detail {

class SequenceCore;

class TweenCore {
 public:
  virtual ~TweenCore() = default;
  virtual bool isSequence() const { return false; }

  // Settings, fixed once the transition has started.
  float duration = 0;
  float delay = 0;
  Ease ease = Ease::OutQuad;
  EaseFunction customEase = nullptr;  // wins over ease when set
  bool snapping = false;
  bool ignoreTimeScale = false;
  // A transition tied to an object dies silently with it; targetless ones run to their end.
  Ref<Object> target;
  bool hasTarget = false;
  std::function<void()> onStart, onUpdate, onComplete, onKill;

  // State.
  TweenLayer* layer = nullptr;
  SequenceCore* parent = nullptr;  // the sequence that owns and drives this one
  bool started = false;            // from-values read
  bool delayDone = false;
  bool finished = false;  // completed or killed; the owner drops it
  float elapsedDelay = 0;
  float position = 0;  // seconds since the start, within [0, duration]

  void setTarget(Object* o);
  // Finished itself, or inside a sequence that has finished (which no longer drives it).
  bool ended() const;
  bool targetAlive() const { return !hasTarget || static_cast<bool>(target); }
  float easeAt(float t) const { return customEase ? customEase(t) : evaluate(ease, t); }

  // Moves to position p (clamped to the duration; infinity means the end): starts on the first
  // call, writes the value, then runs onUpdate and, at the end, onComplete and onKill.
  void gotoPosition(float p);
  // Without complete: stops where it is and runs only onKill. With complete: jumps to the end
  // value and runs onComplete and onKill.
  void kill(bool complete);
  // Stops without any callback: the target is gone, or the scene it belonged to is.
  void finishSilently() { finished = true; }

 protected:
  // Reads the from-values. A throw kills the transition silently.
  virtual void startup() {}
  // Writes the value at local time p; atEnd writes the exact end value.
  virtual void apply(float p, bool atEnd) = 0;

 private:
  bool ensureStarted();
  bool applySafely(float p, bool atEnd);
  void complete();
};

// Runs a transition's callback so that a failure is logged, never thrown into the frame loop.
void runCallback(const std::function<void()>& fn, const char* which);

inline float lerpValue(float a, float b, float t) { return a + (b - a) * t; }
inline Vector2 lerpValue(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
inline Vector3 lerpValue(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
inline Quaternion lerpValue(Quaternion a, Quaternion b, float t) {
  return Quaternion::slerpUnclamped(a, b, t);
}
inline float snapValue(float v) { return Mathf::round(v); }
inline Vector2 snapValue(Vector2 v) { return {Mathf::round(v.x), Mathf::round(v.y)}; }
inline Vector3 snapValue(Vector3 v) { return {Mathf::round(v.x), Mathf::round(v.y), Mathf::round(v.z)}; }
inline Quaternion snapValue(Quaternion q) { return q; }  // whole units mean nothing for a rotation

// A value read through a getter and written through a setter.
template <class T>
class ValueCore final : public TweenCore {
 public:
  ValueCore(std::function<T()> get, std::function<void(T)> set, T end)
      : get_(std::move(get)), set_(std::move(set)), end_(end) {}

 protected:
  void startup() override { from_ = get_(); }
  void apply(float p, bool atEnd) override {
    T v = atEnd ? end_ : lerpValue(from_, end_, easeAt(p / duration));
    set_(snapping ? snapValue(v) : v);
  }

 private:
  std::function<T()> get_;
  std::function<void(T)> set_;
  T from_{};
  T end_;
};

// A walk through offsets around the start value, each segment eased; the last offset is zero.
class ShakeCore final : public TweenCore {
 public:
  ShakeCore(std::function<Vector3()> get, std::function<void(Vector3)> set, std::vector<Vector3> offsets,
            std::vector<float> durations)
      : get_(std::move(get)),
        set_(std::move(set)),
        offsets_(std::move(offsets)),
        durations_(std::move(durations)) {}

 protected:
  void startup() override { start_ = get_(); }
  void apply(float p, bool atEnd) override;

 private:
  std::function<Vector3()> get_;
  std::function<void(Vector3)> set_;
  std::vector<Vector3> offsets_;
  std::vector<float> durations_;
  Vector3 start_;
};

class SequenceCore final : public TweenCore {
 public:
  SequenceCore() { ease = Ease::Linear; }
  bool isSequence() const override { return true; }

  // Placement (D = duration, L = lastStart): append at D; join at L; insert at p; each sets L to
  // the place, which includes the nested transition's own delay. An interval sets L = D, then
  // D grows; a callback sits at its place with zero length.
  bool add(const std::shared_ptr<TweenCore>& t, float at);
  bool addCallback(std::function<void()> fn, float at);
  void addInterval(float seconds);
  float lastStart() const { return lastStart_; }
  bool contains(const TweenCore* t) const;

 protected:
  void startup() override;
  void apply(float p, bool atEnd) override;

 private:
  struct Item {
    float at;
    std::shared_ptr<TweenCore> tween;  // or a callback
    std::function<void()> callback;
    bool fired = false;
  };
  bool editable(const char* what) const;
  std::vector<Item> items_;
  float lastStart_ = 0;
};

}  // namespace platform::detail
