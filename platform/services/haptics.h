#pragma once
// Haptic feedback. On a desktop the nearest thing to a phone's vibration is a game controller's
// rumble: each request rumbles the first attached controller, and does nothing without one.
// Every request is also recorded, so tests can see what the game asked for.
//
//   Haptics::play(HapticType::Success);
//   Haptics::requests();   // {Success}
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

enum class HapticType { Success, Failure, HeavyImpact, MediumImpact };

std::string_view toString(HapticType type);

namespace Haptics {

// Plays nothing, and records nothing, while switched off (the player's vibration setting).
void play(HapticType type);
void setEnabled(bool enabled);
bool enabled();

// The requests since the last clearRequests, oldest first (the oldest are dropped beyond a few
// thousand, so a long session does not grow without end).
const std::vector<HapticType>& requests();
void clearRequests();
// Requests that reached a controller as a rumble.
std::uint64_t rumblesDelivered();

// Releases the controller and the controller subsystem if play() opened them; play() opens them
// again when needed.
void shutdown();

}  // namespace Haptics
}  // namespace platform
