#pragma once
// Behaviour: a component with an enabled flag and the hooks the frame loop calls.
// A behaviour is "live" while it is enabled and its object is active in the hierarchy.
//
//   class blinker : public platform::Behaviour {
//    public:
//     blinker() { bindMethod("stop", &blinker::stop); }    // for invoke("stop", 2)
//     void start() override { startCoroutine(run()); }
//     void stop() { setEnabled(false); }
//    private:
//     platform::Routine run() { co_await platform::WaitForSeconds(1); ... }
//   };
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "platform/scene/component.h"
#include "platform/scene/routine.h"

namespace platform {

class Collider;

namespace detail {
// A class overrides a hook when &T::hook names a member of a class below Behaviour.
template <class T>
constexpr std::uint8_t phaseMask();
}  // namespace detail

class Behaviour : public Component {
 public:
  Behaviour() = default;

  bool enabled() const { return enabled_; }
  // Runs onEnable/onDisable inside the call when liveness changes.
  void setEnabled(bool e);
  bool isLive() const;
  bool isActiveAndEnabled() const { return isLive(); }

  // Hooks, in the order the frame loop calls them (see platform/runtime/runtime.h).
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void fixedUpdate() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  // Sent on both sides of a trigger pair, each with the other collider; also while disabled.
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onApplicationQuit() {}

  // Runs the routine's first step at once. On an inactive object it logs an error and returns
  // an empty handle, as nothing could ever resume it.
  RoutineHandle startCoroutine(Routine r);
  void stopCoroutine(RoutineHandle h);
  void stopAllCoroutines();

  // Delayed calls of a bound method by name; a negative delay counts as 0.
  void invoke(const std::string& method, float delay);
  void invokeRepeating(const std::string& method, float delay, float repeatRate);
  void cancelInvoke();
  void cancelInvoke(const std::string& method);
  bool isInvoking() const;
  bool isInvoking(const std::string& method) const;
  // Calls a bound method now; false (and an error log) for a name that is not bound.
  bool callMethod(const std::string& method);

 protected:
  template <class T>
  void bindMethod(const std::string& name, void (T::*m)()) {
    methods_[name] = [this, m] { (static_cast<T*>(this)->*m)(); };
  }
  void bindMethod(const std::string& name, std::function<void()> fn) { methods_[name] = std::move(fn); }

 private:
  friend class GameObject;
  friend class Scene;
  friend class Scheduler;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool liveNotified_ = false;  // onEnable sent and not yet matched by onDisable
  int routines_ = 0;
  std::size_t listIndex_ = 0;  // place in the scene's call order
  // Which of fixedUpdate, update and lateUpdate the concrete class overrides (bits 0, 1, 2), so
  // the frame loop walks only the behaviours that have work in a phase; and their places there.
  std::uint8_t phases_ = 0x7;
  std::size_t phaseIndex_[3] = {0, 0, 0};
  std::unordered_map<std::string, std::function<void()>> methods_;
};

namespace detail {
template <class T>
constexpr std::uint8_t phaseMask() {
  using Hook = void (Behaviour::*)();
  std::uint8_t m = 0;
  if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), Hook>) m |= 1;
  if constexpr (!std::is_same_v<decltype(&T::update), Hook>) m |= 2;
  if constexpr (!std::is_same_v<decltype(&T::lateUpdate), Hook>) m |= 4;
  return m;
}
}  // namespace detail

}  // namespace platform
