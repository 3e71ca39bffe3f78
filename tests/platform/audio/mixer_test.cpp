#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace platform;

namespace {

SoundRef constant(float value, double seconds) {
  auto s = std::make_shared<Sound>();
  s->samples.assign(static_cast<std::size_t>(seconds * audioSampleRate), value);
  return s;
}

// A sine of whole periods: a loop of it joins itself.
SoundRef sineLoop(float amplitude, int periods, double seconds) {
  auto s = std::make_shared<Sound>();
  auto n = static_cast<std::size_t>(seconds * audioSampleRate);
  s->samples.resize(n);
  for (std::size_t i = 0; i < n; ++i)
    s->samples[i] = amplitude * std::sin(2 * 3.14159265358979 * periods * static_cast<double>(i) / n);
  return s;
}

std::vector<std::int16_t> render(Mixer& m, double seconds) {
  std::vector<std::int16_t> out(2 * static_cast<std::size_t>(seconds * audioSampleRate));
  m.render(out.data(), static_cast<int>(out.size() / 2));
  return out;
}

int peakOf(const std::vector<std::int16_t>& s) {
  int p = 0;
  for (auto v : s) p = std::max(p, std::abs(static_cast<int>(v)));
  return p;
}

// The largest step between neighbouring frames of one channel: a click is a large step.
int largestStep(const std::vector<std::int16_t>& s) {
  int step = 0;
  for (std::size_t i = 2; i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 2]));
  return step;
}

const int ceilingCode = static_cast<int>(Mixer::ceiling * 32767.0f) + 1;

}  // namespace

TEST(Mixer, SilentWithNothingPlaying) {
  Mixer m;
  EXPECT_EQ(peakOf(render(m, 0.1)), 0);
  EXPECT_EQ(m.play(nullptr), 0u);
  EXPECT_EQ(m.play(std::make_shared<Sound>()), 0u);
}

// A clip that jumps straight to 0.6 and stops dead would click at both ends and where it is
// stopped; the fades make every step small.
TEST(Mixer, VoicesStartStopAndEndWithoutClicks) {
  Mixer m;
  m.play(constant(0.6f, 0.05));
  auto whole = render(m, 0.1);
  EXPECT_GT(peakOf(whole), 0.55 * 32767);
  EXPECT_LT(largestStep(whole), 300);
  EXPECT_EQ(m.voiceCount(), 0);

  VoiceId v = m.play(constant(0.6f, 1.0));
  render(m, 0.02);
  m.stop(v);
  auto stopped = render(m, 0.02);
  EXPECT_LT(largestStep(stopped), 300);
  EXPECT_FALSE(m.playing(v));
  EXPECT_EQ(stopped.back(), 0);
}

TEST(Mixer, PitchPanAndGainShapeTheVoice) {
  Mixer m;
  m.play(constant(0.5f, 0.1), {.pitch = 2});  // twice as fast: done in half the time
  render(m, 0.055);
  EXPECT_EQ(m.voiceCount(), 0);
  m.play(constant(0.5f, 0.1), {.gain = 0.5f, .pan = -1});
  auto out = render(m, 0.05);
  EXPECT_NEAR(out[2 * 1000], 0.25 * 32767, 2);  // left
  EXPECT_EQ(out[2 * 1000 + 1], 0);              // right
}

TEST(Mixer, ManyLoudVoicesAreLimitedUnderTheCeiling) {
  Mixer m;
  m.setLimits({.voices = 16, .voicesPerSound = 16});
  auto clip = sineLoop(0.9f, 20, 0.2);
  for (int i = 0; i < 16; ++i) m.play(clip);
  auto out = render(m, 0.3);
  EXPECT_LE(peakOf(out), ceilingCode);
  EXPECT_GT(peakOf(out), 0.8 * 32767);
}

// Twenty followers collecting in one frame: only a few voices play, and they are the loudest.
TEST(Mixer, VoiceLimitsKeepTheLoudest) {
  Mixer m;
  m.setLimits({.voices = 5, .voicesPerSound = 3});
  auto clip = constant(0.1f, 0.5);
  std::vector<VoiceId> ids;
  for (int i = 1; i <= 20; ++i) ids.push_back(m.play(clip, {.gain = 0.05f * i}));
  render(m, 0.01);
  EXPECT_EQ(m.voiceCount(), 3);
  for (int i = 17; i < 20; ++i) EXPECT_TRUE(m.playing(ids[static_cast<std::size_t>(i)])) << i;
  // A quieter newcomer does not take a louder voice's place.
  EXPECT_EQ(m.play(clip, {.gain = 0.1f}), 0u);
  // Other clips count against the overall limit only.
  auto other = constant(0.1f, 0.5);
  for (int i = 0; i < 3; ++i) m.play(other, {.gain = 0.2f + 0.1f * i});
  render(m, 0.01);
  EXPECT_EQ(m.voiceCount(), 5);
}

TEST(Mixer, MusicLoopsWithoutAGapAndCrossFades) {
  Mixer m;
  auto loop = sineLoop(0.5f, 30, 0.1);  // 300 Hz, ten loops a second
  m.playMusic(loop, 0.01f);
  render(m, 0.05);
  auto out = render(m, 0.5);  // five joins
  // A sine of this pitch moves at most 2*pi*300/48000*0.5 of full scale per frame.
  EXPECT_LT(largestStep(out), static_cast<int>(0.5 * 32767 * 2 * 3.1416 * 300 / 48000) + 3);
  EXPECT_GT(peakOf(out), 0.49 * 32767);
  // Periodic: a loop's length later the same samples come again.
  for (std::size_t i = 0; i < 2000; ++i) ASSERT_EQ(out[i], out[i + 2 * 4800]) << i;

  // The same loop again keeps its place; another cross-fades without a step.
  m.playMusic(loop, 0.01f);
  auto other = sineLoop(0.5f, 40, 0.1);
  m.playMusic(other, 0.05f);
  EXPECT_EQ(m.music(), other.get());
  auto faded = render(m, 0.2);
  EXPECT_LT(largestStep(faded), 1500);
  m.stopMusic(0.02f);
  render(m, 0.05);
  EXPECT_EQ(peakOf(render(m, 0.05)), 0);
}

TEST(Mixer, LoudEffectsDuckTheMusic) {
  Mixer m;
  m.playMusic(constant(0.2f, 0.1), 0.001f);
  auto before = render(m, 0.05);
  EXPECT_NEAR(before.back(), 0.2 * 32767, 2);
  m.play(constant(0.5f, 0.2));
  render(m, 0.1);
  EXPECT_NEAR(m.musicDuck(), 0.45f, 0.02f);
  render(m, 0.2);  // the effect ended
  render(m, 4.0);
  float back = m.musicDuck();
  EXPECT_NEAR(back, 1.0f, 1e-3f);
  // A quiet effect leaves the music alone.
  m.play(constant(0.05f, 0.2));
  render(m, 0.1);
  EXPECT_GE(m.musicDuck(), back);
}

TEST(Mixer, BusVolumesAndPause) {
  Mixer m;
  auto clip = constant(0.3f, 0.2);
  m.playMusic(constant(0.1f, 0.1), 0.001f);
  m.setVolume(Bus::Effects, 0);
  render(m, 0.02);
  m.play(clip);
  auto musicOnly = render(m, 0.1);
  EXPECT_NEAR(musicOnly.back(), 0.1 * 32767, 2);

  m.stopAll();
  m.setVolume(Bus::Effects, 1);
  m.setVolume(Bus::Music, 0);
  VoiceId v = m.play(clip);
  render(m, 0.05);
  m.setPaused(Bus::Effects, true);
  auto paused = render(m, 1.0);
  EXPECT_LT(largestStep(paused), 300);
  EXPECT_EQ(paused.back(), 0);
  EXPECT_TRUE(m.playing(v));  // held, not lost
  m.setPaused(Bus::Effects, false);
  auto resumed = render(m, 0.1);
  EXPECT_NEAR(resumed[2 * 2000], 0.3 * 32767, 2);
  render(m, 0.1);
  EXPECT_FALSE(m.playing(v));  // the rest of the clip played, then it ended
}

// A pause panel holds what played when it opened, and its own clicks still sound.
TEST(Mixer, HeldVoicesWaitWhileNewOnesPlay) {
  Mixer m;
  VoiceId held = m.play(constant(0.3f, 0.2));
  render(m, 0.05);
  m.holdVoices(true);
  auto silent = render(m, 0.5);
  EXPECT_LT(largestStep(silent), 300);
  EXPECT_EQ(silent.back(), 0);
  VoiceId click = m.play(constant(0.2f, 0.05));
  auto clicked = render(m, 0.1);
  EXPECT_NEAR(clicked[2 * 1000], 0.2 * 32767, 2);
  EXPECT_FALSE(m.playing(click));
  EXPECT_TRUE(m.playing(held));
  m.holdVoices(false);
  auto resumed = render(m, 0.1);
  EXPECT_NEAR(resumed[2 * 1000], 0.3 * 32767, 2);
  render(m, 0.1);
  EXPECT_FALSE(m.playing(held));
}
