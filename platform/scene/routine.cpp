#include "platform/scene/routine.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/guarded.h"

namespace platform {

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::error(std::string("Exception in a routine: ") + e.what());
  } catch (...) {
    Log::error("Exception in a routine");
  }
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitForSeconds w) {
  // A wait of zero or less behaves as a wait for the next frame.
  if (w.seconds <= 0) return {this, WaitKind::NextFrame, 0, 0};
  return {this, WaitKind::Seconds, Time::time() + w.seconds, 0};
}

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear() {
  for (auto& e : entries_)
    if (!e.running && e.handle) e.handle.destroy();
  entries_.clear();
  invokes_.clear();
}

RoutineHandle Scheduler::start(Behaviour& owner, Routine r) {
  Routine::Handle h = r.release();
  if (!h) return {};
  std::uint64_t id = nextId_++;
  entries_.push_back({id, Ref<Behaviour>(&owner), h, Time::frameCount()});
  ++owner.routines_;
  // The first step runs inside the call that starts the routine.
  resumeEntry(entries_.size() - 1, Time::frameCount());
  sweep();
  return {id};
}

void Scheduler::resumeEntry(std::size_t index, int frame) {
  Entry& e = entries_[index];
  e.running = true;
  e.handle.promise().wait = WaitKind::None;
  auto h = e.handle;
  ++depth_;
  h.resume();  // may start routines (entries_ may grow) or stop this one
  --depth_;
  Entry& after = entries_[index];
  after.running = false;
  after.yieldFrame = frame;
  if (h.done() || after.dead) after.dead = true;
}

void Scheduler::stop(RoutineHandle h) {
  for (auto& e : entries_)
    if (e.id == h.id) e.dead = true;
  sweep();
}

void Scheduler::stopAll(const Behaviour& owner) {
  if (owner.routines_ == 0) return;
  for (auto& e : entries_)
    if (e.owner == &owner) e.dead = true;
  sweep();
}

bool Scheduler::isRunning(RoutineHandle h) const {
  for (auto& e : entries_)
    if (e.id == h.id) return !e.dead;
  return false;
}

int Scheduler::count() const {
  int n = 0;
  for (auto& e : entries_) n += e.dead ? 0 : 1;
  return n;
}

void Scheduler::sweep() {
  // A routine that stops itself (or whose object goes) while it runs is freed once it suspends.
  if (depth_ > 0) return;
  for (auto& e : entries_) {
    if (!e.dead || e.running) continue;
    if (e.handle) e.handle.destroy();
    e.handle = {};
    // A behaviour stops its routines before it goes, so its handle still holds here.
    if (Behaviour* b = e.owner.get()) --b->routines_;
    e.owner.reset();
  }
  std::erase_if(entries_, [](const Entry& e) { return e.dead && !e.running; });
}

void Scheduler::resumeRoutines(int frame, float time) {
  // Routines started during this pass wait for a later frame; index over the original count.
  std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.dead || e.running || e.yieldFrame >= frame) continue;
    auto& p = e.handle.promise();
    bool due = false;
    switch (p.wait) {
      case WaitKind::None:
      case WaitKind::NextFrame:
        due = true;
        break;
      case WaitKind::Seconds:
        due = time >= p.wakeTime;
        break;
      case WaitKind::Routine: {
        due = true;
        for (auto& other : entries_)
          if (other.id == p.waitFor && !other.dead) due = false;
        break;
      }
    }
    if (due) resumeEntry(i, frame);
  }
  sweep();
}

void Scheduler::invoke(Behaviour& owner, std::string method, float delay, float repeatRate) {
  invokes_.push_back({&owner, std::move(method), Time::time() + delay, repeatRate});
}

void Scheduler::cancelInvoke(const Behaviour& owner) {
  for (auto& p : invokes_)
    if (p.owner.get() == &owner) p.cancelled = true;
}

void Scheduler::cancelInvoke(const Behaviour& owner, const std::string& method) {
  for (auto& p : invokes_)
    if (p.owner.get() == &owner && p.method == method) p.cancelled = true;
}

bool Scheduler::isInvoking(const Behaviour& owner) const {
  for (auto& p : invokes_)
    if (!p.cancelled && p.owner.get() == &owner) return true;
  return false;
}

bool Scheduler::isInvoking(const Behaviour& owner, const std::string& method) const {
  for (auto& p : invokes_)
    if (!p.cancelled && p.owner.get() == &owner && p.method == method) return true;
  return false;
}

void Scheduler::runInvokes(float time) {
  // Calls scheduled by the calls below wait for a later pass, even with a zero delay.
  std::size_t n = invokes_.size();
  for (std::size_t i = 0; i < n && i < invokes_.size(); ++i) {
    if (invokes_[i].cancelled || invokes_[i].due > time) continue;
    Behaviour* b = invokes_[i].owner.get();
    if (!b) {
      invokes_[i].cancelled = true;
      continue;
    }
    std::string method = invokes_[i].method;
    if (invokes_[i].repeat > 0)
      invokes_[i].due += invokes_[i].repeat;
    else
      invokes_[i].cancelled = true;
    b->callMethod(method);
  }
  std::erase_if(invokes_, [](const Pending& p) { return p.cancelled || !p.owner; });
}

}  // namespace platform
