#pragma once
// Whole matches of the shipped game played by the autopilot, their sound captured as the program
// captures it with --audio-out, with the start of every voice; and measures of stretches of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/app/autopilot.h"
#include "game/app/matchRunner.h"
#include "game/scenes/settingsPanel.h"
#include "game/sounds/sounds.h"
#include "match/soundCues.h"
#include "platform/audio/audio.h"
#include "support/shippedMatch.h"
#include "support/tempDir.h"

namespace listen {

using namespace platform;

struct Heard {
  WavData wav;
  std::vector<Audio::Start> starts;
  std::vector<grazers::MatchRunner::Match> matches;

  std::uint64_t origin = 0;  // the mixer's frame count when the capture began
  double seconds(std::uint64_t frame) const { return static_cast<double>(frame - origin) / audioSampleRate; }
  // The loudest sample and the RMS, both in full scale, over [from, to) seconds.
  float peak(double from, double to) const {
    float p = 0;
    forEach(from, to, [&](float v) { p = std::max(p, std::fabs(v)); });
    return p;
  }
  float rms(double from, double to) const {
    double sum = 0;
    std::size_t n = 0;
    forEach(from, to, [&](float v) {
      sum += static_cast<double>(v) * v;
      ++n;
    });
    return n ? static_cast<float>(std::sqrt(sum / static_cast<double>(n))) : 0.0f;
  }
  std::vector<double> startsOf(const std::string& name) const {
    std::vector<double> at;
    for (const auto& s : starts)
      if (s.name == name) at.push_back(seconds(s.frame));
    return at;
  }
  double length() const { return static_cast<double>(wav.frames()) / audioSampleRate; }

 private:
  void forEach(double from, double to, const std::function<void(float)>& f) const {
    auto a = static_cast<std::size_t>(std::max(0.0, from) * audioSampleRate) * 2;
    auto b = std::min(wav.samples.size(), static_cast<std::size_t>(std::max(0.0, to) * audioSampleRate) * 2);
    for (std::size_t i = a; i < b; ++i) f(static_cast<float>(wav.samples[i]) / 32768.0f);
  }
};

// `setUp` runs once the scene is built, before the first frame (the settings' switches);
// `eachFrame` after every frame.
// The settings' switches as the player leaves them: stored, and acted on at once (each fresh
// scene of the run reads them again).
inline void switches(test::ShippedMatch& m, bool effects, bool music) {
  m.store.setInt(grazers::GameSettings::keys[grazers::GameSettings::SoundEffects], effects);
  m.store.setInt(grazers::GameSettings::keys[grazers::GameSettings::Music], music);
  grazers::GameSettings::stored().apply();
}

inline Heard play(int matches, const std::function<void(test::ShippedMatch&)>& setUp = {},
                  const std::function<void(test::ShippedMatch&)>& eachFrame = {}) {
  auto dir = test::makeTempDir("listen");
  std::string path = (dir / "heard.wav").string(), error;
  Heard h;
  {
    test::ShippedMatch m;
    // As the program starts its sound; what a test does each frame comes before the mix.
    auto hook = m.loop->endOfFrame.subscribe([&] {
      if (eachFrame) eachFrame(m);
    });
    EXPECT_TRUE(grazers::startGameSound(*m.loop, path, false, error)) << error;
    Audio::clearStarts();
    h.origin = Audio::mixer().framesRendered();
    if (setUp) setUp(m);
    grazers::Autopilot bot(*m.scene);
    bot.attach(*m.loop);
    std::FILE* sink = std::fopen("/dev/null", "w");
    grazers::MatchRunner runner(*m.scene, *m.loop,
                                {.matches = matches, .watchdog = true, .bot = &bot, .out = sink});
    m.loop->run(0, m.dt);
    std::fclose(sink);
    EXPECT_EQ(runner.failure(), "");
    h.matches = runner.matches();
    h.starts = Audio::starts();
    grazers::stopGameSound();
    // What the run left in the mixer must not reach the next one.
    Audio::mixer().stopAll(0.001f);
    Audio::mixer().stopMusic(0.001f);
    Audio::mixer().setVolume(Bus::Effects, 1);
    Audio::mixer().setVolume(Bus::Music, 1);
    Audio::advance(0.05);
  }
  auto wav = readWav(path, &error);
  EXPECT_TRUE(wav) << error;
  if (wav) h.wav = std::move(*wav);
  std::filesystem::remove_all(dir);
  return h;
}

}  // namespace listen
