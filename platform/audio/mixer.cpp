/*
 * Turns playing voices and looping music into blocks of 16-bit stereo. Control calls leave
 * targets, steps and flags behind, and render() does the moving, so fades and pauses advance with
 * the frames asked for. For each block, busGains() works out a bus's gain per frame and how many
 * frames it stays live, mixVoices() and mixMusic() add that many frames to a scratch buffer per
 * bus, and render() applies the gains, lets the effects duck the music and limits the sum. Ducking
 * and limiter state carries over between blocks.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr float rate = static_cast<float>(audioSampleRate);

// At least one frame, so a fade of zero seconds finishes in a single step and the divisions by
// this result stay finite.
float framesOf(float seconds) { return std::max(1.0f, seconds * rate); }

// One-pole smoothing coefficient for a time constant in seconds.
float coefficient(float seconds) { return std::exp(-1.0f / framesOf(seconds)); }

}  // namespace

// The last step lands on the target exactly, which busGains() needs: it compares the pause ramp
// with 0.
float Mixer::Ramp::next() {
  if (value == target) return value;
  if (std::fabs(target - value) <= step)
    value = target;
  else
    value += value < target ? step : -step;
  return value;
}

// The step covers a full 0 to 1 in `seconds`, so a smaller change takes less time: for 0.01 s the
// step is 1/480, and going from 1 to 0.5 takes about 240 frames.
void Mixer::Ramp::to(float t, float seconds) {
  target = t;
  step = 1.0f / framesOf(seconds);
}

Mixer::Mixer() {
  setDucking(ducking_);
  limiterRelease_ = coefficient(0.15f);
  for (BusState& b : buses_) {
    b.volume.step = b.pause.step = 1.0f / framesOf(0.01f);
  }
}

void Mixer::setDucking(Ducking d) {
  ducking_ = d;
  // The share of the remaining gap kept per frame: with an attack of 0.02 s, 960 frames leave
  // about 37% of it.
  duckAttack_ = std::exp(-1.0 / framesOf(d.attack));
  duckRelease_ = std::exp(-1.0 / framesOf(d.release));
  // The detector holds a peak for about as long as a short effect lasts.
  detectorRelease_ = coefficient(0.08f);
}

bool Mixer::makeRoom(const SoundRef& sound, float gain) {
  // Within one limit, the quietest voice that is not already on its way out.
  auto make = [&](bool sameSound, int limit) {
    int count = 0;
    Voice* quietest = nullptr;
    for (Voice& v : voices_) {
      if (v.stopping || (sameSound && v.sound != sound)) continue;
      ++count;
      if (!quietest || v.gain < quietest->gain) quietest = &v;
    }
    if (count < limit) return true;
    if (!quietest || quietest->gain >= gain) return false;
    quietest->stopping = true;
    quietest->envelopeStep = -1.0f / framesOf(0.003f);
    return true;
  };
  return make(true, std::max(1, limits_.voicesPerSound)) && make(false, std::max(1, limits_.voices));
}

VoiceId Mixer::play(const SoundRef& sound, const PlayOptions& o) {
  // Written as !(x > 0) so that NaN is turned away along with zero and negative values.
  if (!sound || sound->samples.empty() || !(o.gain > 0) || !(o.pitch > 0)) return 0;
  if (!makeRoom(sound, o.gain)) return 0;
  Voice v;
  v.sound = sound;
  v.id = nextId_++;
  // 0 means no voice, so the counter steps over it when it wraps.
  if (nextId_ == 0) nextId_ = 1;
  v.rate = std::clamp(o.pitch, 0.05f, 8.0f);
  v.gain = o.gain;
  float pan = std::clamp(o.pan, -1.0f, 1.0f);
  // Panning lowers the far side only: -0.3 gives left 1 and right 0.7 of the gain, and the centre
  // plays both at full.
  v.left = o.gain * std::min(1.0f, 1 - pan);
  v.right = o.gain * std::min(1.0f, 1 + pan);
  if (o.fadeIn > 0) {
    v.envelope = 0;
    v.envelopeStep = 1.0f / framesOf(o.fadeIn);
  } else {
    v.envelope = 1;
  }
  // Counted in source frames, as position is: 0.004 s at pitch 2 is 192 output frames but 384
  // source frames.
  v.tailFrames = framesOf(o.fadeOut) * v.rate;
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

// A voice already on its way out keeps its first fade; another falls from its present envelope, so
// a half-open one is gone in half the time.
void Mixer::stop(VoiceId id, float fadeSeconds) {
  for (Voice& v : voices_)
    if (v.id == id && !v.stopping) {
      v.stopping = true;
      v.envelopeStep = -1.0f / framesOf(fadeSeconds);
    }
}

void Mixer::stopAll(float fadeSeconds) {
  for (Voice& v : voices_) stop(v.id, fadeSeconds);
}

bool Mixer::playing(VoiceId id) const {
  return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == id; });
}

int Mixer::voiceCount() const { return static_cast<int>(voices_.size()); }

void Mixer::playMusic(const SoundRef& loop, float fadeSeconds) {
  if (!loop || loop->samples.empty()) return stopMusic(fadeSeconds);
  MusicSlot& now = music_[0];
  if (now.loop == loop && !now.fadingOut) return;
  float step = 1.0f / framesOf(fadeSeconds);
  if (music_[1].loop == loop) {
    // Back to the loop that was fading out: it comes back from where it is.
    std::swap(music_[0], music_[1]);
  } else {
    music_[1] = std::move(music_[0]);
    music_[0] = MusicSlot{.loop = loop};
  }
  music_[0].fadingOut = false;
  music_[0].step = step;
  if (music_[1].loop) {
    music_[1].fadingOut = true;
    music_[1].step = step;
  }
}

void Mixer::stopMusic(float fadeSeconds) {
  for (MusicSlot& m : music_)
    if (m.loop) {
      m.fadingOut = true;
      m.step = 1.0f / framesOf(fadeSeconds);
    }
}

const Sound* Mixer::music() const {
  return music_[0].loop && !music_[0].fadingOut ? music_[0].loop.get() : nullptr;
}

void Mixer::setVolume(Bus b, float volume) { bus(b).volume.to(std::clamp(volume, 0.0f, 1.0f), 0.01f); }

float Mixer::volume(Bus b) const { return bus(b).volume.target; }

void Mixer::setPaused(Bus b, bool paused) {
  BusState& s = bus(b);
  // The flag changes at once while the gain ramps; busGains() holds the bus still only when the
  // flag is set and the ramp has reached 0.
  s.paused = paused;
  s.pause.to(paused ? 0.0f : 1.0f, 0.005f);
}

bool Mixer::paused(Bus b) const { return bus(b).paused; }

void Mixer::holdVoices(bool hold) {
  holding_ = hold;
  for (Voice& v : voices_) v.held = hold;
}

// A bus's gains for each frame of the block: its volume times its pause fade. The frames a
// paused bus has faded out are the ones where its voices hold still.
int Mixer::busGains(BusState& b, std::vector<float>& gains, int frames) {
  int live = frames;
  for (int i = 0; i < frames; ++i) {
    float pause = b.pause.next();
    // Mixing stops at the first silent frame, so positions freeze there and nothing of a clip is
    // skipped by a pause.
    if (b.paused && pause == 0 && live == frames) live = i;
    gains[static_cast<std::size_t>(i)] = b.volume.next() * pause;
  }
  return live;
}

void Mixer::mixVoices(int frames) {
  const float holdStep = 1.0f / framesOf(0.005f);
  for (Voice& v : voices_) {
    const std::vector<float>& src = v.sound->samples;
    const double length = static_cast<double>(src.size());
    for (int i = 0; i < frames; ++i) {
      if (v.position >= length) break;
      // A held voice fades out, then stays where it is until it is let go.
      if (v.held) {
        v.hold = std::max(0.0f, v.hold - holdStep);
        if (v.hold == 0) break;
      } else if (v.hold < 1) {
        v.hold = std::min(1.0f, v.hold + holdStep);
      }
      auto index = static_cast<std::size_t>(v.position);
      float frac = static_cast<float>(v.position - static_cast<double>(index));
      float a = src[index];
      float b = index + 1 < src.size() ? src[index + 1] : 0.0f;
      float s = a + (b - a) * frac;
      v.envelope = std::clamp(v.envelope + v.envelopeStep, 0.0f, 1.0f);
      float tail = std::min(1.0f, static_cast<float>(length - v.position) / v.tailFrames);
      s *= v.envelope * tail * v.hold;
      effectsMix_[2 * i] += s * v.left;
      effectsMix_[2 * i + 1] += s * v.right;
      v.position += v.rate;
      if (v.stopping && v.envelope <= 0) {
        // Moving to the end lets the erase below drop the voice; a held voice keeps its position
        // and so stays listed.
        v.position = length;
        break;
      }
    }
  }
  std::erase_if(voices_,
                [](const Voice& v) { return v.position >= static_cast<double>(v.sound->samples.size()); });
}

void Mixer::mixMusic(int frames) {
  for (MusicSlot& m : music_) {
    if (!m.loop) continue;
    const std::vector<float>& src = m.loop->samples;
    for (int i = 0; i < frames; ++i) {
      m.gain = std::clamp(m.gain + (m.fadingOut ? -m.step : m.step), 0.0f, 1.0f);
      float s = src[m.position] * m.gain;
      musicMix_[2 * i] += s;
      musicMix_[2 * i + 1] += s;
      // The loop is made to join itself, so wrapping the index is the whole of looping.
      if (++m.position == src.size()) m.position = 0;
    }
    if (m.fadingOut && m.gain <= 0) m = MusicSlot{};
  }
}

void Mixer::render(std::int16_t* out, int frames) {
  if (frames <= 0) return;
  if (effectsMix_.size() < 2 * static_cast<std::size_t>(frames)) {
    effectsMix_.resize(2 * static_cast<std::size_t>(frames));
    musicMix_.resize(2 * static_cast<std::size_t>(frames));
  }
  // Frames a paused bus held still are silent: they were never mixed.
  std::fill(effectsMix_.begin(), effectsMix_.begin() + 2 * frames, 0.0f);
  std::fill(musicMix_.begin(), musicMix_.begin() + 2 * frames, 0.0f);
  auto n = static_cast<std::size_t>(frames);
  if (effectsGain_.size() < n) {
    effectsGain_.resize(n);
    musicGain_.resize(n);
  }
  mixVoices(busGains(bus(Bus::Effects), effectsGain_, frames));
  mixMusic(busGains(bus(Bus::Music), musicGain_, frames));
  for (int i = 0; i < frames; ++i) {
    float fxGain = effectsGain_[static_cast<std::size_t>(i)];
    float muGain = musicGain_[static_cast<std::size_t>(i)];
    float el = effectsMix_[2 * i] * fxGain, er = effectsMix_[2 * i + 1] * fxGain;
    // Ducking follows the effects' peak: fast down, slow back up.
    float level = std::max(std::fabs(el), std::fabs(er));
    detector_ = level > detector_ ? level : detector_ * detectorRelease_;
    double duckTarget = detector_ > ducking_.threshold ? ducking_.depth : 1.0;
    double c = duckTarget < duck_ ? duckAttack_ : duckRelease_;
    // An effect peak of 0.5 over the 0.2 threshold sets the target to 0.45, and duck_ goes from 1
    // to about 0.9994 in the first frame.
    duck_ = duckTarget + (duck_ - duckTarget) * c;
    if (std::fabs(duck_ - duckTarget) < 1e-5) duck_ = duckTarget;
    float musicGain = muGain * static_cast<float>(duck_);
    float l = el + musicMix_[2 * i] * musicGain;
    float r = er + musicMix_[2 * i + 1] * musicGain;
    // Limiter: at once down to the ceiling, slowly back, so the sum never clips.
    float peak = std::max(std::fabs(l), std::fabs(r)) * limiterGain_;
    // A sum of 1.2 at gain 1 brings the gain to about 0.743 before it is applied below, so that
    // same frame already leaves at the ceiling.
    if (peak > ceiling)
      limiterGain_ *= ceiling / peak;
    else
      limiterGain_ = 1.0f + (limiterGain_ - 1.0f) * limiterRelease_;
    l *= limiterGain_;
    r *= limiterGain_;
    // The release step can lift a peak that was just under the ceiling slightly past it; the clamp
    // catches that.
    out[2 * i] = static_cast<std::int16_t>(std::lrintf(std::clamp(l, -ceiling, ceiling) * 32767.0f));
    out[2 * i + 1] = static_cast<std::int16_t>(std::lrintf(std::clamp(r, -ceiling, ceiling) * 32767.0f));
  }
  framesRendered_ += static_cast<std::uint64_t>(frames);
}

}  // namespace platform
