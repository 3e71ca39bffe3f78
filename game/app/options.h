#pragma once
// Command-line options of the grazers program. Parsing never exits or prints: it returns the
// options or a message, and main decides (usage errors exit with status 2).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace grazers {

// The shortest --dt: the game clock counts seconds in single precision, and a frame shorter than
// about 2^-24 of the clock's value adds nothing to it. With 1 ms frames the clock still advances
// for 2^24 ms, over 4.6 hours of game time.
inline constexpr double kMinimumDt = 0.001;

struct Options {
  bool help = false;
  bool headless = false;  // no window even when a display is there
  int frames = 0;         // stop after this many frames; 0 runs until quit
  float dt = 0;           // fixed frame duration in seconds (kMinimumDt or more); 0 measures real time
  std::optional<std::uint32_t> seed;
  std::string dataDir;         // where saved progress and events go
  std::string scene = "game";  // a name of the scene table (sceneTable.h)
  int environment = 0;         // the environment view's level, 0 to 3
  std::string levelFile;       // the field sandbox's level text
  std::string assetsDir;       // the game's data, instead of the assets folder beside the program
  std::string inputScript;     // scripted input to play from the first frame
  std::string screenshot;      // PNG written at screenshotAt seconds, then the game ends
  float screenshotAt = 0;
  int width = 540, height = 960;  // window size in screen points
  bool sizeGiven = false;         // --size was given: the kept window size does not apply
  bool fullscreen = false;
  bool autoplay = false;  // the autopilot plays
  int matches = 0;        // end after this many matches, one line each; 0 for no end
  std::string replay;     // a replay file to play back
  std::string audioOut;   // the mix goes to this WAV file, in game time, instead of the device
};

struct ParseResult {
  std::optional<Options> options;
  std::string error;  // set when options is empty
};

ParseResult parseOptions(const std::vector<std::string>& args);
std::string usage();

}  // namespace grazers
