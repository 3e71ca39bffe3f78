/*
 * Writes and reads 16-bit PCM WAV files through byte arrays, so the byte order on disk does not
 * depend on the machine. A writer goes through open(), any number of write() calls and close():
 * the header starts out with zero frames, write() counts the frames it hands over, and close()
 * goes back to fill in the sizes. readWav() loads the whole file and walks its sections until it
 * reaches the samples.
 */
#include "platform/audio/wavFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace platform {

namespace {

void put16(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, std::uint32_t v) {
  put16(p, v & 0xffff);
  put16(p + 2, v >> 16);
}
std::uint32_t get16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t get32(const unsigned char* p) { return get16(p) | (get16(p + 2) << 16); }

constexpr std::size_t headerBytes = 44;

void header(unsigned char* h, int sampleRate, int channels, std::uint64_t frames) {
  // Capped so that 36 + dataBytes still fits in 32 bits. 100 stereo frames make 400 data bytes and
  // a RIFF size of 436.
  auto dataBytes =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(frames * channels * 2, 0xffffffffu - 36));
  std::memcpy(h, "RIFF", 4);
  put32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);
  put16(h + 20, 1);  // PCM
  put16(h + 22, static_cast<std::uint32_t>(channels));
  put32(h + 24, static_cast<std::uint32_t>(sampleRate));
  put32(h + 28, static_cast<std::uint32_t>(sampleRate * channels * 2));
  put16(h + 32, static_cast<std::uint32_t>(channels * 2));
  put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, dataBytes);
}

}  // namespace

bool WavWriter::open(const std::string& path, int sampleRate, int channels, std::string* error) {
  // Settles a file that is still open before its handle is replaced.
  close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  channels_ = channels;
  frames_ = 0;
  failed_ = false;
  unsigned char h[headerBytes];
  // close() writes the sizes over this header once they are known.
  header(h, sampleRate, channels, 0);
  if (std::fwrite(h, 1, headerBytes, file_) != headerBytes) failed_ = true;
  sampleRate_ = sampleRate;
  return !failed_;
}

bool WavWriter::write(const std::int16_t* interleaved, std::size_t frames) {
  if (!file_ || failed_) return false;
  // Little-endian on disk whatever the machine.
  buffer_.resize(frames * static_cast<std::size_t>(channels_) * 2);
  for (std::size_t i = 0; i < frames * static_cast<std::size_t>(channels_); ++i)
    put16(&buffer_[2 * i], static_cast<std::uint16_t>(interleaved[i]));
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
    failed_ = true;
    return false;
  }
  // A block counts only once it is written in full, since the header's sizes come from this
  // number.
  frames_ += frames;
  return true;
}

bool WavWriter::close() {
  if (!file_) return !failed_;
  unsigned char h[headerBytes];
  header(h, sampleRate_, channels_, frames_);
  bool ok =
      !failed_ && std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h, 1, headerBytes, file_) == headerBytes;
  // fclose() stands first so that it runs even after a failure. Buffered bytes may fail to reach
  // the disk only here, so its result counts too.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  failed_ = !ok;
  return ok;
}

std::optional<WavData> readWav(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<WavData> {
    if (error) *error = path + ": " + why;
    return std::nullopt;
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot be read");
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return fail("not a WAV file");
  WavData wav;
  bool haveFormat = false;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    std::uint32_t size = get32(&bytes[at + 4]);
    std::size_t body = at + 8;
    // Compared with the bytes left instead of added to body, so a huge size cannot wrap around;
    // the reads below rely on this check.
    if (size > bytes.size() - body) return fail("a RIFF section runs past the end of the file");
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16) {
      if (get16(&bytes[body]) != 1 || get16(&bytes[body + 14]) != 16) return fail("not 16-bit PCM");
      wav.channels = static_cast<int>(get16(&bytes[body + 2]));
      wav.sampleRate = static_cast<int>(get32(&bytes[body + 4]));
      // With zero channels the format counts as missing, and a data section after it is refused.
      haveFormat = wav.channels > 0;
    } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
      if (!haveFormat) return fail("data before the format");
      // An odd last byte is dropped.
      wav.samples.resize(size / 2);
      for (std::size_t i = 0; i < wav.samples.size(); ++i)
        wav.samples[i] = static_cast<std::int16_t>(get16(&bytes[body + 2 * i]));
      return wav;
    }
    // Sections are padded to an even length: one of 5 bytes with its body at 20 puts the next at
    // 26.
    at = body + size + (size & 1);
  }
  return fail("no data");
}

}  // namespace platform
