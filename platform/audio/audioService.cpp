/*
 * Owns the program's one mixer and decides where its samples go: nowhere, to the sound card or
 * into a WAV file. advance() takes the time that has passed; the capture and the silent output
 * render what the clock is owed, while the device's queue is topped up to its lead. Sounds are
 * registered by name with rules, which play() applies before the mixer gets them. Cooldowns are
 * counted in rendered frames, so they pass only as the mixer renders.
 */
#include "platform/audio/audioService.h"

#include <SDL.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "platform/audio/wavFile.h"
#include "platform/core/log.h"

namespace platform::Audio {

namespace {

// The device's queue is kept about this far ahead of what plays: enough for a slow frame,
// short enough that a sound answers a tap at once.
constexpr double deviceLead = 0.06;

struct Named {
  SoundRef sound;
  SoundRules rules;
  std::uint64_t lastStart = 0;
  bool started = false;
};

struct State {
  Mixer mixer;
  Output output = Output::None;
  SDL_AudioDeviceID device = 0;
  // True only if openDevice started SDL's audio subsystem itself; one that was already running is
  // left running.
  bool ownsSubsystem = false;
  WavWriter capture;
  // Seconds asked for by advance() since the output was chosen, and the mixer's frame count
  // then: the capture holds exactly the run's time from its start.
  double clock = 0;
  std::uint64_t origin = 0;
  std::vector<std::int16_t> buffer;
  std::map<std::string, Named, std::less<>> sounds;
  std::vector<Start> starts;

  void restartClock() {
    clock = 0;
    origin = mixer.framesRendered();
  }
  // Renders what the clock is owed; the frames made.
  std::size_t catchUp(double seconds) {
    clock += seconds;
    // Rounding the total, not each step, keeps errors from adding up: at 48 kHz, three steps of
    // 1/9 s bring the total to 5333, 10667 and 16000 frames.
    auto due = origin + static_cast<std::uint64_t>(std::llround(clock * audioSampleRate));
    std::uint64_t have = mixer.framesRendered();
    // The counts are unsigned: without this return, a total already passed would wrap to a huge
    // number of frames.
    if (due <= have) return 0;
    render(due - have);
    return due - have;
  }
  void render(std::size_t frames) {
    // Sized to exactly this render, because the device branch of advance() queues the whole
    // buffer.
    buffer.resize(frames * 2);
    mixer.render(buffer.data(), static_cast<int>(frames));
  }
};

State& state() {
  static State s;
  return s;
}

}  // namespace

Mixer& mixer() { return state().mixer; }
Output output() { return state().output; }

bool openDevice() {
  State& s = state();
  if (s.output == Output::Device) return true;
  if (s.output == Output::Capture) return false;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Log::info(std::string("audio: no sound device (") + SDL_GetError() + "); running silent");
      return false;
    }
    s.ownsSubsystem = true;
  }
  auto closeSubsystem = [&] {
    if (s.ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.ownsSubsystem = false;
  };
  const char* driver = SDL_GetCurrentAudioDriver();
  // SDL's dummy driver opens like a real one but plays nothing, so it is turned down before a
  // device is opened.
  if (driver && std::string_view(driver) == "dummy") {
    Log::info("audio: no sound device (the dummy driver); running silent");
    closeSubsystem();
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = audioSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 512;
  want.callback = nullptr;  // queued from the main thread
  // The last 0 allows no change of format: SDL converts for the card if needed, and the 4-byte
  // frames that advance() counts stay true.
  s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (s.device == 0) {
    Log::info(std::string("audio: no sound device (") + SDL_GetError() + "); running silent");
    closeSubsystem();
    return false;
  }
  s.output = Output::Device;
  SDL_PauseAudioDevice(s.device, 0);
  Log::info(std::string("audio: playing on ") + (driver ? driver : "the default driver"));
  return true;
}

bool startCapture(const std::string& path, std::string* error) {
  State& s = state();
  if (s.output == Output::Device) shutdown();
  if (!s.capture.open(path, audioSampleRate, 2, error)) return false;
  s.output = Output::Capture;
  s.restartClock();
  return true;
}

void advance(double seconds) {
  State& s = state();
  // Written this way round, the test turns away a NaN as well as zero and negative durations.
  if (!(seconds > 0)) return;
  switch (s.output) {
    case Output::Capture:
      // Whole samples of the run so far: frame lengths that do not divide into samples
      // carry their remainder to the next frame, so the file keeps the run's exact time.
      if (std::size_t made = s.catchUp(seconds)) s.capture.write(s.buffer.data(), made);
      return;
    case Output::Device: {
      // A frame is 4 bytes, two channels of 16 bits. The lead is 0.06 * 48000 = 2880 frames, so
      // with 2000 still queued, 880 are rendered.
      auto queued = SDL_GetQueuedAudioSize(s.device) / 4;
      auto lead = static_cast<std::uint32_t>(deviceLead * audioSampleRate);
      if (queued >= lead) return;
      s.render(lead - queued);
      SDL_QueueAudio(s.device, s.buffer.data(), static_cast<Uint32>(s.buffer.size() * 2));
      return;
    }
    case Output::None:
      // Rendered though nobody hears it, so that the frame count moves on and cooldowns run out as
      // they would with sound.
      s.catchUp(seconds);
      return;
  }
}

void shutdown() {
  State& s = state();
  if (s.output == Output::Device && SDL_WasInit(SDL_INIT_AUDIO)) SDL_CloseAudioDevice(s.device);
  if (s.ownsSubsystem && SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s.ownsSubsystem = false;
  s.device = 0;
  if (s.output == Output::Capture && !s.capture.close())
    Log::warning("audio: the capture file could not be finished");
  s.output = Output::None;
  s.restartClock();
}

void add(std::string name, SoundRef sound, SoundRules rules) {
  state().sounds[std::move(name)] = Named{.sound = std::move(sound), .rules = rules};
}

SoundRef find(std::string_view name) {
  auto& sounds = state().sounds;
  auto it = sounds.find(name);
  return it == sounds.end() ? nullptr : it->second.sound;
}

void clearSounds() { state().sounds.clear(); }

VoiceId play(std::string_view name, const PlayOptions& options) {
  State& s = state();
  auto it = s.sounds.find(name);
  if (it == s.sounds.end()) return 0;
  Named& n = it->second;
  std::uint64_t now = s.mixer.framesRendered();
  auto cooldown = static_cast<std::uint64_t>(n.rules.cooldown * audioSampleRate);
  // A cooldown of 0.5 s asks for 24000 rendered frames since the last start; a call before that
  // returns 0, as an unknown name does.
  if (n.started && now - n.lastStart < cooldown) return 0;
  PlayOptions o = options;
  o.gain *= n.rules.gain;
  VoiceId id = s.mixer.play(n.sound, o);
  // A sound the mixer gives no voice starts no cooldown and leaves no entry in the list of starts.
  if (id) {
    n.started = true;
    n.lastStart = now;
    constexpr std::size_t kept = 4096;
    // At 4096 entries the oldest 2048 go at once, so the costly erase at the front stays rare.
    if (s.starts.size() >= kept) s.starts.erase(s.starts.begin(), s.starts.begin() + kept / 2);
    s.starts.push_back({it->first, now});
  }
  return id;
}

const std::vector<Start>& starts() { return state().starts; }
void clearStarts() { state().starts.clear(); }

void playMusic(std::string_view name, float fadeSeconds) { state().mixer.playMusic(find(name), fadeSeconds); }

void stopMusic(float fadeSeconds) { state().mixer.stopMusic(fadeSeconds); }

}  // namespace platform::Audio
