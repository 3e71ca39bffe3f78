#include "game/sounds/synth.h"

#include <algorithm>
#include <cmath>

namespace grazers::synth {

double midi(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12); }

float pluck(double t, double attack, double decay) {
  if (t < 0) return 0;
  if (t < attack) return static_cast<float>(t / attack);
  return static_cast<float>(std::exp(-6.9 * (t - attack) / decay));  // -60 dB at `decay`
}

float Noise::next() {
  // xorshift32: cheap, and its own, so it never moves the game's stream.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<float>(state_) / 2147483648.0f - 1.0f;
}

Canvas::Canvas(double seconds, bool wrap_) : samples(static_cast<std::size_t>(seconds * rate)), wrap(wrap_) {}

void Canvas::add(std::size_t at, float v) {
  if (wrap)
    samples[at % samples.size()] += v;
  else if (at < samples.size())
    samples[at] += v;
}

namespace {

// Fades over the last few ms of a note, so it ends without a step.
float closing(double t, double length) {
  return static_cast<float>(std::clamp((length - t) / 0.004, 0.0, 1.0));
}

// `cycles`: the phase in turns. Kept small by the caller, so sin stays on its fast path.
float wave(Wave w, double cycles) {
  switch (w) {
    case Wave::Sine:
      return static_cast<float>(std::sin(2 * pi * cycles));
    case Wave::Triangle: {
      double x = cycles + 0.25;
      x -= std::floor(x);
      return static_cast<float>(1 - 4 * std::fabs(x - 0.5));
    }
    case Wave::SoftSquare: {
      // A sine driven into a soft clip (x / (1 + |x|)), as a saturated horn: rounder than a square.
      double x = 3 * std::sin(2 * pi * cycles);
      return static_cast<float>(x / (1 + std::fabs(x)) / 0.75);
    }
  }
  return 0;
}

}  // namespace

void Canvas::tone(const Tone& t) {
  auto first = static_cast<std::size_t>(t.start * rate);
  auto n = static_cast<std::size_t>(t.length * rate);
  auto attackEnd = static_cast<std::size_t>(t.attack * rate);
  // The pluck's fall and the glide are geometric, so each sample is the last one times a step:
  // the same curves as pluck() and an exponential glide, without an exp or pow per sample.
  const double fall = std::exp(-6.9 / (t.decay * rate));
  const double glide =
      t.glideTo > 0 ? std::pow(t.glideTo / t.freq, 1.0 / static_cast<double>(std::max<std::size_t>(n, 1)))
                    : 1;
  double level = 1, f = t.freq, phase = 0, modPhase = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double time = static_cast<double>(i) / rate;
    float env;
    if (i < attackEnd) {
      env = static_cast<float>(time / t.attack);
    } else {
      env = static_cast<float>(level);
      level *= fall;
    }
    env *= closing(time, t.length);
    double p = phase;
    if (t.fmIndex > 0) {
      modPhase += f * t.fmRatio / rate;
      modPhase -= std::floor(modPhase);
      p += t.fmIndex * env * std::sin(2 * pi * modPhase) / (2 * pi);
    }
    add(first + i, t.gain * env * wave(t.wave, p));
    phase += f / rate;
    phase -= std::floor(phase);
    f *= glide;
  }
}

void Canvas::noiseBurst(Noise& noise, double start, double length, double centre, double q, float gain,
                        double attack, double decay) {
  auto first = static_cast<std::size_t>(start * rate);
  auto n = static_cast<std::size_t>(length * rate);
  // A resonator: y = x + 2r cos(w) y1 - r^2 y2, its gain roughly evened out by (1 - r).
  double w = 2 * pi * centre / rate;
  double r = std::exp(-pi * centre / q / rate);
  double a1 = 2 * r * std::cos(w), a2 = -r * r, y1 = 0, y2 = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double time = static_cast<double>(i) / rate;
    double y = (1 - r) * noise.next() + a1 * y1 + a2 * y2;
    y2 = y1;
    y1 = y;
    add(first + i, gain * static_cast<float>(y) * pluck(time, attack, decay) * closing(time, length));
  }
}

}  // namespace grazers::synth
