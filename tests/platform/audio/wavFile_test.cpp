/*
 * Writes and reads WAV files, captures the mixer's output into one, and runs the audio service
 * without a device. The capture and device tests work on the one static Audio service, so each
 * ends with Audio::shutdown to leave nothing running for the next.
 */
#include "platform/audio/wavFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/audioService.h"
#include "platform/core/log.h"

using namespace platform;

namespace {

// The process id in the folder name keeps test runs going on at the same time out of each other's
// files.
std::filesystem::path tempFile(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("grazers-audio-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir / name;
}

std::string bytesOf(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(WavFile, WritesWhatItReadsBack) {
  auto path = tempFile("round.wav").string();
  std::string error;
  {
    WavWriter w;
    ASSERT_TRUE(w.open(path, 48000, 2, &error)) << error;
    // The second argument of write counts frames, not samples: four stereo samples are two frames.
    // The values include both ends of the 16-bit range.
    std::vector<std::int16_t> a{1, -1, 32767, -32768}, b{7, 8};
    w.write(a.data(), 2);
    w.write(b.data(), 1);
  }  // closed by the destructor, which settles the sizes
  auto wav = readWav(path, &error);
  ASSERT_TRUE(wav) << error;
  EXPECT_EQ(wav->sampleRate, 48000);
  EXPECT_EQ(wav->channels, 2);
  EXPECT_EQ(wav->samples, (std::vector<std::int16_t>{1, -1, 32767, -32768, 7, 8}));
  // A 44-byte header, then 3 frames of 2 channels at 2 bytes each, which is 12.
  EXPECT_EQ(std::filesystem::file_size(path), 44u + 12u);
}

TEST(WavFile, BadFilesSayWhy) {
  std::string error;
  WavWriter w;
  EXPECT_FALSE(w.open("/nonexistent-dir/x.wav", 48000, 2, &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos);
  auto path = tempFile("bad.wav");
  // The stream is a temporary, so the file is flushed and closed before it is read.
  std::ofstream(path) << "RIFF....WAVEjunk";
  EXPECT_FALSE(readWav(path.string(), &error));
  EXPECT_FALSE(readWav(tempFile("missing.wav").string(), &error));
}

// Frames of 1/60 s are 800 samples; frames of 0.0166667 s are not a whole number of samples,
// and the capture still holds exactly the run's time, the same bytes every run.
TEST(AudioCapture, HoldsTheRunsTimeAndRepeats) {
  auto clip = std::make_shared<Sound>();
  clip->samples.assign(4800, 0.25f);
  Audio::add("test.beep", clip, {.cooldown = 0.5f});
  auto run = [&](const std::string& name) {
    std::string error;
    auto path = tempFile(name).string();
    EXPECT_TRUE(Audio::startCapture(path, &error)) << error;
    // The start is subtracted because the mixer's count need not begin at zero.
    std::uint64_t start = Audio::mixer().framesRendered();
    int starts = 0;
    for (int f = 0; f < 120; ++f) {
      starts += Audio::play("test.beep") != 0;  // asked every frame, started twice a second
      Audio::advance(0.0166667);
    }
    // 120 * 0.0166667 * 48000 is 96000.19, while rounding each frame alone could drift.
    EXPECT_EQ(Audio::mixer().framesRendered() - start, 96000u);  // 120 * 0.0166667 s, rounded
    // The half-second cooldown lets the beep start at about 0, 0.5, 1 and 1.5 s.
    EXPECT_EQ(starts, 4);
    // Shutting down finishes the file and lets the second run begin from the same state.
    Audio::shutdown();
    return path;
  };
  auto a = run("a.wav"), b = run("b.wav");
  EXPECT_TRUE(bytesOf(a) == bytesOf(b));
  auto wav = readWav(a, nullptr);
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->frames(), 96000u);
  EXPECT_EQ(Audio::play("no.such.sound"), 0u);
  Audio::clearSounds();
}

TEST(AudioDevice, TheDummyDriverIsNoDeviceAndSaysSoOnce) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  LogCapture log;
  EXPECT_FALSE(Audio::openDevice());
  EXPECT_EQ(Audio::output(), Audio::Output::None);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].text.find("running silent"), std::string::npos);
  Audio::advance(0.1);  // silent runs still mix, so sounds end in time
  Audio::shutdown();
}
