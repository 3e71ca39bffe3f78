#pragma once
// game/sounds: the game's sounds, synthesised at start-up (so the game ships no sound files of
// unknown origin), and the switches that turn them off.
//
//   startGameSound(loop, opt.audioOut, windowed, error);   // main, before the first frame
//   stopGameSound();                                         // settles a capture's header
//
// Files: synth.h (tones, bells, filtered noise, a loop canvas that joins itself), sounds.h
// (this map and makeGameSounds). The names are match/soundCues.h's; the behaviours play them.
// Every effect is matched to one loudness, so none stands out by more than a few dB; the two
// music loops sit well under them and the mixer ducks them under loud effects.
#include <string>

namespace platform {
class Runtime;
}

namespace grazers {

// Loudness (Sound::loudness, full scale 1) of every effect, and of the music loops. A few
// effects play a little softer by their rules (the munch, the coin, the click), never more than 3 dB.
inline constexpr float effectLoudness = 0.14f;
inline constexpr float musicLoudness = 0.05f;

// Every soundCue gets its sound (the tests that listen make them this way too).
void makeGameSounds();

// Sends the mix to `audioOut` (a WAV in game time) when one is named, else to the sound card
// when there is a window (headless runs mix for nobody); makes the sounds; gives every button
// its click; advances the mix after every frame by its real duration, so a pause of game time
// does not stop the music. False, with the reason, when the capture cannot be written.
bool startGameSound(platform::Runtime& loop, const std::string& audioOut, bool windowed, std::string& error);
void stopGameSound();

}  // namespace grazers
