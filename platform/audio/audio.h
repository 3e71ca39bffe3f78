#pragma once
// platform/audio: the game's sound, mixed in code over SDL2's audio device.
//
//   Audio::add("pop", clip);  Audio::play("pop", {.pitch = 1.3f});   // audioService.h
//   Audio::mixer().setVolume(Bus::Music, 0);                          // mixer.h
//
// Files: sound.h (Sound: a mono clip at 48 kHz, its peak, RMS and loudness matching), mixer.h
// (Mixer: voices with gain, pitch, pan and fades on an effects bus, held and let go as a pause needs, a
// looping music channel with cross-fades on a music bus, ducking, voice limits, a -1 dBFS limiter),
// audioService.h (Audio: the program's mixer, its output — none, the sound card or a WAV capture in game time
// — and sounds by name), wavFile.h (WavWriter, readWav).
//
// Our own mixer rather than SDL2_mixer: SDL2_mixer mixes on the device's thread in real time
// and cannot render a given number of samples on demand, and the capture must be made of exactly
// each frame's samples in game time to repeat bit for bit; its voice limits, ducking and
// limiter would be ours to write anyway.
#include "platform/audio/audioService.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound.h"
#include "platform/audio/wavFile.h"
