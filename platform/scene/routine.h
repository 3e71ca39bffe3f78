#pragma once
// Step routines: C++20 coroutines that wait for seconds or the next frame and resume in the
// frame loop's routine pass. Started by Behaviour::startCoroutine, which runs the first step at
// once; they stop when their object is deactivated or destroyed.
//
//   Routine blink() {
//     WaitForSeconds wait(0.5f);           // a wait object can be reused
//     for (;;) { toggle(); co_await wait; }
//   }
//   Routine once() { co_await nextFrame; doIt(); co_await startCoroutine(blink()); }
#include <coroutine>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/ref.h"

namespace platform {

class Behaviour;
class GameObject;

struct WaitForSeconds {
  float seconds = 0;
  explicit WaitForSeconds(float s) : seconds(s) {}
};
struct WaitNextFrame {};
inline constexpr WaitNextFrame nextFrame{};

// Names a started routine; awaiting it waits until that routine has finished or stopped.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

enum class WaitKind { None, NextFrame, Seconds, Routine };

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    float wakeTime = 0;
    std::uint64_t waitFor = 0;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    struct Awaiter {
      promise_type* p;
      WaitKind kind;
      float wake;
      std::uint64_t target;
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<>) noexcept {
        p->wait = kind;
        p->wakeTime = wake;
        p->waitFor = target;
      }
      void await_resume() const noexcept {}
    };
    Awaiter await_transform(WaitForSeconds w);
    Awaiter await_transform(WaitNextFrame) { return {this, WaitKind::NextFrame, 0, 0}; }
    Awaiter await_transform(RoutineHandle h) {
      return {this, h ? WaitKind::Routine : WaitKind::NextFrame, 0, h.id};
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle release() { return std::exchange(h_, {}); }

 private:
  Handle h_;
};

// Runs the routines and delayed calls of one scene.
class Scheduler {
 public:
  ~Scheduler();
  RoutineHandle start(Behaviour& owner, Routine r);
  void stop(RoutineHandle h);
  void stopAll(const Behaviour& owner);
  bool isRunning(RoutineHandle h) const;
  int count() const;

  // Delayed calls by name; repeatRate > 0 repeats.
  void invoke(Behaviour& owner, std::string method, float delay, float repeatRate = 0);
  void cancelInvoke(const Behaviour& owner);
  void cancelInvoke(const Behaviour& owner, const std::string& method);
  bool isInvoking(const Behaviour& owner) const;
  bool isInvoking(const Behaviour& owner, const std::string& method) const;

  // The frame loop's routine pass: resumes routines whose wait is over, then runs delayed calls
  // that are due.
  void resumeRoutines(int frame, float time);
  void runInvokes(float time);
  // Drops everything, e.g. on shutdown.
  void clear();

 private:
  struct Entry {
    std::uint64_t id;
    Ref<Behaviour> owner;
    Routine::Handle handle;
    int yieldFrame;
    bool running = false;
    bool dead = false;
  };
  struct Pending {
    Ref<Behaviour> owner;
    std::string method;
    float due;
    float repeat;
    bool cancelled = false;
  };
  void resumeEntry(std::size_t index, int frame);
  void sweep();

  std::vector<Entry> entries_;
  std::vector<Pending> invokes_;
  std::uint64_t nextId_ = 1;
  int depth_ = 0;  // > 0 while resuming: erasures wait for the sweep
};

}  // namespace platform
