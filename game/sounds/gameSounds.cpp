#include <memory>

#include "game/sounds/sounds.h"
#include "game/sounds/synth.h"
#include "match/soundCues.h"
#include "platform/audio/audioService.h"
#include "platform/core/time.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/button.h"

namespace grazers {

using namespace synth;
using platform::Sound;
using platform::SoundRef;

namespace {

SoundRef finish(Canvas& c, float loudness, float maxPeak = 0.85f) {
  auto s = std::make_shared<Sound>();
  s->samples = std::move(c.samples);
  s->normalise(loudness, maxPeak);
  return s;
}

SoundRef effect(Canvas& c) { return finish(c, effectLoudness); }

// Soft and short: two bites of crunchy, band-limited noise.
SoundRef munch() {
  Canvas c(0.16);
  Noise n(11);
  c.noiseBurst(n, 0.0, 0.07, 1800, 2.5, 1.0f, 0.003, 0.06);
  c.noiseBurst(n, 0.075, 0.08, 1400, 2.5, 0.8f, 0.003, 0.07);
  c.tone({.start = 0, .length = 0.15, .freq = 180, .glideTo = 120, .gain = 0.15f, .decay = 0.1});
  return effect(c);
}

// A bubble: a sine that springs up in pitch and dies at once.
SoundRef pop() {
  Canvas c(0.12);
  c.tone({.length = 0.11, .freq = 420, .glideTo = 900, .gain = 0.8f, .attack = 0.002, .decay = 0.09});
  return effect(c);
}

// A body slam: a low drop in pitch under a dull knock of noise.
SoundRef slam() {
  Canvas c(0.32);
  Noise n(23);
  c.tone({.length = 0.3, .freq = 110, .glideTo = 42, .gain = 1.0f, .attack = 0.002, .decay = 0.28});
  c.noiseBurst(n, 0, 0.08, 500, 1.5, 1.2f, 0.001, 0.06);
  return effect(c);
}

// A knock-out: a breathy puff, noise that opens and closes.
SoundRef puff() {
  Canvas c(0.45);
  Noise n(37);
  c.noiseBurst(n, 0, 0.44, 900, 0.8, 1.0f, 0.03, 0.4);
  c.noiseBurst(n, 0, 0.3, 2600, 1.2, 0.4f, 0.02, 0.25);
  return effect(c);
}

// A diamond: two FM bells a fifth apart.
SoundRef chime() {
  Canvas c(0.8);
  c.tone({.length = 0.78,
          .freq = midi(88),
          .gain = 0.6f,
          .attack = 0.002,
          .decay = 0.7,
          .fmRatio = 3.5,
          .fmIndex = 2});
  c.tone({.start = 0.06,
          .length = 0.72,
          .freq = midi(95),
          .gain = 0.4f,
          .attack = 0.002,
          .decay = 0.6,
          .fmRatio = 3.5,
          .fmIndex = 1.5});
  return effect(c);
}

// A coin landing: a bright, very short metallic tick.
SoundRef coinTick() {
  Canvas c(0.09);
  c.tone({.length = 0.085,
          .freq = 2400,
          .gain = 0.6f,
          .attack = 0.001,
          .decay = 0.07,
          .fmRatio = 1.41,
          .fmIndex = 1});
  c.tone({.length = 0.06, .freq = 3600, .gain = 0.3f, .attack = 0.001, .decay = 0.04});
  return effect(c);
}

// The clock: a wood block, hollow and dry.
SoundRef clockTick() {
  Canvas c(0.1);
  Noise n(41);
  c.tone(
      {.length = 0.09, .freq = 1050, .gain = 0.8f, .attack = 0.001, .decay = 0.05, .wave = Wave::Triangle});
  c.noiseBurst(n, 0, 0.02, 3000, 3, 0.5f, 0.0005, 0.012);
  return effect(c);
}

// Brassy notes: a soft square with a touch of FM.
void horn(Canvas& c, double start, double length, double note, float gain) {
  c.tone({.start = start,
          .length = length,
          .freq = midi(note),
          .gain = gain,
          .attack = 0.015,
          .decay = length * 1.6,
          .wave = Wave::SoftSquare,
          .fmRatio = 1,
          .fmIndex = 0.6});
}

// The win: up the major arpeggio, then the chord held.
SoundRef fanfare() {
  Canvas c(1.6);
  const double notes[] = {72, 76, 79};
  for (int i = 0; i < 3; ++i) horn(c, 0.14 * i, 0.16, notes[i], 0.5f);
  for (double n : {72.0, 76.0, 79.0, 84.0}) horn(c, 0.42, 1.15, n, 0.3f);
  return effect(c);
}

// The loss: a slow slide down by semitones to a low, sour end.
SoundRef sting() {
  Canvas c(1.4);
  const double notes[] = {67, 66, 65};
  for (int i = 0; i < 3; ++i) horn(c, 0.22 * i, 0.24, notes[i], 0.5f);
  c.tone({.start = 0.66,
          .length = 0.7,
          .freq = midi(64),
          .glideTo = midi(62),
          .gain = 0.5f,
          .attack = 0.02,
          .decay = 1.0,
          .wave = Wave::SoftSquare});
  c.tone({.start = 0.66,
          .length = 0.7,
          .freq = midi(52),
          .gain = 0.35f,
          .attack = 0.02,
          .decay = 1.0,
          .wave = Wave::Triangle});
  return effect(c);
}

// A button: the shortest possible tick.
SoundRef click() {
  Canvas c(0.06);
  c.tone({.length = 0.055,
          .freq = 1500,
          .glideTo = 1100,
          .gain = 0.7f,
          .attack = 0.002,
          .decay = 0.05,
          .wave = Wave::Triangle});
  return effect(c);
}

// A purchase: the drawer's rattle and two bells.
SoundRef cash() {
  Canvas c(0.6);
  Noise n(53);
  c.noiseBurst(n, 0, 0.08, 4500, 1.5, 0.8f, 0.001, 0.06);
  c.tone({.start = 0.05,
          .length = 0.5,
          .freq = midi(96),
          .gain = 0.5f,
          .attack = 0.002,
          .decay = 0.45,
          .fmRatio = 2.76,
          .fmIndex = 1.2});
  c.tone({.start = 0.12,
          .length = 0.45,
          .freq = midi(100),
          .gain = 0.45f,
          .attack = 0.002,
          .decay = 0.4,
          .fmRatio = 2.76,
          .fmIndex = 1.2});
  return effect(c);
}

// A level opened: it comes after the cash sound, so it waits for it; then sparkles upwards.
SoundRef unlockFanfare() {
  Canvas c(1.3);
  const double notes[] = {79, 84, 88, 91};
  for (int i = 0; i < 4; ++i)
    c.tone({.start = 0.35 + 0.1 * i,
            .length = 0.6,
            .freq = midi(notes[i]),
            .gain = 0.45f,
            .attack = 0.003,
            .decay = 0.55,
            .fmRatio = 3.5,
            .fmIndex = 1.2});
  for (double n : {67.0, 72.0, 76.0}) horn(c, 0.75, 0.5, n, 0.25f);
  return effect(c);
}

// Four chords of two seconds at 120 beats a minute; the notes wrap round the end.
struct Chord {
  double bass;
  double notes[3];
};

SoundRef menuLoop() {
  Canvas c(8.0, true);
  const Chord chords[] = {{48, {60, 64, 67}}, {45, {57, 60, 64}}, {41, {57, 60, 65}}, {43, {55, 59, 62}}};
  for (int k = 0; k < 4; ++k) {
    const Chord& ch = chords[k];
    double at = 2.0 * k;
    for (double n : ch.notes)
      c.tone({.start = at,
              .length = 2.3,
              .freq = midi(n),
              .gain = 0.12f,
              .attack = 0.25,
              .decay = 3.5,
              .wave = Wave::Triangle});
    c.tone({.start = at, .length = 1.0, .freq = midi(ch.bass), .gain = 0.35f, .attack = 0.01, .decay = 1.2});
    c.tone({.start = at + 1,
            .length = 1.0,
            .freq = midi(ch.bass + 7),
            .gain = 0.25f,
            .attack = 0.01,
            .decay = 1.0});
    const int pattern[] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int e = 0; e < 8; ++e)
      c.tone({.start = at + 0.25 * e,
              .length = 0.4,
              .freq = midi(ch.notes[pattern[e]] + 12),
              .gain = 0.18f,
              .attack = 0.003,
              .decay = 0.35,
              .fmRatio = 2,
              .fmIndex = 0.8});
  }
  return finish(c, musicLoudness, 0.3f);
}

SoundRef matchLoop() {
  Canvas c(8.0, true);
  Noise n(71);
  const Chord chords[] = {{48, {60, 64, 67}}, {43, {59, 62, 67}}, {45, {60, 64, 69}}, {41, {60, 65, 69}}};
  for (int k = 0; k < 4; ++k) {
    const Chord& ch = chords[k];
    double at = 2.0 * k;
    for (int e = 0; e < 8; ++e) {
      double t = at + 0.25 * e;
      c.tone({.start = t,
              .length = 0.24,
              .freq = midi(ch.bass + (e % 4 == 3 ? 12 : 0)),
              .gain = 0.3f,
              .attack = 0.004,
              .decay = 0.22,
              .wave = Wave::SoftSquare});
      c.noiseBurst(n, t + 0.125, 0.05, 8000, 2, 0.6f, 0.001, 0.04);
    }
    for (int b = 0; b < 4; ++b)
      c.tone({.start = at + 0.5 * b,
              .length = 0.18,
              .freq = 130,
              .glideTo = 48,
              .gain = 0.6f,
              .attack = 0.002,
              .decay = 0.16});
    for (int s = 0; s < 16; ++s)
      c.tone({.start = at + 0.125 * s,
              .length = 0.14,
              .freq = midi(ch.notes[s % 3] + 12),
              .gain = 0.12f,
              .attack = 0.003,
              .decay = 0.12,
              .wave = Wave::Triangle});
  }
  return finish(c, musicLoudness, 0.3f);
}

}  // namespace

void makeGameSounds() {
  using platform::Audio::add;
  // Cool-downs: the munch is a murmur while grazing goes on, not one per claim; the rest may
  // come quickly, and the mixer's voice limits keep the loudest when many come at once.
  add(soundCue::munch, munch(), {.cooldown = 0.2f, .gain = 0.8f});
  add(soundCue::pop, pop());
  add(soundCue::slam, slam(), {.cooldown = 0.08f});
  add(soundCue::knockOut, puff(), {.cooldown = 0.05f});
  add(soundCue::diamond, chime(), {.cooldown = 0.05f});
  add(soundCue::coin, coinTick(), {.cooldown = 0.03f});
  add(soundCue::clockTick, clockTick());
  add(soundCue::win, fanfare());
  add(soundCue::lose, sting());
  add(soundCue::click, click());
  add(soundCue::purchase, cash());
  add(soundCue::unlocked, unlockFanfare());
  add(soundCue::menuMusic, menuLoop());
  add(soundCue::matchMusic, matchLoop());
}

}  // namespace grazers

namespace grazers {

namespace {
platform::CallbackList<platform::Button&>::Subscription clicks;
platform::CallbackList<>::Subscription frames;
}  // namespace

bool startGameSound(platform::Runtime& loop, const std::string& audioOut, bool windowed, std::string& error) {
  using namespace platform;
  if (!audioOut.empty()) {
    if (!Audio::startCapture(audioOut, &error)) return false;
  } else if (windowed) {
    Audio::openDevice();
  }
  makeGameSounds();
  clicks = Button::anyClicked.subscribe([](Button&) { Audio::play(soundCue::click); });
  frames = loop.endOfFrame.subscribe([] { Audio::advance(Time::unscaledDeltaTime()); });
  return true;
}

void stopGameSound() {
  frames.reset();
  clicks.reset();
  platform::Audio::shutdown();
}

}  // namespace grazers
