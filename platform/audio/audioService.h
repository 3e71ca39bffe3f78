#pragma once
// Audio: the one mixer of the program, where its mix goes, and sounds by name. Whoever makes the
// sounds adds them under names; callers play them by name without holding clips, and a name
// nobody added plays nothing. The mix advances once per frame by the frame's real duration, so
// a capture holds exactly the run's game time.
//
//   Audio::openDevice();                       // or Audio::startCapture("run.wav", &error)
//   Audio::add("bell", clip, {.cooldown = 0.1f});
//   Audio::play("bell", {.pitch = 1.2f});
//   Audio::playMusic("theme");
//   Audio::advance(frameSeconds);              // every frame
//   Audio::shutdown();                         // settles the capture's header
//
// Outputs: none (the mix is still made, so sounds start and end in time), the sound card
// (SDL's audio queue, kept a few frames ahead from the main thread: no audio thread, no locks),
// or a WAV capture, 48 kHz stereo 16-bit, of exactly the frames' worth of samples each frame.
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/mixer.h"

namespace platform::Audio {

enum class Output { None, Device, Capture };

Mixer& mixer();
Output output();

// Opens the default sound device. Without one (no sound card, or SDL's "dummy" driver, which
// plays into nothing) the run stays silent and says so in one log line; returns false then.
bool openDevice();
// Sends the mix to a WAV file instead of the device.
bool startCapture(const std::string& path, std::string* error);
// Mixes `seconds` more of sound (a frame's real duration; pauses of game time do not stop it).
void advance(double seconds);
// Closes the device or settles and closes the capture; the named sounds stay.
void shutdown();

struct SoundRules {
  float cooldown = 0;  // seconds of mix time before the name starts another voice
  float gain = 1;      // multiplies every play's gain
};
void add(std::string name, SoundRef sound, SoundRules rules = {});
SoundRef find(std::string_view name);
void clearSounds();
// 0 when the name is unknown, cooling down, or the mixer's limits keep louder voices.
VoiceId play(std::string_view name, const PlayOptions& options = {});
void playMusic(std::string_view name, float fadeSeconds = 0.6f);

// The voices play() started, oldest first, at the mixer frame they started on (the oldest are
// dropped beyond a few thousand): what a test listening to a capture looks for, and when.
struct Start {
  std::string name;
  std::uint64_t frame;
};
const std::vector<Start>& starts();
void clearStarts();
void stopMusic(float fadeSeconds = 0.6f);

}  // namespace platform::Audio
