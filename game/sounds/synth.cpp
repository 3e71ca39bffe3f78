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

float wave(Wave w, double phase) {
  switch (w) {
    case Wave::Sine:
      return static_cast<float>(std::sin(phase));
    case Wave::Triangle:
      return static_cast<float>(2 / pi * std::asin(std::sin(phase)));
    case Wave::SoftSquare:
      return static_cast<float>(std::tanh(3 * std::sin(phase)) / std::tanh(3.0));
  }
  return 0;
}

}  // namespace

void Canvas::tone(const Tone& t) {
  auto first = static_cast<std::size_t>(t.start * rate);
  auto n = static_cast<std::size_t>(t.length * rate);
  double phase = 0, modPhase = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double time = static_cast<double>(i) / rate;
    double f = t.freq;
    if (t.glideTo > 0) f = t.freq * std::pow(t.glideTo / t.freq, std::min(1.0, time / t.length));
    float env = pluck(time, t.attack, t.decay) * closing(time, t.length);
    double p = phase;
    if (t.fmIndex > 0) {
      modPhase += 2 * pi * f * t.fmRatio / rate;
      p += t.fmIndex * env * std::sin(modPhase);
    }
    add(first + i, t.gain * env * wave(t.wave, p));
    phase += 2 * pi * f / rate;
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
