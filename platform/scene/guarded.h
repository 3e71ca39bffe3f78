#pragma once
// Internal: calls a behaviour's hook so that a failure is logged, never thrown out of the frame loop.
#include <exception>
#include <string>

#include "platform/core/log.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/gameObject.h"

namespace platform::detail {

template <class F>
void guarded(const char* hook, Behaviour* b, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::error(std::string("Exception in ") + hook + " of " + (b->gameObject() ? b->name() : "?") + ": " +
               e.what());
  } catch (...) {
    Log::error(std::string("Exception in ") + hook + " of " + (b->gameObject() ? b->name() : "?"));
  }
}

}  // namespace platform::detail
