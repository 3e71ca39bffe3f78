#include "platform/services/haptics.h"

#include <SDL.h>

#include <string>

#include "platform/core/log.h"

namespace platform {

std::string_view toString(HapticType type) {
  switch (type) {
    case HapticType::Success:
      return "Success";
    case HapticType::Failure:
      return "Failure";
    case HapticType::HeavyImpact:
      return "HeavyImpact";
    case HapticType::MediumImpact:
      return "MediumImpact";
  }
  return "Unknown";
}

namespace Haptics {

namespace {

struct Rumble {
  Uint16 low;
  Uint16 high;
  Uint32 milliseconds;
};

// Phones play short patterns; a controller has two motors and one duration, so each type gets a
// strength and a length that feel apart: notifications longer, impacts short and sharp.
Rumble rumbleFor(HapticType type) {
  switch (type) {
    case HapticType::Success:
      return {0x3000, 0xA000, 180};
    case HapticType::Failure:
      return {0xC000, 0x6000, 320};
    case HapticType::HeavyImpact:
      return {0xFFFF, 0x8000, 70};
    case HapticType::MediumImpact:
      return {0x8000, 0x4000, 45};
  }
  return {0, 0, 0};
}

constexpr size_t maxRecorded = 4096;

struct State {
  std::vector<HapticType> requests;
  std::uint64_t delivered = 0;
  SDL_GameController* controller = nullptr;
  bool ownsSubsystem = false;
  bool reportedInitFailure = false;
  bool enabled = true;

  ~State() { release(); }

  void release() {
    // Only touch SDL while the subsystem is up: after SDL_Quit the controller is gone already.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
      if (controller) SDL_GameControllerClose(controller);
      if (ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    controller = nullptr;
    ownsSubsystem = false;
  }

  bool subsystemUp() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return true;
    // Someone shut SDL down since the last request: what we held went with it.
    controller = nullptr;
    ownsSubsystem = false;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      if (!reportedInitFailure)
        Log::warning(std::string("haptics: no game-controller support (") + SDL_GetError() + "); no rumble");
      reportedInitFailure = true;
      return false;
    }
    ownsSubsystem = true;
    return true;
  }

  SDL_GameController* attachedController() {
    if (controller && SDL_GameControllerGetAttached(controller)) return controller;
    if (controller) SDL_GameControllerClose(controller);
    controller = nullptr;
    for (int i = 0, n = SDL_NumJoysticks(); i < n && !controller; ++i)
      if (SDL_IsGameController(i)) controller = SDL_GameControllerOpen(i);
    return controller;
  }
};

State& state() {
  static State s;
  return s;
}

}  // namespace

void play(HapticType type) {
  State& s = state();
  if (!s.enabled) return;
  if (s.requests.size() >= maxRecorded)
    s.requests.erase(s.requests.begin(), s.requests.begin() + maxRecorded / 2);
  s.requests.push_back(type);
  if (!s.subsystemUp()) return;
  SDL_GameController* c = s.attachedController();
  if (!c) return;
  Rumble r = rumbleFor(type);
  if (SDL_GameControllerRumble(c, r.low, r.high, r.milliseconds) == 0) ++s.delivered;
}

const std::vector<HapticType>& requests() { return state().requests; }

void clearRequests() { state().requests.clear(); }

void setEnabled(bool on) { state().enabled = on; }
bool enabled() { return state().enabled; }

std::uint64_t rumblesDelivered() { return state().delivered; }

void shutdown() { state().release(); }

}  // namespace Haptics
}  // namespace platform
