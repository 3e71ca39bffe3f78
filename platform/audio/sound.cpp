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

void Sound::normalise(float targetRms, float maxPeak) {
  float p = peak();
  if (p <= 0) return;
  // The tail of a decaying sound says little about how loud it sounds: measure where it speaks.
  double sum = 0;
  std::size_t n = 0;
  for (float s : samples)
    if (std::fabs(s) > p * 0.1f) {
      sum += static_cast<double>(s) * s;
      ++n;
    }
  float loud = n ? static_cast<float>(std::sqrt(sum / static_cast<double>(n))) : p;
  float gain = std::min(targetRms / loud, maxPeak / p);
  for (float& s : samples) s *= gain;
}

}  // namespace platform
