#pragma once
// Named phases that any code can time and a benchmark can read. Off by default: an open scope
// then costs the test of one flag. A phase is looked up once and kept:
//
//   static Profiler::Phase& clip = Profiler::phase("shapes.clip");
//   { ProfileScope timed(clip); ...the work... }          // time and one call, when enabled
//   Profiler::count(skipped);                             // one call, no time
//
//   Profiler::reset();  Profiler::setEnabled(true);  ...run...;  Profiler::setEnabled(false);
//   double s = Profiler::phase("shapes.clip").seconds;
//
// Scopes nest freely; each phase adds up the whole time of its own scopes. Like the frame loop,
// it is for the main thread only.
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace platform {

class Profiler {
 public:
  struct Phase {
    std::string name;
    double seconds = 0;
    std::int64_t calls = 0;
  };

  // The phase of that name, made on first use; the reference stays valid for the whole run.
  static Phase& phase(std::string_view name);
  // Every phase made so far, in the order they were first asked for.
  static const std::deque<Phase>& phases() { return phases_(); }
  static void setEnabled(bool on) { enabled_ = on; }
  static bool enabled() { return enabled_; }
  // Every phase back to zero time and calls.
  static void reset();
  static void count(Phase& p, std::int64_t n = 1) {
    if (enabled_) p.calls += n;
  }

 private:
  static std::deque<Phase>& phases_();
  static inline bool enabled_ = false;
};

class ProfileScope {
 public:
  explicit ProfileScope(Profiler::Phase& p) : phase_(Profiler::enabled() ? &p : nullptr) {
    if (phase_) start_ = Clock::now();
  }
  ~ProfileScope() {
    if (!phase_) return;
    phase_->seconds += std::chrono::duration<double>(Clock::now() - start_).count();
    ++phase_->calls;
  }
  ProfileScope(const ProfileScope&) = delete;
  ProfileScope& operator=(const ProfileScope&) = delete;

 private:
  using Clock = std::chrono::steady_clock;
  Profiler::Phase* phase_;
  Clock::time_point start_;
};

}  // namespace platform
