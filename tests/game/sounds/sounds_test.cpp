// The game's sounds as made: each effect about as loud as the others, none starting or ending
// on a step, the music loops joining themselves.
#include "game/sounds/sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "match/soundCues.h"
#include "platform/audio/audio.h"
#include "support/tempDir.h"

using namespace platform;

namespace {

bool isMusic(const char* cue) { return cue == soundCue::menuMusic || cue == soundCue::matchMusic; }

}  // namespace

// Each effect played alone through the mixer with its rules, as the game plays it, and measured
// in the capture.
TEST(GameSounds, EveryCueHasASoundOfItsOwnAndTheEffectsMatchInLoudness) {
  grazers::makeGameSounds();
  auto dir = test::makeTempDir("loudness");
  std::string path = (dir / "each.wav").string(), error;
  ASSERT_TRUE(Audio::startCapture(path, &error)) << error;
  std::vector<const char*> effects;
  for (const char* cue : soundCue::all) {
    SoundRef s = Audio::find(cue);
    ASSERT_TRUE(s) << cue;
    for (const char* other : soundCue::all)
      if (other != cue) {
        EXPECT_NE(s, Audio::find(other)) << cue << " and " << other;
      }
    if (isMusic(cue)) continue;
    effects.push_back(cue);
    Audio::play(cue);
    Audio::advance(2.0);
  }
  Audio::shutdown();
  auto wav = readWav(path, &error);
  ASSERT_TRUE(wav) << error;
  std::filesystem::remove_all(dir);
  std::vector<std::pair<const char*, float>> level;
  for (std::size_t k = 0; k < effects.size(); ++k) {
    Sound heard;
    for (std::size_t f = k * 2 * audioSampleRate; f < (k + 1) * 2 * audioSampleRate && f < wav->frames(); ++f)
      heard.samples.push_back(wav->samples[2 * f] / 32768.0f);
    // Measured over the sound itself, not the silence after it.
    while (!heard.samples.empty() && heard.samples.back() == 0) heard.samples.pop_back();
    level.emplace_back(effects[k], heard.loudness());
  }
  auto [quiet, loud] = std::minmax_element(level.begin(), level.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
  EXPECT_LT(20 * std::log10(loud->second / quiet->second), 4.0f)
      << quiet->first << " against " << loud->first;
  // The music sits well under the effects.
  for (const char* cue : {soundCue::menuMusic, soundCue::matchMusic})
    EXPECT_LT(Audio::find(cue)->rms() * 2, quiet->second) << cue;
  Audio::clearStarts();
}

TEST(GameSounds, EffectsStartAndEndOnSilenceAndTheLoopsJoinThemselves) {
  grazers::makeGameSounds();
  for (const char* cue : soundCue::all) {
    SCOPED_TRACE(cue);
    const auto& v = Audio::find(cue)->samples;
    ASSERT_GT(v.size(), 100u);
    float largestStep = 0;
    for (std::size_t i = 1; i < v.size(); ++i)
      largestStep = std::max(largestStep, std::fabs(v[i] - v[i - 1]));
    if (isMusic(cue)) {
      // Across the join the loop moves no more than it does anywhere inside.
      EXPECT_LE(std::fabs(v.front() - v.back()), largestStep);
    } else {
      EXPECT_LT(std::fabs(v.front()), 0.02f);
      EXPECT_LT(std::fabs(v.back()), 0.01f);
    }
  }
}

TEST(GameSounds, MakingThemTwiceGivesTheSameSamples) {
  grazers::makeGameSounds();
  SoundRef first = Audio::find(soundCue::slam);
  grazers::makeGameSounds();
  EXPECT_TRUE(first->samples == Audio::find(soundCue::slam)->samples);
}
