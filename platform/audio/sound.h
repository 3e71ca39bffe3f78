#pragma once
// Sound: a mono clip of float samples at the mixer's rate, made once and shared by the voices
// that play it. Clips are made in code by their owner; the mixer only reads them.
#include <memory>
#include <vector>

namespace platform {

constexpr int audioSampleRate = 48000;

struct Sound {
  std::vector<float> samples;  // mono, -1..1, at audioSampleRate

  double seconds() const { return static_cast<double>(samples.size()) / audioSampleRate; }
  float peak() const;
  float rms() const;
  // The RMS of its loudest 50 ms: for short sounds, near enough to how loud they sound.
  float loudness() const;
  // Scales the clip to the given loudness, keeping its peak at or under `maxPeak`: clips of
  // different kinds then sound alike in loudness.
  void normalise(float targetLoudness, float maxPeak = 0.9f);
};

using SoundRef = std::shared_ptr<const Sound>;

}  // namespace platform
