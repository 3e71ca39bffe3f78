#pragma once
// WAV files of 16-bit PCM: a writer that streams frames and settles the header's sizes when it
// closes, and a reader for checking what was written.
//
//   WavWriter w;
//   if (!w.open("mix.wav", 48000, 2, &error)) ...
//   w.write(samples, frames);    // interleaved
//   w.close();                   // also on destruction
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class WavWriter {
 public:
  WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter() { close(); }

  bool open(const std::string& path, int sampleRate, int channels, std::string* error);
  bool isOpen() const { return file_ != nullptr; }
  // False once a write has failed (the disk is full); the file then ends where it failed.
  bool write(const std::int16_t* interleaved, std::size_t frames);
  bool close();
  std::uint64_t framesWritten() const { return frames_; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  int channels_ = 2;
  int sampleRate_ = 0;
  std::uint64_t frames_ = 0;
  std::vector<unsigned char> buffer_;
  bool failed_ = false;
};

struct WavData {
  int sampleRate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;  // interleaved
  std::size_t frames() const { return channels ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// Reads a 16-bit PCM WAV file; empty with a message when the file is not one.
std::optional<WavData> readWav(const std::string& path, std::string* error);

}  // namespace platform
