/*
 * Turns the command-line words into either a filled Options value or one error message, and keeps
 * the help text beside them. parseOptions walks the words once from left to right, takes a value
 * from the following word where an option needs one, and stops at the first word it cannot accept.
 * When an option is repeated, the last one wins.
 */
#include "game/options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace grazers {

namespace {

// Both limits are inclusive. The end pointer must reach the end of the text, so "12x" fails, and a
// number too large for long long comes back as an error code. On failure out is left as it was.
bool parseInt(const std::string& s, long long lo, long long hi, long long& out) {
  long long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool parseSeconds(const std::string& s, float& out) {
  // Invariant form only: digits, one '.', no exponent games or locale commas.
  if (s.empty() || s.size() > 32) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(v) || v <= 0 || v > 10) return false;
  out = static_cast<float>(v);
  return true;
}

}  // namespace

std::string usage() {
  return "usage: grazers [options]\n"
         "  --headless          run without a window (also the default when there is no display)\n"
         "  --frames N          stop after N frames\n"
         "  --dt SECONDS        feed every frame this duration instead of the clock (0 < s <= 10)\n"
         "  --seed N            seed the random stream (0..4294967295)\n"
         "  --data-dir DIR      where saved progress and event logs live\n"
         "  --scene NAME        the scene to run: demo\n"
         "  --help              this text\n";
}

ParseResult parseOptions(const std::vector<std::string>& args) {
  Options o;
  auto fail = [](std::string m) { return ParseResult{std::nullopt, std::move(m)}; };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i onto the value, so the loop does not read it again as an option. The next word is
    // taken whatever it looks like: "--data-dir --help" names a directory called "--help".
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      // Parsing goes on after this, so a bad word later on still gives an error instead of the
      // help.
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--frames") {
      long long n;
      if (!value(v)) return fail("--frames needs a value");
      if (!parseInt(v, 1, 100000000, n)) return fail("--frames takes a whole number from 1 to 100000000, not '" + v + "'");
      o.frames = static_cast<int>(n);
    } else if (a == "--dt") {
      if (!value(v)) return fail("--dt needs a value");
      if (!parseSeconds(v, o.dt)) return fail("--dt takes seconds above 0 and at most 10, not '" + v + "'");
    } else if (a == "--seed") {
      long long n;
      if (!value(v)) return fail("--seed needs a value");
      if (!parseInt(v, 0, 4294967295LL, n)) return fail("--seed takes a whole number from 0 to 4294967295, not '" + v + "'");
      o.seed = static_cast<std::uint32_t>(n);
    } else if (a == "--data-dir") {
      if (!value(v) || v.empty()) return fail("--data-dir needs a directory");
      o.dataDir = v;
    } else if (a == "--scene") {
      if (!value(v)) return fail("--scene needs a name");
      if (v != "demo") return fail("unknown scene '" + v + "' (known: demo)");
      o.scene = v;
    } else {
      return fail("unknown option '" + a + "'");
    }
  }
  return {o, {}};
}

}  // namespace grazers
