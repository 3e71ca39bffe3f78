/*
 * Turns the JSON files of the game into checked Environment and AnimalMotions records. loadContent
 * reads the list and loads each environment it names, then the motions; each file is read, parsed
 * into its record and then checked as a whole. The from_json functions judge one value at a time
 * and throw a MemberError, while the later checks compare values with each other and throw a
 * JsonError naming file and member. Order matters in checkEnvironment: readLevel fills the rows of
 * the level, which the grass and way point checks then use. loadContent turns a JsonError into
 * Content::error.
 */
#include "game/content/content.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "field/core/levelLayout.h"
#include "platform/core/files.h"
#include "platform/core/format.h"
#include "platform/services/resources.h"

namespace grazers {

// A curve's path must equal one of these texts exactly, or parseAnimalMotions refuses the file.
// The list is built on the first call and lives until the program ends, so the reference may be
// kept.
const std::vector<std::string>& animalBonePaths() {
  static const std::vector<std::string> paths = {"Rig",
                                                 "Rig/root",
                                                 "Rig/root/body",
                                                 "Rig/root/body/head",
                                                 "Rig/root/body/legFL",
                                                 "Rig/root/body/legFR",
                                                 "Rig/root/body/legBL",
                                                 "Rig/root/body/legBR",
                                                 "Rig/root/body/tail"};
  return paths;
}

using platform::JsonError;
using platform::json_detail::excerpt;
using platform::json_detail::MemberError;

void to_json(nlohmann::json& j, const FieldPoint& p) { j = nlohmann::json::array({p.x, p.z}); }

void from_json(const nlohmann::json& j, FieldPoint& p) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
    throw MemberError{"", std::string("expected a point [x, z], found ") + excerpt(j)};
  const double x = j[0].get<double>(), z = j[1].get<double>();
  // Compared as doubles, before narrowing to float, so that a huge number is refused rather than
  // overflowing. The negated <= also refuses a NaN, for which every comparison is false.
  if (!(std::fabs(x) <= kFieldPointLimit) || !(std::fabs(z) <= kFieldPointLimit))
    throw MemberError{"", "the point " + excerpt(j) + " lies beyond " +
                              platform::Format::toString(kFieldPointLimit) + " units of the origin"};
  p.x = static_cast<float>(x);
  p.z = static_cast<float>(z);
}

namespace {

// A text from a content file, in a message: a short, printable excerpt.
std::string shown(const std::string& text) { return platform::printable(text, 40); }

// The file's path travels with the text because it becomes the record's source: error messages
// name it, and readLevel compares it with the level's path.
struct ResourceText {
  std::string text;
  std::string file;
};

// The text of a resource and the file it came from; a missing one is an error naming the path.
ResourceText readResource(std::string_view resourcePath) {
  auto file = platform::Resources::find(resourcePath);
  std::string why;
  auto text = file ? platform::Resources::readFile(*file, &why) : std::nullopt;
  // Both failures end here: a resource that was not found, where why is still empty and the
  // message names the assets folder, and a file that was found but could not be read, where why
  // tells the reason.
  if (!text)
    throw JsonError(
        std::string(resourcePath), 0, 0, "",
        file ? why : "missing from the assets folder " + platform::Resources::assetsDirectory().string());
  return {std::move(*text), file->string()};
}

// Gives -1 for a character that is no hex digit; the colour reader tests for that before it does
// arithmetic with the result.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Clamps to 0..1 first, so the byte stays within 0..255 and both digit lookups stay inside the
// table. For 0.5, 127.5 rounds to 128, whose halves 8 and 0 give "80".
std::string hexByte(float v) {
  static const char* digits = "0123456789abcdef";
  int b = static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  return {digits[b >> 4], digits[b & 15]};
}

}  // namespace

void to_json(nlohmann::json& j, const HexColor& c) {
  std::string s(1, '#');
  s += hexByte(c.value.r);
  s += hexByte(c.value.g);
  s += hexByte(c.value.b);
  // An opaque colour is written in the short form, which from_json reads back with alpha 1. An
  // alpha of 0.5 adds "80" at the end.
  if (c.value.a < 1) s += hexByte(c.value.a);
  j = s;
}

void from_json(const nlohmann::json& j, HexColor& c) {
  // Anything but a string becomes an empty text, which fails the length test below and gets the
  // same message as a misshapen colour.
  std::string s = j.is_string() ? j.get<std::string>() : std::string();
  bool shaped = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                std::all_of(s.begin() + 1, s.end(), [](char ch) { return hexDigit(ch) >= 0; });
  if (!shaped) throw MemberError{"", "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found " + excerpt(j)};
  // Needs the shape check above, since it indexes two digits without testing them. "54" gives 5 *
  // 16 + 4 = 84, and 84 / 255 is about 0.33.
  auto byte = [&](int at) { return (hexDigit(s[at]) * 16 + hexDigit(s[at + 1])) / 255.0f; };
  c.value = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
}

// The kinds checkEnvironment accepts; it also lists them, in this order, in its message about an
// unknown one.
const std::vector<std::string>& decorationKinds() {
  static const std::vector<std::string> kinds = {"tree", "pine", "bush", "rock", "fence", "hay", "pond"};
  return kinds;
}

// Divides the point by the cell size to find its cell: x picks the column and z the row, so with
// cells 2 wide, x = 5 falls in column 2. It relies on the lines readLevel fills; before that every
// point is off the grass.
bool Environment::onGrass(FieldPoint p) const {
  // Negative values must go before the casts: -0.5 would truncate to cell 0, and a larger negative
  // does not fit an unsigned type at all.
  if (chunkWidth <= 0 || chunkHeight <= 0 || p.x < 0 || p.z < 0) return false;
  auto c = static_cast<std::size_t>(p.x / chunkWidth);
  auto r = static_cast<std::size_t>(p.z / chunkHeight);
  // Rows may differ in length, so the column is tested against its own row. A point exactly on the
  // field's far edge gives an index one past the end and counts as outside.
  if (r >= lines.size() || c >= lines[r].size()) return false;
  return field::templateIndexFor(lines[r][c]) >= 0;
}

namespace {

// Checks an environment's values against each other; each failure names the member.
class Checker {
 public:
  Checker(const Environment& env) : env_(env) {}

  // Throws, so the code after a failed check can rely on what was checked. Line and column are 0
  // because the checks work on the parsed record, and the member's path says where to look.
  void fail(const std::string& member, const std::string& detail) const {
    throw JsonError(env_.source, 0, 0, member, detail);
  }

  // lo < v <= hi, or lo <= v <= hi when `fromLo`.
  void inRange(const std::string& member, float v, float lo, float hi, bool fromLo = false) const {
    // The finite test turns away NaN and infinity. With lo = 0 and fromLo false, a size of 0 is
    // refused; with fromLo true, a levelTime of exactly 1 passes.
    if (std::isfinite(v) && (fromLo ? v >= lo : v > lo) && v <= hi) return;
    const std::string low = platform::Format::toString(lo), high = platform::Format::toString(hi);
    fail(member, (fromLo ? "must be a number from " + low + " to "
                         : "must be a number above " + low + " and at most ") +
                     high + ", not " + platform::Format::toString(v));
  }
  void yaw(const std::string& member, float v) const { inRange(member, v, -360, 360, true); }
  void count(const std::string& member, std::size_t n, std::size_t most) const {
    if (n > most)
      fail(member, "holds at most " + std::to_string(most) + " entries, found " + std::to_string(n));
  }

  // Call it only after the chunk sizes are checked and readLevel has run, as it looks the point up
  // in the level's rows.
  void onGrass(const std::string& member, FieldPoint p) const {
    if (!env_.onGrass(p))
      fail(member, "the point " + point(p) + " is not on a grass cell of " + shown(env_.level));
  }

  // Records the layer in used as well as checking it, so one set has to be passed for every crowd
  // of an environment.
  void layer(const std::string& member, int l, std::set<int>& used) const {
    if (l < 1 || l > 14)
      fail(member, "a crowd's layer is 1 to 14 (its animals' bodies take the layer 16 above it), not " +
                       std::to_string(l));
    if (l == kChunkLayer || l == kShareMarkerLayer || l == kBorderLayer)
      fail(member,
           "layer " + std::to_string(l) + " belongs to the field (chunks 8, share markers 13, borders 14)");
    // insert reports false when the value was already there: after one crowd takes layer 10, a
    // second crowd with 10 fails here.
    if (!used.insert(l).second) fail(member, "layer " + std::to_string(l) + " is already another crowd's");
  }

  static std::string point(FieldPoint p) {
    std::string s(1, '[');
    s += platform::Format::toString(p.x);
    s += ", ";
    s += platform::Format::toString(p.z);
    s += ']';
    return s;
  }

 private:
  const Environment& env_;
};

// Finds, reads and checks the level text, then fills the members of env that do not come from the
// JSON: levelText, lines, rows, columns and grassCells.
void readLevel(Environment& env, const Checker& check) {
  if (env.level.empty()) check.fail("level", "names no level text");
  auto file = platform::Resources::find(env.level);
  // A resource path finds a .json before a .txt of the same name.
  if (file && file->string() == env.source)
    check.fail("level", "\"" + shown(env.level) + "\" names this environment file, not a level text");
  std::string why;
  // The cutter's limits, so that a level it would refuse never reaches a match.
  auto text = file ? platform::Resources::readFile(*file, &why, field::maxLevelBytes) : std::nullopt;
  if (!text)
    check.fail("level",
               file ? why : "the level text \"" + shown(env.level) + "\" is missing from the assets");
  if (std::string problem = field::levelTextProblem(*text); !problem.empty())
    check.fail("level", "the level text " + file->string() + ": " + problem);
  env.levelText = *text;
  // Split as UTF-16, so that a cell is one code unit and a column number indexes straight into its
  // row.
  env.lines = field::splitLines(field::utf8ToUtf16(env.levelText));
  env.rows = static_cast<int>(env.lines.size());
  env.columns = 0;
  env.grassCells = 0;
  for (const auto& line : env.lines) {
    // The longest row sets the width of the field; cells missing from shorter rows are not grass.
    env.columns = std::max(env.columns, static_cast<int>(line.size()));
    for (char16_t ch : line) env.grassCells += field::templateIndexFor(ch) >= 0 ? 1 : 0;
  }
  if (env.grassCells == 0)
    check.fail("level", "the level text \"" + shown(env.level) + "\" has no grass cell");
}

// Every point of the field's rectangle, sampled at half a unit and at its corners, has a way
// point within reach. The worst point is reported.
void checkWayPointReach(const Environment& env, const Checker& check) {
  float w = env.columns * env.chunkWidth, h = env.rows * env.chunkHeight;
  // Below any distance, so the first sample always sets worstAt.
  float worst = -1;
  FieldPoint worstAt;
  auto probe = [&](float x, float z) {
    float nearest = INFINITY;
    for (const FieldPoint& wp : env.wayPoints) nearest = std::min(nearest, std::hypot(wp.x - x, wp.z - z));
    if (nearest > worst) {
      worst = nearest;
      worstAt = {x, z};
    }
  };
  // Half a unit apart, or wider on a big field (at most 257 samples a side): counted steps, never
  // a float stepped towards a bound it may stop short of.
  auto samples = [](float extent, float& step) {
    // A field 10.2 wide keeps the step of 0.5 and gets ceil(20.4) = 21 steps. One 512 wide gets a
    // step of 2 and 256 steps.
    step = std::max(0.5f, extent / 256);
    return static_cast<int>(std::ceil(extent / step));
  };
  float sx, sz;
  const int nx = samples(w, sx), nz = samples(h, sz);
  // Both ends are included, hence <=. The last step may overshoot, as 21 * 0.5 = 10.5 does on a
  // field 10.2 wide, and min brings it back to the edge, so the corners are sampled.
  for (int i = 0; i <= nx; ++i)
    for (int k = 0; k <= nz; ++k)
      probe(std::min(static_cast<float>(i) * sx, w), std::min(static_cast<float>(k) * sz, h));
  // A distance of exactly kWayPointReach fails too, because a target has to be closer than that.
  if (worst >= kWayPointReach)
    check.fail("wayPoints", "the field's point " + Checker::point(worstAt) + " is " +
                                platform::Format::fixed(worst, 1) +
                                " units from the nearest way point; every "
                                "point needs one closer than " +
                                platform::Format::toString(kWayPointReach));
}

// Goes from what stands alone to what depends on it: sizes and counts, then the level text, then
// everything placed on the field. The first failure throws, so a file with several mistakes
// reports one at a time.
void checkEnvironment(Environment& env) {
  Checker check(env);
  if (env.name.empty()) check.fail("name", "an environment needs a name for its level card");
  check.inRange("levelTime", env.levelTime, 1, 3600, true);
  // Must pass before any point is looked up: onGrass divides by the width and height, and the way
  // point check scales the field by them.
  check.inRange("chunkWidth", env.chunkWidth, 0, kMaxChunkSize);
  check.inRange("chunkHeight", env.chunkHeight, 0, kMaxChunkSize);
  check.inRange("chunkDepth", env.chunkDepth, 0, kMaxChunkSize);
  // The cap also bounds checkWayPointReach, which measures every way point from up to 257 * 257
  // samples: 200 way points make about 13 million distances.
  check.count("wayPoints", env.wayPoints.size(), 200);
  check.count("shareMarkers", env.shareMarkers.size(), 500);
  check.count("diamonds", env.diamonds.size(), 500);
  check.count("flowerTrails", env.flowerTrails.size(), 50);
  check.count("decoration", env.decoration.size(), 2000);
  readLevel(env, check);
  if (env.chunkLooks.size() != 3)
    check.fail("chunkLooks", "needs the looks of the three chunk templates, found " +
                                 std::to_string(env.chunkLooks.size()));
  for (std::size_t i = 0; i < env.chunkLooks.size(); ++i) {
    std::string at = "chunkLooks[" + std::to_string(i) + "]";
    check.inRange(at + ".stripes", env.chunkLooks[i].stripes, 0, 100);
    check.inRange(at + ".bladeScale", env.chunkLooks[i].bladeScale, 0, 100);
  }

  // Shared by the player and the rivals, so a rival cannot take the player's layer either.
  std::set<int> layers;
  check.onGrass("player.position", env.player.position);
  check.layer("player.layer", env.player.layer, layers);
  check.yaw("player.yaw", env.player.yaw);
  check.inRange("player.speed", env.player.speed, 0, 10);
  check.inRange("player.grazzingRadius", env.player.grazzingRadius, 0, 10);
  if (env.rivals.size() != 3)
    check.fail("rivals", "a match has three rivals, found " + std::to_string(env.rivals.size()));
  std::set<std::string> names;
  for (std::size_t i = 0; i < env.rivals.size(); ++i) {
    const RivalStart& r = env.rivals[i];
    std::string at = "rivals[" + std::to_string(i) + "]";
    if (r.name.empty()) check.fail(at + ".name", "a rival needs a crowd name");
    if (r.name == "Player") check.fail(at + ".name", "\"Player\" is the user's crowd");
    if (r.name.find('/') != std::string::npos)
      check.fail(at + ".name", "a crowd name is an object name: no '/'");
    if (!names.insert(r.name).second) check.fail(at + ".name", "\"" + shown(r.name) + "\" names two rivals");
    check.onGrass(at + ".position", r.position);
    check.layer(at + ".layer", r.layer, layers);
    check.yaw(at + ".yaw", r.yaw);
    check.inRange(at + ".speed", r.speed, 0, 100);
    check.inRange(at + ".grazzingRadius", r.grazzingRadius, 0, 10);
  }

  // Tested before the reach check, which would otherwise find every distance infinite and report a
  // far point instead of the missing list.
  if (env.wayPoints.empty()) check.fail("wayPoints", "the rivals need way points");
  for (std::size_t i = 0; i < env.wayPoints.size(); ++i)
    check.onGrass("wayPoints[" + std::to_string(i) + "]", env.wayPoints[i]);
  checkWayPointReach(env, check);
  for (std::size_t i = 0; i < env.shareMarkers.size(); ++i)
    check.onGrass("shareMarkers[" + std::to_string(i) + "]", env.shareMarkers[i]);
  for (std::size_t i = 0; i < env.diamonds.size(); ++i)
    check.onGrass("diamonds[" + std::to_string(i) + "]", env.diamonds[i]);
  for (std::size_t i = 0; i < env.flowerTrails.size(); ++i) {
    const FlowerTrail& t = env.flowerTrails[i];
    std::string at = "flowerTrails[" + std::to_string(i) + "]";
    if (t.points.size() < 2) check.fail(at + ".points", "a trail needs at least two points");
    check.count(at + ".points", t.points.size(), 100);
    check.count(at + ".flowers", t.flowers.size(), 200);
    check.inRange(at + ".speed", t.speed, 0, 100);
  }
  const auto& kinds = decorationKinds();
  // Decoration is not held to the grass, so a piece may stand beside the field; its position is
  // bounded only by the reading of a point.
  for (std::size_t i = 0; i < env.decoration.size(); ++i) {
    const Decoration& d = env.decoration[i];
    std::string at = "decoration[" + std::to_string(i) + "]";
    if (std::find(kinds.begin(), kinds.end(), d.kind) == kinds.end()) {
      std::string known;
      for (const auto& k : kinds) known += (known.empty() ? "" : ", ") + k;
      check.fail(at + ".kind", "unknown kind \"" + shown(d.kind) + "\" (known: " + known + ")");
    }
    check.inRange(at + ".scale", d.scale, 0, 100);
    check.yaw(at + ".yaw", d.yaw);
  }
}

}  // namespace

void to_json(nlohmann::json& j, const MotionKey& k) {
  j = nlohmann::json::array({k.time, nlohmann::json::array({k.value.x, k.value.y, k.value.z})});
}

void from_json(const nlohmann::json& j, MotionKey& k) {
  auto number = [](const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<double>()); };
  // The tests run left to right and stop at the first failure, so an element is looked at only
  // once its array is known to be long enough.
  bool shaped = j.is_array() && j.size() == 2 && number(j[0]) && j[1].is_array() && j[1].size() == 3 &&
                number(j[1][0]) && number(j[1][1]) && number(j[1][2]);
  if (!shaped) throw MemberError{"", "expected a key [time, [x, y, z]], found " + excerpt(j)};
  // Times are checked against the clip's length; positions, angles and scales stay within this.
  auto sane = [](const nlohmann::json& v) { return std::fabs(v.get<double>()) <= 10000; };
  if (!sane(j[0]) || !sane(j[1][0]) || !sane(j[1][1]) || !sane(j[1][2]))
    throw MemberError{"", "a key's numbers lie from -10000 to 10000, found " + excerpt(j)};
  k.time = j[0].get<float>();
  k.value = {j[1][0].get<float>(), j[1][1].get<float>(), j[1][2].get<float>()};
}

// Returns the first clip of that name, or null. The pointer points into clips and is good only
// while that list is neither changed nor destroyed.
const MotionClip* AnimalMotions::clip(std::string_view name) const {
  for (const MotionClip& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

// Parses the text, then checks what single values cannot show: bone names, the order of keys, the
// clips that must exist and one pace per animal. Throws a JsonError at the first failure.
AnimalMotions parseAnimalMotions(std::string_view text, std::string_view source) {
  AnimalMotions m = platform::Json::parse<AnimalMotions>(text, source);
  m.source = std::string(source);
  auto fail = [&](const std::string& member, const std::string& detail) {
    throw JsonError(m.source, 0, 0, member, detail);
  };
  const auto& bones = animalBonePaths();
  for (std::size_t i = 0; i < m.clips.size(); ++i) {
    const MotionClip& c = m.clips[i];
    std::string at = "clips[" + std::to_string(i) + "]";
    // Written as a negated condition so that a NaN length fails as well.
    if (!(c.length > 0 && c.length <= 60))
      fail(at + ".length", "a clip lasts more than 0 and at most 60 seconds");
    for (std::size_t k = 0; k < c.curves.size(); ++k) {
      const MotionCurve& cv = c.curves[k];
      std::string cat = at + ".curves[" + std::to_string(k) + "]";
      if (std::find(bones.begin(), bones.end(), cv.path) == bones.end())
        fail(cat + ".path", "\"" + shown(cv.path) + "\" is no bone of the animals");
      if (cv.property != "position" && cv.property != "rotation" && cv.property != "scale")
        fail(cat + ".property",
             "is \"position\", \"rotation\" or \"scale\", not \"" + shown(cv.property) + "\"");
      if (cv.interpolation != "step" && cv.interpolation != "linear" && cv.interpolation != "smooth")
        fail(cat + ".interpolation",
             "is \"step\", \"linear\" or \"smooth\", not \"" + shown(cv.interpolation) + "\"");
      if (cv.keys.empty()) fail(cat + ".keys", "a curve needs a key");
      for (std::size_t n = 0; n < cv.keys.size(); ++n) {
        float t = cv.keys[n].time;
        // Times must rise strictly: 0, 0.5, 0.5 fails at keys[2]. The first key may come later
        // than 0, and the last may fall exactly on the clip's length.
        if (t < 0 || t > c.length || (n > 0 && t <= cv.keys[n - 1].time))
          fail(cat + ".keys[" + std::to_string(n) + "]",
               "key times rise from 0 to the clip's length " + platform::Format::toString(c.length));
      }
    }
  }
  for (const char* needed : {"idle", "walk", "death"})
    if (!m.clip(needed)) fail("clips", std::string("the animals need a clip \"") + needed + "\"");
  if (m.walkSpeed.size() != static_cast<std::size_t>(kAnimalCount))
    fail("walkSpeed", "one pace per animal: " + std::to_string(kAnimalCount) + " numbers, found " +
                          std::to_string(m.walkSpeed.size()));
  for (std::size_t i = 0; i < m.walkSpeed.size(); ++i)
    if (!(m.walkSpeed[i] > 0 && m.walkSpeed[i] <= 10))
      fail("walkSpeed[" + std::to_string(i) + "]", "a pace is above 0 and at most 10");
  return m;
}

AnimalMotions loadAnimalMotions(std::string_view resourcePath) {
  ResourceText r = readResource(resourcePath);
  return parseAnimalMotions(r.text, r.file);
}

// Sets source before the checks, because their messages and the test for a level that names its
// own environment file both read it.
Environment parseEnvironment(std::string_view text, std::string_view source) {
  Environment env = platform::Json::parse<Environment>(text, source);
  env.source = std::string(source);
  checkEnvironment(env);
  return env;
}

Environment loadEnvironment(std::string_view resourcePath) {
  ResourceText r = readResource(resourcePath);
  return parseEnvironment(r.text, r.file);
}

// All or nothing: the result holds every environment and the motions, or just an error.
Content loadContent(std::string_view listResource) {
  Content content;
  try {
    ResourceText r = readResource(listResource);
    auto list = platform::Json::parse<EnvironmentList>(r.text, r.file);
    if (list.environments.size() != kEnvironmentCount)
      throw JsonError(r.file, 0, 0, "environments",
                      "the menu sells " + std::to_string(kEnvironmentCount) + " levels, found " +
                          std::to_string(list.environments.size()));
    // Pushed in the list's order, so an environment's index is its place among the levels. The
    // first bad file ends the loop by throwing.
    for (const std::string& path : list.environments) content.environments.push_back(loadEnvironment(path));
    content.motions = loadAnimalMotions();
  } catch (const JsonError& e) {
    // Drops the environments read before the failure, so that no caller sees a partial list; the
    // error is set after this, or the reset would wipe it and ok() would be true.
    content = {};
    content.error = e.what();
  }
  return content;
}

}  // namespace grazers
