#pragma once
// The names the game's sounds are played by. The behaviours play them where their events
// happen (Audio::play(soundCue::pop)); game/sounds makes a sound for each at start-up. A name
// without a sound plays nothing, so behaviours run the same in tests that make no sounds.
namespace soundCue {

inline constexpr const char* munch = "munch";          // the user's animal claims grass (throttled)
inline constexpr const char* pop = "pop";              // a follower joins the user's crowd
inline constexpr const char* slam = "slam";            // a body slam between crowds
inline constexpr const char* knockOut = "knockOut";    // a leader or follower is knocked out
inline constexpr const char* diamond = "diamond";      // a diamond picked up
inline constexpr const char* coin = "coin";            // a coin lands on the counter
inline constexpr const char* clockTick = "clockTick";  // each of the last five seconds
inline constexpr const char* win = "win";              // the won panel opens
inline constexpr const char* lose = "lose";            // the lost panel opens
inline constexpr const char* click = "click";          // any button
inline constexpr const char* purchase = "purchase";    // a level bought with coins
inline constexpr const char* unlocked = "unlocked";    // a level opened
inline constexpr const char* menuMusic = "menuMusic";
inline constexpr const char* matchMusic = "matchMusic";

inline constexpr const char* all[] = {munch, pop,  slam,  knockOut, diamond,  coin,      clockTick,
                                      win,   lose, click, purchase, unlocked, menuMusic, matchMusic};

}  // namespace soundCue
