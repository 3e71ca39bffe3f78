#pragma once
// Small synthesis pieces the game's sounds are made of: tones with an envelope, FM bells,
// filtered noise, and a loop canvas whose notes wrap round its end so that it joins itself.
// All of it is plain arithmetic on its own noise stream: making the sounds draws nothing from
// the game's random stream and gives the same samples every run.
#include <cstdint>
#include <vector>

namespace grazers::synth {

constexpr double rate = 48000;
constexpr double pi = 3.14159265358979323846;

// The frequency of a note: 69 is A4 (440 Hz), one step a semitone.
double midi(double note);

// Attack, then an exponential fall to silence over `decay` seconds (its time to -60 dB).
float pluck(double t, double attack, double decay);

enum class Wave { Sine, Triangle, SoftSquare };

struct Tone {
  double start = 0, length = 0.3;  // seconds
  double freq = 440, glideTo = 0;  // glideTo > 0: the pitch moves there exponentially
  float gain = 0.5f;
  double attack = 0.004, decay = 0.3;  // see pluck(); the tone also ends with a short fade
  Wave wave = Wave::Sine;
  double fmRatio = 0, fmIndex = 0;  // fmIndex > 0: a bell (the index decays with the tone)
};

class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1) {}
  float next();  // -1..1

 private:
  std::uint32_t state_;
};

// A buffer to draw into. With `wrap`, what runs past the end goes on at the start.
struct Canvas {
  std::vector<float> samples;
  bool wrap = false;

  Canvas(double seconds, bool wrap_ = false);
  void add(std::size_t at, float v);
  void tone(const Tone& t);
  // Noise through a band around `centre` Hz (a two-pole resonator), shaped like a pluck.
  void noiseBurst(Noise& noise, double start, double length, double centre, double q, float gain,
                  double attack, double decay);
};

}  // namespace grazers::synth
