/*
 * Turns the program's arguments into an Options value, or into a message saying what was wrong.
 * parseOptions walks the arguments once, left to right, and stops at the first bad one; the small
 * parsers before it accept a text only when all of it fits the expected form and bounds. Checks
 * between options wait until the walk is over, so their order on the command line does not matter.
 * User text passes through printable before it goes into a message.
 */
#include "game/app/options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "game/app/sceneTable.h"
#include "platform/core/files.h"
#include "platform/core/format.h"
#include "platform/core/time.h"

namespace grazers {

namespace {

// from_chars takes no leading space or plus sign and stops at the first character that does not
// fit, so p must reach the end: "12x" and an empty text are refused. A number too large for long
// long sets ec. Both bounds are included, and out is written only on success.
bool parseInt(const std::string& s, long long lo, long long hi, long long& out) {
  long long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool parseSeconds(const std::string& s, double lo, bool loIncluded, double hi, float& out) {
  // Plain decimal only: strtod would also take hex floats, "inf" and locale-dependent forms.
  if (s.empty() || s.size() > 32 || s.find_first_not_of("0123456789.") != std::string::npos) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // strtod stops where the number ends: "1.2.3" leaves end at the second point and "." leaves it
  // at the start, so both are refused. The bounds are compared before the rounding to float, so a
  // --dt of exactly 0.001 meets kMinimumDt.
  if (end != s.c_str() + s.size() || !std::isfinite(v) || v > hi || v < lo || (!loIncluded && v == lo))
    return false;
  out = static_cast<float>(v);
  return true;
}

// Three decimals, as the usage shows seconds.
std::string shown(float seconds) {
  // Taking off half a thousandth makes %.3f cut instead of round up: 0.3337 becomes 0.3332 and
  // shows as 0.333. Plain rounding would show 0.334, a value above the limit that parseSeconds
  // would refuse.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(seconds) - 0.0005);
  return buf;
}

// Splits at the first x, so a second one lands in the height and fails there: "540x960x2" gives
// "540" and "960x2". w and h are written only once both sides are good.
bool parseSize(const std::string& s, int& w, int& h) {
  auto x = s.find('x');
  if (x == std::string::npos) return false;
  long long a, b;
  if (!parseInt(s.substr(0, x), 64, 16384, a) || !parseInt(s.substr(x + 1), 64, 16384, b)) return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}

}  // namespace

// The limits and defaults in this text are typed out, not taken from the code: 0.001 is also in
// kMinimumDt, 540x960 in Options and 1000000 in the --matches check. Change them together.
std::string usage() {
  return "usage: grazers [options]\n"
         "  --headless          run without a window (also the default when there is no display)\n"
         "  --frames N          stop after N frames\n"
         "  --dt SECONDS        feed every frame this duration instead of the clock (0.001 <= s <=\n"
         "                      0.333, the longest step a frame takes)\n"
         "  --seed N            seed the random stream (0..4294967295)\n"
         "  --data-dir DIR      where saved progress and event logs live\n"
         "  --scene NAME        the scene to run: game (the default: the start menu and the match),\n"
         "                      demo, field (the grass-cutting sandbox), animals, environment (one\n"
         "                      environment's field and props), prototype (crowd painting) or ui\n"
         "                      (the UI sandbox)\n"
         "  --environment N     with --scene environment: which one, 0 to 3 (default 0)\n"
         "  --level FILE        the field sandbox's level text (default assets/Levels/sandbox.txt)\n"
         "  --assets DIR        read the game's data from DIR (default: assets beside the program)\n"
         "  --input FILE        play scripted input (timed presses, moves, keys, axis values)\n"
         "  --screenshot FILE   write a PNG of the screen, then end (needs a display)\n"
         "  --screenshot-at S   when to take it, in seconds of running time (default 0; a pause does\n"
         "                      not hold it)\n"
         "  --size WxH          window size in screen points (default: as the window was left,\n"
         "                      else 540x960)\n"
         "  --fullscreen        fill the display (F11 or Alt+Enter toggles it at any time)\n"
         "  --autoplay          let the autopilot play (menu, matches, end panels)\n"
         "  --matches N         end after N matches (1..1000000), printing one line per match\n"
         "  --replay FILE       play a kept replay back (windowed or with --headless) and print\n"
         "                      its match line\n"
         "  --audio-out FILE    write the sound to a WAV file (48 kHz stereo 16-bit) in game time,\n"
         "                      each frame's duration worth, instead of playing it\n"
         "  --help              this text\n";
}

ParseResult parseOptions(const std::vector<std::string>& args) {
  Options o;
  // Environment 0 is both the default and a valid choice, so o.environment alone cannot tell
  // whether the option was given.
  bool environmentGiven = false;
  auto fail = [](std::string m) { return ParseResult{std::nullopt, std::move(m)}; };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i past the value so that the loop does not read it as an option. The next argument is
    // taken whatever it looks like, leading dashes included; only the end of the list makes this
    // fail.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--frames") {
      long long n;
      if (!value(v)) return fail("--frames needs a value");
      if (!parseInt(v, 1, 100000000, n))
        return fail("--frames takes a whole number from 1 to 100000000, not '" + platform::printable(v) +
                    "'");
      o.frames = static_cast<int>(n);
    } else if (a == "--dt") {
      if (!value(v)) return fail("--dt needs a value");
      // Longer frames are cut to the frame clock's longest step, so they are not offered; far
      // shorter ones vanish in the single-precision clock.
      if (!parseSeconds(v, kMinimumDt, true, platform::Time::maximumDeltaTime(), o.dt))
        return fail("--dt takes seconds from " + platform::Format::fixed(kMinimumDt, 3) +
                    " (shorter frames stop the game clock) to at most " +
                    shown(platform::Time::maximumDeltaTime()) + " (the longest step a frame takes), not '" +
                    platform::printable(v) + "'");
    } else if (a == "--seed") {
      long long n;
      if (!value(v)) return fail("--seed needs a value");
      // Parsed as long long because seeds from 2147483648 up do not fit a 32-bit int; the bounds
      // make the cast exact. The optional keeps --seed 0 apart from no seed.
      if (!parseInt(v, 0, 4294967295LL, n))
        return fail("--seed takes a whole number from 0 to 4294967295, not '" + platform::printable(v) + "'");
      o.seed = static_cast<std::uint32_t>(n);
    } else if (a == "--data-dir") {
      if (!value(v) || v.empty()) return fail("--data-dir needs a directory");
      o.dataDir = v;
    } else if (a == "--scene") {
      if (!value(v)) return fail("--scene needs a name");
      if (!findScene(v))
        return fail("unknown scene '" + platform::printable(v) + "' (known: " + sceneNames() + ")");
      o.scene = v;
    } else if (a == "--level") {
      // An empty name is refused because the checks after the loop read an empty levelFile as
      // --level not given; --input and --replay follow the same rule.
      if (!value(v) || v.empty()) return fail("--level needs a file");
      o.levelFile = v;
    } else if (a == "--environment") {
      long long n;
      if (!value(v)) return fail("--environment needs a value");
      if (!parseInt(v, 0, 3, n))
        return fail("--environment takes 0, 1, 2 or 3, not '" + platform::printable(v) + "'");
      o.environment = static_cast<int>(n);
      environmentGiven = true;
    } else if (a == "--assets") {
      if (!value(v) || v.empty()) return fail("--assets needs a directory");
      o.assetsDir = v;
    } else if (a == "--input") {
      if (!value(v) || v.empty()) return fail("--input needs a file");
      o.inputScript = v;
    } else if (a == "--screenshot") {
      if (!value(v) || v.empty()) return fail("--screenshot needs a file");
      o.screenshot = v;
    } else if (a == "--screenshot-at") {
      if (!value(v)) return fail("--screenshot-at needs a value");
      if (!parseSeconds(v, 0, true, 3600, o.screenshotAt))
        return fail("--screenshot-at takes seconds from 0 to 3600, not '" + platform::printable(v) + "'");
    } else if (a == "--size") {
      if (!value(v)) return fail("--size needs a value");
      if (!parseSize(v, o.width, o.height))
        return fail("--size takes WIDTHxHEIGHT, each 64 to 16384, not '" + platform::printable(v) + "'");
      o.sizeGiven = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--matches") {
      long long n;
      if (!value(v)) return fail("--matches needs a value");
      if (!parseInt(v, 1, 1000000, n))
        return fail("--matches takes a whole number from 1 to 1000000, not '" + platform::printable(v) + "'");
      o.matches = static_cast<int>(n);
    } else if (a == "--replay") {
      if (!value(v) || v.empty()) return fail("--replay needs a file");
      o.replay = v;
    } else if (a == "--audio-out") {
      if (!value(v) || v.empty()) return fail("--audio-out needs a file");
      o.audioOut = v;
    } else {
      return fail("unknown option '" + platform::printable(a) + "'");
    }
  }
  // Done after the loop because --scene may follow the option that depends on it, as in --level
  // a.txt --scene field.
  if (!o.levelFile.empty() && o.scene != "field") return fail("--level goes with --scene field");
  if (environmentGiven && o.scene != "environment")
    return fail("--environment goes with --scene environment");
  if ((o.autoplay || o.matches > 0) && o.scene != "game")
    return fail("--autoplay and --matches go with the game scene");
  if (!o.replay.empty()) {
    // A replay brings its own seed, frame times, input and screen.
    const char* clash = o.autoplay               ? "--autoplay"
                        : o.matches > 0          ? "--matches"
                        : !o.inputScript.empty() ? "--input"
                        : o.seed                 ? "--seed"
                        : o.dt > 0               ? "--dt"
                        : o.sizeGiven            ? "--size"
                        : o.fullscreen           ? "--fullscreen"
                        : o.scene != "game"      ? "--scene"
                                                 : nullptr;
    // Only the first conflict in the order above is named. o.seed tests presence, so --seed 0
    // conflicts too, while --scene game passes because it equals the default. --screenshot and
    // --audio-out are not in the list and may go with --replay.
    if (clash) return fail(std::string("--replay plays the recorded run; it does not go with ") + clash);
  }
  // --help arrives here too, with help set, but only if the other arguments are good: a bad option
  // after it still gives an error.
  return {o, {}};
}

}  // namespace grazers
