#pragma once
// Mixer: voices of shared clips on an effects bus, a looping music channel on a music bus, and a
// limiter that keeps the sum under -1 dBFS. It owns no device and no thread: its owner asks for
// the next stretch of interleaved stereo samples with render(), so the same mix can go to a sound
// card or, frame by frame in game time, to a file.
//
//   Mixer mix;
//   VoiceId v = mix.play(clip, {.gain = 0.8f, .pitch = 1.5f, .pan = -0.3f});
//   mix.playMusic(loop, 0.5f);              // fades in; a second loop cross-fades
//   mix.setVolume(Bus::Music, 0);           // ramps, so switching never clicks
//   mix.setPaused(Bus::Effects, true);      // voices hold where they are
//   mix.render(out, 800);                   // 800 stereo frames into out[1600]
//
// Voices start and stop with a short fade and fade over the last few ms of their clip, so no
// voice clicks. Too many voices of one clip (or in all) keep the loudest: a quieter newcomer is
// not started, a louder one replaces the quietest. Loud effects duck the music for a moment.
#include <cstdint>
#include <vector>

#include "platform/audio/sound.h"

namespace platform {

enum class Bus { Effects, Music };

struct PlayOptions {
  float gain = 1;
  float pitch = 1;         // playback rate: 2 is an octave up
  float pan = 0;           // -1 left .. 1 right
  float fadeIn = 0.003f;   // seconds
  float fadeOut = 0.004f;  // seconds, over the end of the clip
};

// Names a playing voice; 0 is none. Ids are not reused within a run.
using VoiceId = std::uint32_t;

class Mixer {
 public:
  static constexpr float ceiling = 0.8912509f;  // -1 dBFS

  struct Limits {
    int voices = 16;         // playing at once, all clips
    int voicesPerSound = 3;  // playing at once, one clip
  };
  struct Ducking {
    float threshold = 0.2f;  // effects louder than this (sample peak after their bus) duck
    float depth = 0.45f;     // the music's gain while ducked
    float attack = 0.02f;    // seconds to duck
    float release = 0.4f;    // seconds to come back
  };

  Mixer();

  // Starts a voice of the clip on the effects bus; 0 when the clip is empty or the limits keep a
  // louder voice instead.
  VoiceId play(const SoundRef& sound, const PlayOptions& options = {});
  void stop(VoiceId id, float fadeSeconds = 0.005f);
  void stopAll(float fadeSeconds = 0.005f);
  bool playing(VoiceId id) const;
  int voiceCount() const;

  // Loops `loop` on the music bus, fading it in and the one before out. The same loop again
  // keeps playing where it is.
  void playMusic(const SoundRef& loop, float fadeSeconds = 0.5f);
  void stopMusic(float fadeSeconds = 0.5f);
  const Sound* music() const;

  void setVolume(Bus bus, float volume);
  float volume(Bus bus) const;
  // A paused bus holds all it plays, and whatever starts on it, until it goes on.
  void setPaused(Bus bus, bool paused);
  bool paused(Bus bus) const;
  // Holds the effect voices playing now where they are (after a short fade), or lets the held
  // ones go on; voices started meanwhile play (a game's pause panel still clicks).
  void holdVoices(bool hold);
  bool holdingVoices() const { return holding_; }
  void setLimits(Limits limits) { limits_ = limits; }
  void setDucking(Ducking ducking);
  // The music's ducking gain now (1 when not ducked).
  float musicDuck() const { return static_cast<float>(duck_); }

  // Mixes the next `frames` stereo frames into out (2 * frames samples, left first).
  void render(std::int16_t* out, int frames);
  std::uint64_t framesRendered() const { return framesRendered_; }

 private:
  struct Voice {
    SoundRef sound;
    VoiceId id = 0;
    double position = 0;
    float rate = 1;
    float gain = 1;
    float left = 1, right = 1;
    float envelope = 0, envelopeStep = 0;  // per output frame
    float tailFrames = 1;                  // source frames of the closing fade
    bool stopping = false;
    bool held = false;
    float hold = 1;  // 1 playing, 0 held still
  };
  struct MusicSlot {
    SoundRef loop;
    std::size_t position = 0;
    float gain = 0, step = 0;  // step per frame towards 0 or 1
    bool fadingOut = false;
  };
  struct Ramp {
    float value = 1, target = 1, step = 0;
    float next();
    void to(float t, float seconds);
  };
  struct BusState {
    Ramp volume;
    Ramp pause;  // 1 playing, 0 paused
    bool paused = false;
  };

  bool makeRoom(const SoundRef& sound, float gain);
  static int busGains(BusState& b, std::vector<float>& gains, int frames);
  void mixVoices(int frames);
  void mixMusic(int frames);
  BusState& bus(Bus b) { return buses_[b == Bus::Effects ? 0 : 1]; }
  const BusState& bus(Bus b) const { return buses_[b == Bus::Effects ? 0 : 1]; }

  std::vector<Voice> voices_;
  MusicSlot music_[2];  // [0] the current loop, [1] the one fading out
  BusState buses_[2];
  Limits limits_;
  Ducking ducking_;
  // Double: a slow release creeps by less than a float's step near 1 and would stall short of it.
  double duckAttack_ = 0, duckRelease_ = 0;
  float detectorRelease_ = 0;
  float detector_ = 0;
  double duck_ = 1;
  float limiterGain_ = 1, limiterRelease_ = 0;
  VoiceId nextId_ = 1;
  bool holding_ = false;
  std::uint64_t framesRendered_ = 0;
  std::vector<float> effectsMix_, musicMix_;    // scratch: interleaved stereo per bus
  std::vector<float> effectsGain_, musicGain_;  // scratch: per frame
};

}  // namespace platform
