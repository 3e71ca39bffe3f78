/*
 * Measures a clip's level and scales its samples in place, with normalise() built on the peak and
 * the loudest stretch.
 */
#include "platform/audio/sound.h"

#include <algorithm>
#include <cmath>

namespace platform {

float Sound::peak() const {
  float p = 0;
  for (float s : samples) p = std::max(p, std::fabs(s));
  return p;
}

float Sound::rms() const {
  if (samples.empty()) return 0;
  double sum = 0;
  for (float s : samples) sum += static_cast<double>(s) * s;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

float Sound::loudness() const {
  // A short effect sounds as loud as its loudest 50 ms: its tail says little.
  const std::size_t window = audioSampleRate / 20;
  double best = 0, sum = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    sum += static_cast<double>(samples[i]) * samples[i];
    if (i >= window) sum -= static_cast<double>(samples[i - window]) * samples[i - window];
    // Before 2400 samples have passed, the mean covers those seen so far, so a shorter clip still
    // gets a value.
    best = std::max(best, sum / static_cast<double>(std::min(i + 1, window)));
  }
  return static_cast<float>(std::sqrt(best));
}

void Sound::normalise(float target, float maxPeak) {
  float p = peak(), loud = loudness();
  if (p <= 0 || loud <= 0) return;
  // Loudness 0.1 with target 0.2 asks for 2, but a peak of 0.6 under 0.9 allows only 1.5.
  float gain = std::min(target / loud, maxPeak / p);
  for (float& s : samples) s *= gain;
}

}  // namespace platform
