/*
 * Makes transitions and sets them up through weak handles. The factories check their input, find a
 * layer, fill in a core and give it to that layer, which then owns it; the returned handle only
 * refers to it. Setters go through editableCore, so on an empty or ended handle they change
 * nothing and chained calls still work. Sequence calls narrow the same core to a SequenceCore and
 * place other transitions' cores on its timeline. Making a transition reads nothing from the
 * target; that waits until the core starts.
 */
#include "platform/tween/tweenHandle.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/scene/transform.h"
#include "platform/tween/tweenLayer.h"

namespace platform {

namespace {
// Negative, NaN or infinite durations and delays would never end or never start.
float sanitizeSeconds(float s) { return std::isfinite(s) && s > 0 ? s : 0.0f; }

// The core must be added to the layer before this returns: the handle is weak, so without that
// owner it would be empty at once.
template <class T>
Tween makeValue(Object* target, std::function<T()> getter, std::function<void(T)> setter, T end,
                float duration) {
  // An empty std::function throws when called, so it is refused here and not in the middle of a
  // frame.
  if (!getter || !setter) {
    Log::error("A transition needs both a getter and a setter");
    return {};
  }
  // A null target is allowed: forTarget then falls back to the current scene's layer.
  TweenLayer* layer = TweenLayer::forTarget(target);
  if (!layer) {
    Log::error("A transition was made with no scene to run it");
    return {};
  }
  auto core = std::make_shared<detail::ValueCore<T>>(std::move(getter), std::move(setter), end);
  core->duration = sanitizeSeconds(duration);
  core->setTarget(target);
  layer->add(core);
  return Tween(core);
}

bool needTransform(const Transform* t) {
  if (t) return true;
  Log::warning("A transition was asked for a missing transform; nothing runs");
  return false;
}

// Shortens v to length max and keeps its direction: (3, 4, 0) with max 2.5 becomes (1.5, 2, 0).
// The m > 0 test avoids a division by zero.
Vector3 clampMagnitude(Vector3 v, float max) {
  float m = v.magnitude();
  return m > max && m > 0 ? v * (max / m) : v;
}
}  // namespace

// --- Making transitions.

Tween Tween::to(Object* target, std::function<float()> g, std::function<void(float)> s, float end,
                float duration) {
  return makeValue<float>(target, std::move(g), std::move(s), end, duration);
}
Tween Tween::to(Object* target, std::function<Vector2()> g, std::function<void(Vector2)> s, Vector2 end,
                float duration) {
  return makeValue<Vector2>(target, std::move(g), std::move(s), end, duration);
}
Tween Tween::to(Object* target, std::function<Vector3()> g, std::function<void(Vector3)> s, Vector3 end,
                float duration) {
  return makeValue<Vector3>(target, std::move(g), std::move(s), end, duration);
}
Tween Tween::to(Object* target, std::function<Quaternion()> g, std::function<void(Quaternion)> s,
                Quaternion end, float duration) {
  return makeValue<Quaternion>(target, std::move(g), std::move(s), end, duration);
}

Tween Tween::fillAmount(Object* target, std::function<float()> g, std::function<void(float)> s, float end,
                        float duration) {
  // NaN is replaced before the clamp because comparisons with it are false, so a clamp could pass
  // it on. An end of 1.4 becomes 1.
  return to(target, std::move(g), std::move(s), Mathf::clamp01(std::isnan(end) ? 0.0f : end), duration);
}

// The closures go through a Ref, so even a closure kept past its transition cannot reach a
// destroyed transform.
Tween Tween::move(Transform* t, Vector3 end, float duration, bool snapping) {
  // Null has to stop here: to() accepts a null target and would run a free transition that moves
  // nothing.
  if (!needTransform(t)) return {};
  Ref<Transform> r = t;
  return to(
             t, [r] { return r ? r->position() : Vector3::zero(); },
             [r](Vector3 v) {
               if (r) r->setPosition(v);
             },
             end, duration)
      .setSnapping(snapping);
}

Tween Tween::moveZ(Transform* t, float endZ, float duration, bool snapping) {
  if (!needTransform(t)) return {};
  Ref<Transform> r = t;
  // The animated value is a lone float, so snapping rounds z and leaves x and y unrounded.
  return to(
             t, [r] { return r ? r->position().z : 0.0f; },
             [r](float z) {
               if (!r) return;
               Vector3 p = r->position();
               r->setPosition({p.x, p.y, z});
             },
             endZ, duration)
      .setSnapping(snapping);
}

Tween Tween::localMove(Transform* t, Vector3 end, float duration, bool snapping) {
  if (!needTransform(t)) return {};
  Ref<Transform> r = t;
  return to(
             t, [r] { return r ? r->localPosition() : Vector3::zero(); },
             [r](Vector3 v) {
               if (r) r->setLocalPosition(v);
             },
             end, duration)
      .setSnapping(snapping);
}

// Snapping is not offered, since snapValue returns a rotation unchanged.
Tween Tween::rotate(Transform* t, Quaternion end, float duration) {
  if (!needTransform(t)) return {};
  Ref<Transform> r = t;
  return to(
      t, [r] { return r ? r->rotation() : Quaternion::identity(); },
      [r](Quaternion q) {
        if (r) r->setRotation(q);
      },
      end, duration);
}

Tween Tween::localRotate(Transform* t, Quaternion end, float duration) {
  if (!needTransform(t)) return {};
  Ref<Transform> r = t;
  return to(
      t, [r] { return r ? r->localRotation() : Quaternion::identity(); },
      [r](Quaternion q) {
        if (r) r->setLocalRotation(q);
      },
      end, duration);
}

// The angles become a single orientation before the transition is made, so whole extra turns in
// endEuler are lost.
Tween Tween::localRotate(Transform* t, Vector3 endEuler, float duration) {
  return localRotate(t, Quaternion::euler(endEuler), duration);
}

Tween Tween::scale(Transform* t, Vector3 end, float duration) {
  if (!needTransform(t)) return {};
  Ref<Transform> r = t;
  return to(
      t, [r] { return r ? r->localScale() : Vector3::one(); },
      [r](Vector3 v) {
        if (r) r->setLocalScale(v);
      },
      end, duration);
}

Tween Tween::scale(Transform* t, float end, float duration) {
  return scale(t, Vector3{end, end, end}, duration);
}

// A strength of 1 becomes (1, 1, 1), whose length sets the distance: the first offset is about
// 1.73 long, not 1.
Tween Tween::shakePosition(Transform* t, float duration, float strength, int vibrato, float randomness,
                           bool snapping, bool fadeOut) {
  return shakePosition(t, duration, Vector3{strength, strength, strength}, vibrato, randomness, snapping,
                       fadeOut);
}

Tween Tween::shakePosition(Transform* t, float duration, Vector3 strength, int vibrato, float randomness,
                           bool snapping, bool fadeOut) {
  if (!needTransform(t)) return {};
  TweenLayer* layer = TweenLayer::forTarget(t);
  if (!layer) {
    Log::error("A transition was made with no scene to run it");
    return {};
  }
  duration = sanitizeSeconds(duration);
  // Strengths are used as lengths, so the sign is dropped, and a NaN or infinite axis counts as 0
  // and stays still.
  auto finiteAbs = [](float v) { return std::isfinite(v) ? std::fabs(v) : 0.0f; };
  strength = {finiteAbs(strength.x), finiteAbs(strength.y), finiteAbs(strength.z)};
  randomness = Mathf::clamp(std::isnan(randomness) ? 0.0f : randomness, 0.0f, 180.0f);

  // Vibrato 10 over 0.5 s gives 5 points; over 0.05 s the product truncates to 0 and is raised to
  // 2, one offset plus the return to the start. The minimum also keeps the divisions by points
  // valid.
  int points = Mathf::max(2, Mathf::truncToInt(static_cast<float>(vibrato) * duration));
  float magnitude = strength.magnitude();
  // With length 10 and 5 points the decay is 2, so a fading shake visits lengths 10, 8, 6 and 4
  // before the final zero.
  float decay = magnitude / static_cast<float>(points);

  // Fading out, each segment is longer than the one before; the lengths add up to duration.
  std::vector<float> durations(points);
  float sum = 0;
  for (int i = 0; i < points; ++i) {
    float share = static_cast<float>(i + 1) / static_cast<float>(points);
    durations[i] = fadeOut ? duration * share : duration / static_cast<float>(points);
    sum += durations[i];
  }
  // Rescales the raw lengths to fit: 4 points over 1 s start as 0.25, 0.5, 0.75 and 1, sum to 2.5,
  // and become 0.1, 0.2, 0.3 and 0.4. A zero duration gives a zero sum, hence the test.
  for (float& d : durations) d = sum > 0 ? d * (duration / sum) : 0.0f;

  // Each point turns roughly half a circle from the previous one in the x-y plane, tilted
  // about the up axis; axes with no strength stay put, and every point but the last lies at
  // the current strength. The last is the start itself.
  std::vector<Vector3> offsets(points, Vector3::zero());
  // The order and number of draws from here on decide what a seeded run produces; adding or moving
  // one changes this shake and whatever draws after it.
  float angle = Random::range(0.0f, 360.0f);
  for (int i = 0; i < points - 1; ++i) {
    // With randomness 0 an angle of 30 goes to -150 and then -330, which is 30 again, so the shake
    // swings along one line.
    if (i > 0) angle = angle - 180 + Random::range(-randomness, randomness);
    Quaternion tilt = Quaternion::angleAxis(Random::range(-randomness, randomness), Vector3::up());
    float rad = angle * Mathf::deg2Rad;
    // The vector starts flat in x-y; the tilt about the up axis is what gives it a z part.
    Vector3 v = tilt * Vector3{magnitude * std::cos(rad), magnitude * std::sin(rad), 0};
    // Each axis is limited by its own strength, so 0 removes that axis. The normalizing below
    // restores the full length, which means the strengths shape the direction and not the
    // distance: (3, 0, 0) puts the first offset at x = 3 or x = -3.
    v = {clampMagnitude(v, strength.x).x, clampMagnitude(v, strength.y).y, clampMagnitude(v, strength.z).z};
    offsets[i] = v.normalized() * magnitude;
    if (fadeOut) magnitude -= decay;
    // The axis limits shrink with the length: (3, 4, 0) with 5 points has length 5, then 4, and
    // becomes (2.4, 3.2, 0). Without fading, the length stays and so do the limits.
    strength = clampMagnitude(strength, magnitude);
  }

  Ref<Transform> r = t;
  auto core = std::make_shared<detail::ShakeCore>([r] { return r ? r->localPosition() : Vector3::zero(); },
                                                  [r](Vector3 v) {
                                                    if (r) r->setLocalPosition(v);
                                                  },
                                                  std::move(offsets), std::move(durations));
  // This must equal the sum of the segment lengths passed above, which were scaled to the same
  // value.
  core->duration = duration;
  core->snapping = snapping;
  core->setTarget(t);
  layer->add(core);
  return Tween(core);
}

// Searches only the layer that forTarget picks. A null target returns 0, so free transitions
// cannot be killed this way.
int Tween::killTweensOf(const Object* target, bool complete) {
  TweenLayer* layer = target ? TweenLayer::forTarget(target) : nullptr;
  return layer ? layer->kill(target, complete) : 0;
}

// --- Settings and callbacks.

detail::TweenCore* Tween::editableCore() const {
  // The lock ends on return, so callers use the raw pointer at once and do not store it.
  auto c = core_.lock();
  return c && !c->ended() ? c.get() : nullptr;  // the layer or a sequence keeps it alive
}

// easeAt prefers customEase, so it has to be cleared or the named ease would have no effect.
Tween Tween::setEase(Ease e) {
  if (auto* c = editableCore()) {
    c->ease = e;
    c->customEase = nullptr;
  }
  return *this;
}

// Passing null goes back to the named ease, which is left untouched here.
Tween Tween::setEase(EaseFunction fn) {
  if (auto* c = editableCore()) c->customEase = fn;
  return *this;
}

// Time already waited still counts: after 0.3 s, a new delay of 1 leaves 0.7 s to go.
Tween Tween::setDelay(float seconds) {
  auto* c = editableCore();
  // Once started, or once placed in a sequence, the delay has already been spent.
  if (c && !c->started && !c->delayDone) c->delay = sanitizeSeconds(seconds);
  return *this;
}

Tween Tween::setSnapping(bool snap) {
  if (auto* c = editableCore()) c->snapping = snap;
  return *this;
}

// The layer skips nested transitions, so inside a sequence it is the outermost sequence's flag
// that picks the clock.
Tween Tween::setUpdate(bool ignoreTimeScale) {
  if (auto* c = editableCore()) c->ignoreTimeScale = ignoreTimeScale;
  return *this;
}

Tween Tween::setTarget(Object* target) {
  if (auto* c = editableCore()) c->setTarget(target);
  return *this;
}

// Each event holds one callback; setting it again replaces the earlier one.
Tween Tween::onStart(Callback fn) {
  if (auto* c = editableCore()) c->onStart = std::move(fn);
  return *this;
}
Tween Tween::onUpdate(Callback fn) {
  if (auto* c = editableCore()) c->onUpdate = std::move(fn);
  return *this;
}
Tween Tween::onComplete(Callback fn) {
  if (auto* c = editableCore()) c->onComplete = std::move(fn);
  return *this;
}
Tween Tween::onKill(Callback fn) {
  if (auto* c = editableCore()) c->onKill = std::move(fn);
  return *this;
}

// The locked pointer keeps the core alive for the whole call, even if a callback makes the layer
// drop it.
void Tween::kill(bool complete) const {
  if (auto c = core_.lock()) c->kill(complete);
}

// A finished core can stay in the layer's list until the pass ends, so a successful lock alone
// does not mean it is active.
bool Tween::isActive() const {
  auto c = core_.lock();
  return c && !c->ended();
}

bool Tween::isPlaying() const {
  auto c = core_.lock();
  return c && !c->ended() && c->started;
}

// An ended transition still reports its duration while something owns the core, and 0 after that.
float Tween::duration() const {
  auto c = core_.lock();
  return c ? c->duration : 0.0f;
}

// --- Sequences.

Sequence Sequence::create() {
  TweenLayer* layer = TweenLayer::current();
  if (!layer) {
    Log::error("A sequence was made with no scene to run it");
    return {};
  }
  return create(*layer);
}

// The layer owns the sequence from here on and will start it on a coming pass, so items should be
// added right away.
Sequence Sequence::create(TweenLayer& layer) {
  auto core = std::make_shared<detail::SequenceCore>();
  layer.add(core);
  return Sequence(core);
}

// The isSequence test is what makes the static_cast valid, as the constructor accepts a handle to
// any core.
detail::SequenceCore* Sequence::sequence() const {
  auto* c = editableCore();
  return c && c->isSequence() ? static_cast<detail::SequenceCore*>(c) : nullptr;
}

Sequence Sequence::append(const Tween& t) {
  if (auto* s = sequence()) s->add(t.core(), s->duration);
  return *this;
}

// After appending A (1 s) and B (2 s), the last start is 1, so a joined C begins with B, not with
// A.
Sequence Sequence::join(const Tween& t) {
  if (auto* s = sequence()) s->add(t.core(), s->lastStart());
  return *this;
}

Sequence Sequence::insert(float at, const Tween& t) {
  if (auto* s = sequence()) s->add(t.core(), at);
  return *this;
}

// A negative or non-finite interval counts as 0, so the timeline never shrinks. With D at 2, an
// interval of 1 moves D to 3 but a following join still starts at 2.
Sequence Sequence::appendInterval(float seconds) {
  if (auto* s = sequence()) s->addInterval(sanitizeSeconds(seconds));
  return *this;
}

Sequence Sequence::appendCallback(Callback fn) {
  if (auto* s = sequence()) s->addCallback(std::move(fn), s->duration);
  return *this;
}

Sequence Sequence::insertCallback(float at, Callback fn) {
  if (auto* s = sequence()) s->addCallback(std::move(fn), at);
  return *this;
}

// This and the setters below hide the Tween versions, which return a Tween and would end a chain
// before append or join. The returned copy refers to the same core.
Sequence Sequence::setDelay(float seconds) {
  Tween::setDelay(seconds);
  return *this;
}
Sequence Sequence::setUpdate(bool ignoreTimeScale) {
  Tween::setUpdate(ignoreTimeScale);
  return *this;
}
Sequence Sequence::setTarget(Object* target) {
  Tween::setTarget(target);
  return *this;
}
Sequence Sequence::onStart(Callback fn) {
  Tween::onStart(std::move(fn));
  return *this;
}
Sequence Sequence::onUpdate(Callback fn) {
  Tween::onUpdate(std::move(fn));
  return *this;
}
Sequence Sequence::onComplete(Callback fn) {
  Tween::onComplete(std::move(fn));
  return *this;
}
Sequence Sequence::onKill(Callback fn) {
  Tween::onKill(std::move(fn));
  return *this;
}

}  // namespace platform
