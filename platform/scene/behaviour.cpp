/*
 * Turns a behaviour on and off, sending the matching hooks, and hands its routines and delayed
 * calls to the scene's scheduler. Delayed calls travel as method names, which callMethod looks up
 * in methods_, so a name must be bound before it is scheduled. liveNotified_ is shared with
 * GameObject's activation code and keeps onEnable and onDisable strictly paired.
 */
#include "platform/scene/behaviour.h"

#include "platform/core/log.h"
#include "platform/scene/guarded.h"
#include "platform/scene/scene.h"

namespace platform {

bool Behaviour::isLive() const { return enabled_ && gameObject() && gameObject()->activeInHierarchy(); }

void Behaviour::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  // The flag is already stored, so GameObject::refreshActivation reads it and sends onEnable once
  // the object becomes active.
  if (!gameObject() || gameObject()->constructing_ || !gameObject()->activeInHierarchy()) return;
  if (e && awoken_ && !liveNotified_) {
    // Set before the hook runs, so a setEnabled(false) inside onEnable finds it true and sends
    // onDisable.
    liveNotified_ = true;
    detail::guarded("onEnable", this, [&] { onEnable(); });
    if (!started_) scene()->queueStart(this);
  } else if (!e && liveNotified_) {
    liveNotified_ = false;
    detail::guarded("onDisable", this, [&] { onDisable(); });
  }
}

RoutineHandle Behaviour::startCoroutine(Routine r) {
  // Only the object's state counts: a disabled behaviour on an active object can still start
  // routines.
  if (!gameObject() || !gameObject()->activeInHierarchy()) {
    Log::error("Coroutine couldn't be started because the game object '" + (gameObject() ? name() : "") +
               "' is inactive!");
    return {};
  }
  return scene()->scheduler().start(*this, std::move(r));
}

void Behaviour::stopCoroutine(RoutineHandle h) {
  if (scene()) scene()->scheduler().stop(h);
}

void Behaviour::stopAllCoroutines() {
  if (scene()) scene()->scheduler().stopAll(*this);
}

// A repeat rate of 0 stands for a single call.
void Behaviour::invoke(const std::string& method, float delay) { invokeRepeating(method, delay, 0); }

void Behaviour::invokeRepeating(const std::string& method, float delay, float repeatRate) {
  if (!methods_.count(method)) {
    Log::error("Trying to Invoke method: " + (gameObject() ? name() : std::string("?")) + "." + method +
               " couldn't be called.");
    return;
  }
  // A delay of -2 is scheduled as 0; repeatRate passes through unchanged.
  if (scene()) scene()->scheduler().invoke(*this, method, delay < 0 ? 0 : delay, repeatRate);
}

void Behaviour::cancelInvoke() {
  if (scene()) scene()->scheduler().cancelInvoke(*this);
}
void Behaviour::cancelInvoke(const std::string& method) {
  if (scene()) scene()->scheduler().cancelInvoke(*this, method);
}
bool Behaviour::isInvoking() const { return scene() && scene()->scheduler().isInvoking(*this); }
bool Behaviour::isInvoking(const std::string& method) const {
  return scene() && scene()->scheduler().isInvoking(*this, method);
}

bool Behaviour::callMethod(const std::string& method) {
  auto it = methods_.find(method);
  if (it == methods_.end()) {
    Log::error("Method " + method + " is not bound on " + (gameObject() ? name() : std::string("?")));
    return false;
  }
  auto fn = it->second;  // the call may rebind methods
  detail::guarded(method.c_str(), this, fn);
  return true;
}

}  // namespace platform
