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
  // Scales the clip so that its RMS over the loud part (above a tenth of the peak) is `target`,
  // keeping the peak at or under `maxPeak`; clips of different kinds then sound alike in loudness.
  void normalise(float targetRms, float maxPeak = 0.9f);
};

using SoundRef = std::shared_ptr<const Sound>;

}  // namespace platform
