#include "platform/tween/tweenCore.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "platform/core/log.h"

namespace platform::detail {

void runCallback(const std::function<void()>& fn, const char* which) {
  if (!fn) return;
  try {
    fn();
  } catch (const std::exception& e) {
    Log::error(std::string("Exception in a transition's ") + which + ": " + e.what());
  } catch (...) {
    Log::error(std::string("Exception in a transition's ") + which);
  }
}

void TweenCore::setTarget(Object* o) {
  target = o;
  hasTarget = o != nullptr;
}

bool TweenCore::ended() const {
  for (const TweenCore* c = this; c; c = c->parent)
    if (c->finished) return true;
  return false;
}

bool TweenCore::ensureStarted() {
  if (started) return true;
  if (!targetAlive()) {
    finishSilently();
    return false;
  }
  started = true;
  try {
    startup();
  } catch (const std::exception& e) {
    Log::error(std::string("Exception while a transition read its start value: ") + e.what());
    finishSilently();
    return false;
  } catch (...) {
    Log::error("Exception while a transition read its start value");
    finishSilently();
    return false;
  }
  runCallback(onStart, "onStart");
  return !finished;
}

bool TweenCore::applySafely(float p, bool atEnd) {
  try {
    apply(p, atEnd);
    return true;
  } catch (const std::exception& e) {
    Log::error(std::string("Exception while a transition wrote its value: ") + e.what());
  } catch (...) {
    Log::error("Exception while a transition wrote its value");
  }
  finishSilently();
  return false;
}

void TweenCore::complete() {
  finished = true;
  runCallback(onComplete, "onComplete");
  runCallback(onKill, "onKill");
}

void TweenCore::gotoPosition(float p) {
  if (finished || !ensureStarted()) return;
  // Checked on every write, not only at the start: the getter and setter may use the target.
  if (!targetAlive()) {
    finishSilently();
    return;
  }
  bool atEnd = !(p < duration);  // NaN counts as the end
  position = atEnd ? duration : Mathf::max(p, 0.0f);
  if (!applySafely(position, atEnd) || finished) return;
  runCallback(onUpdate, "onUpdate");
  if (atEnd && !finished) complete();
}

void TweenCore::kill(bool withComplete) {
  if (finished) return;
  if (!withComplete) {
    finished = true;
    runCallback(onKill, "onKill");
    return;
  }
  if (!ensureStarted()) return;
  if (!targetAlive()) {
    finishSilently();
    return;
  }
  position = duration;
  if (!applySafely(duration, true) || finished) return;
  complete();
}

void ShakeCore::apply(float p, bool atEnd) {
  if (atEnd || offsets_.empty()) {
    set_(start_);  // the last offset is zero: the shake ends where it began
    return;
  }
  std::size_t i = 0;
  float segStart = 0;
  for (; i + 1 < durations_.size(); ++i) {
    if (p <= segStart + durations_[i]) break;
    segStart += durations_[i];
  }
  float d = durations_[i];
  float local = d > 0 ? Mathf::clamp01((p - segStart) / d) : 1.0f;
  Vector3 prev = i == 0 ? Vector3::zero() : offsets_[i - 1];
  Vector3 v = start_ + lerpValue(prev, offsets_[i], easeAt(local));
  set_(snapping ? snapValue(v) : v);
}

bool SequenceCore::editable(const char* what) const {
  if (finished) return false;
  if (started) {
    Log::warning(std::string("A sequence cannot take ") + what + " once it has started; ignored");
    return false;
  }
  return true;
}

bool SequenceCore::contains(const TweenCore* t) const {
  for (const Item& it : items_) {
    if (it.tween.get() == t) return true;
    if (it.tween && it.tween->isSequence() && static_cast<const SequenceCore&>(*it.tween).contains(t))
      return true;
  }
  return false;
}

bool SequenceCore::add(const std::shared_ptr<TweenCore>& t, float at) {
  if (!editable("a transition")) return false;
  if (!t || t->finished) {
    Log::warning("A sequence was given a transition that has already ended; ignored");
    return false;
  }
  if (t.get() == this || t->parent || t->started || t->elapsedDelay > 0 || t->layer != layer ||
      (t->isSequence() && static_cast<SequenceCore&>(*t).contains(this))) {
    Log::warning(
        "A sequence can only take a fresh transition of its own layer that is in no other sequence; ignored");
    return false;
  }
  for (const SequenceCore* p = parent; p; p = p->parent)
    if (p == t.get()) {
      Log::warning("A sequence cannot take one of the sequences it is nested in; ignored");
      return false;
    }
  // The nested transition's delay becomes part of its place; its own update settings no
  // longer apply, the sequence drives it.
  at = Mathf::max(std::isnan(at) ? 0.0f : at, 0.0f) + t->delay;
  t->delay = 0;
  t->delayDone = true;
  t->parent = this;
  lastStart_ = at;
  duration = Mathf::max(duration, at + t->duration);
  items_.push_back(Item{at, t, nullptr});
  return true;
}

bool SequenceCore::addCallback(std::function<void()> fn, float at) {
  if (!editable("a callback")) return false;
  at = Mathf::max(std::isnan(at) ? 0.0f : at, 0.0f);
  lastStart_ = at;
  duration = Mathf::max(duration, at);
  items_.push_back(Item{at, nullptr, std::move(fn)});
  return true;
}

void SequenceCore::addInterval(float seconds) {
  if (!editable("an interval")) return;
  lastStart_ = duration;
  if (seconds > 0) duration += seconds;
}

void SequenceCore::startup() {
  // Timeline order; items at the same place keep the order they were added in.
  std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return a.at < b.at; });
}

void SequenceCore::apply(float p, bool atEnd) {
  // Indexes, not iterators: nothing may add items once started, but stay robust regardless.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (finished) return;  // a callback killed the sequence
    Item& it = items_[i];
    if (!atEnd && p < it.at) continue;
    if (!it.tween) {
      if (!it.fired) {
        it.fired = true;
        runCallback(it.callback, "sequence callback");
      }
      continue;
    }
    // Keep the child alive through its own callbacks, whatever they do to the sequence.
    std::shared_ptr<TweenCore> child = it.tween;
    if (child->finished) continue;  // done, killed, or its target is gone: later items go on
    child->gotoPosition(atEnd ? Mathf::infinity : p - it.at);
  }
}

}  // namespace platform::detail
