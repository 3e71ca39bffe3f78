#pragma once
// The game's content as data: the four environments a match can be played in, read from
// assets/ with the JSON records of platform/services and checked as a whole before any scene
// is built.
//
//   auto loaded = loadContent();                   // "Environments/list" and every file it names
//   if (!loaded.ok()) { print(loaded.error); exit(1); }   // file:line:column or file: member "a[1].b"
//   const Environment& env = loaded.environments[0];
//   env.levelText; env.chunkWidth; env.rivals[2].name; env.wayPoints; env.chunkLooks[1].grass
//
// An environment file (assets/Environments/) names its level text (a text resource in Levels/, one line per
// row of cells: "o" for an empty cell, "y" and "z" for the second and third chunk template, anything else the
// first) and holds everything a designer tunes per environment: the match time, cell sizes, the looks of the
// three chunk templates and of the soil, where the user's animal and the three rivals start (each rival with
// its crowd name and physics layer), the way points the rivals walk to, share markers, diamonds, flower
// trails and decoration. Positions on the field are [x, z] in world units; colours are "#RRGGBB" or
// "#RRGGBBAA".
//
// Loading checks what the match relies on and would otherwise fail on silently: three rivals
// with distinct names (none "Player", the user's crowd) and crowd layers, starts and pickups on
// grass, and a way point within
// kWayPointReach of every point of the field (the rivals draw their targets among the way points
// near the user's animal, and would draw forever without one).
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/vector.h"
#include "platform/services/json.h"

namespace grazers {

// Layers the field and the pickups use; crowd layers must keep clear of them.
inline constexpr int kChunkLayer = 8;
inline constexpr int kShareMarkerLayer = 13;
inline constexpr int kBorderLayer = 14;
// Each crowd's animals carry a solid body on a layer of its own, this far above the crowd's
// layer, which meets only itself: a crowd's followers push each other and are pushed by their
// leader, and nothing else. So a crowd's layer is 1 to 14, its body layer 17 to 30.
inline constexpr int kBodyLayerOffset = 16;
inline constexpr int bodyLayerOf(int crowdLayer) { return crowdLayer + kBodyLayerOffset; }
// A rival's target is a way point closer than this to the user's animal.
inline constexpr float kWayPointReach = 50;
// The largest side of a chunk cell, and the farthest a point of a content file may lie from the
// origin, in world units: beyond them a value is a slip of the keyboard.
inline constexpr float kMaxChunkSize = 10;
inline constexpr double kFieldPointLimit = 100000;
// The start menu sells this many levels.
inline constexpr int kEnvironmentCount = 4;

// A list whose reading errors name the element: "rivals[2].layer" rather than "rivals.layer".
template <class T>
struct List {
  std::vector<T> items;

  std::size_t size() const { return items.size(); }
  bool empty() const { return items.empty(); }
  const T& operator[](std::size_t i) const { return items[i]; }
  T& operator[](std::size_t i) { return items[i]; }
  auto begin() const { return items.begin(); }
  auto end() const { return items.end(); }
};

template <class T>
void to_json(nlohmann::json& j, const List<T>& l) {
  j = nlohmann::json::array();
  for (const T& t : l.items) j.push_back(t);
}

template <class T>
void from_json(const nlohmann::json& j, List<T>& l) {
  using platform::json_detail::MemberError;
  if (!j.is_array()) throw MemberError{"", std::string("expected an array, found ") + j.type_name()};
  l.items.clear();
  l.items.reserve(j.size());
  for (std::size_t i = 0; i < j.size(); ++i) {
    // Appended piecewise: GCC 12 warns falsely (-Wrestrict) on "[" + std::to_string(i).
    std::string at(1, '[');
    at += std::to_string(i);
    at += ']';
    try {
      platform::json_detail::checkNumber<T>(j[i]);
      l.items.push_back(j[i].template get<T>());
    } catch (const MemberError& e) {
      if (e.path.empty()) throw MemberError{at, e.detail};
      throw MemberError{at + (e.path.front() == '[' ? "" : ".") + e.path, e.detail};
    } catch (const nlohmann::json::exception& e) {
      throw MemberError{at, platform::json_detail::describe(e)};
    }
  }
}

// A point on the field's plane, written [x, z].
struct FieldPoint {
  float x = 0, z = 0;
  platform::Vector3 at(float y) const { return {x, y, z}; }
};
void to_json(nlohmann::json& j, const FieldPoint& p);
void from_json(const nlohmann::json& j, FieldPoint& p);

// A colour written "#RRGGBB" or "#RRGGBBAA".
struct HexColor {
  platform::Color value;
  operator platform::Color() const { return value; }
};
void to_json(nlohmann::json& j, const HexColor& c);
void from_json(const nlohmann::json& j, HexColor& c);

// The grass of one chunk template: the grass shader's colours and pattern.
struct ChunkLook {
  HexColor grass{{0.33f, 0.62f, 0.18f, 1}};
  HexColor tip{{0.55f, 0.80f, 0.28f, 1}};
  float stripes = 0.5f;
  float bladeScale = 6;
  PLATFORM_JSON_RECORD_MEMBERS(ChunkLook, grass, tip, stripes, bladeScale)
};

// The walls of the chunks and the ground they stand on.
struct SoilLook {
  HexColor color{{0.52f, 0.34f, 0.20f, 1}};
  HexColor dark{{0.30f, 0.19f, 0.11f, 1}};
  HexColor top{{0.30f, 0.55f, 0.16f, 1}};
  HexColor ground{{0.42f, 0.31f, 0.22f, 1}};  // under the field, seen through the holes
  PLATFORM_JSON_RECORD_MEMBERS(SoilLook, color, dark, top, ground)
};

struct PlayerStart {
  FieldPoint position;
  float yaw = 0;       // degrees about y, 0 facing +z
  int layer = 9;       // the crowd's physics layer
  float speed = 0.1f;  // world units per physics step while the screen is held
  float grazzingRadius = 0.12f;
  PLATFORM_JSON_RECORD_MEMBERS(PlayerStart, position, yaw, layer, speed, grazzingRadius)
};

struct RivalStart {
  std::string name;  // crowd identity: the rival's object, its scoreboard row
  FieldPoint position;
  float yaw = 0;
  int layer = 10;
  float speed = 4;  // the navigation agent's speed, world units per second
  float grazzingRadius = 0.12f;
  PLATFORM_JSON_RECORD_MEMBERS(RivalStart, name, position, yaw, layer, speed, grazzingRadius)
};

// A path that mows a trail through the grass once the field is laid out.
struct FlowerTrail {
  List<FieldPoint> points;   // control points, at least two
  float speed = 3;           // world units per second along the path
  List<FieldPoint> flowers;  // flowers standing on the way (the trail or a grazer takes them)
  PLATFORM_JSON_RECORD_MEMBERS(FlowerTrail, points, speed, flowers)
};

struct Decoration {
  std::string kind;  // one of decorationKinds()
  FieldPoint position;
  float scale = 1;
  float yaw = 0;
  PLATFORM_JSON_RECORD_MEMBERS(Decoration, kind, position, scale, yaw)
};

// The decoration kinds the scene knows how to build.
const std::vector<std::string>& decorationKinds();

struct Environment {
  std::string name;   // shown on the level card
  std::string level;  // text resource of the level text
  float levelTime = 60;
  float chunkWidth = 1;
  float chunkHeight = 1;
  float chunkDepth = 1;
  List<ChunkLook> chunkLooks;  // templates 0, 1 and 2
  SoilLook soil;
  HexColor background{{0.55f, 0.78f, 0.90f, 1}};
  PlayerStart player;
  List<RivalStart> rivals;
  List<FieldPoint> wayPoints;
  List<FieldPoint> shareMarkers;
  List<FieldPoint> diamonds;
  List<FlowerTrail> flowerTrails;
  List<Decoration> decoration;
  PLATFORM_JSON_RECORD_MEMBERS(Environment, name, level, levelTime, chunkWidth, chunkHeight, chunkDepth,
                               chunkLooks, soil, background, player, rivals, wayPoints, shareMarkers,
                               diamonds, flowerTrails, decoration)

  // Filled by loading, not read from the file.
  std::string source;                 // the file it came from
  std::string levelText;              // the text of `level`
  std::vector<std::u16string> lines;  // the level text's rows
  int columns = 0, rows = 0, grassCells = 0;

  // Middle of the field's bounding rectangle, at grass height.
  platform::Vector3 centre() const { return {columns * chunkWidth * 0.5f, 1, rows * chunkHeight * 0.5f}; }
  // True when the point lies on a cell of the level text that holds grass.
  bool onGrass(FieldPoint p) const;
};

struct EnvironmentList {
  List<std::string> environments;  // resource paths, in level order
  PLATFORM_JSON_RECORD_MEMBERS(EnvironmentList, environments)
};

// The animals the models and the menu offer (sheep, cow, pig, llama, bunny).
inline constexpr int kAnimalCount = 5;

// The bones every animal model has, as paths under the model's root: the clips below may drive
// only these.
const std::vector<std::string>& animalBonePaths();

// The animals' motion, shared by all five models (they have the same bones): keyframe clips
// "idle", "walk" and "death" on the bones of animalBonePaths(), and each animal's pace.
struct MotionKey {
  float time = 0;
  platform::Vector3 value;
};
void to_json(nlohmann::json& j, const MotionKey& k);
void from_json(const nlohmann::json& j, MotionKey& k);  // [time, [x, y, z]]

struct MotionCurve {
  std::string path;                      // a bone, "Rig/root/body/head"
  std::string property = "rotation";     // "position", "rotation" (degrees) or "scale"
  std::string interpolation = "smooth";  // "step", "linear" or "smooth"
  List<MotionKey> keys;
  PLATFORM_JSON_RECORD_MEMBERS(MotionCurve, path, property, interpolation, keys)
};

struct MotionClip {
  std::string name;
  float length = 1;  // seconds
  bool loop = true;
  List<MotionCurve> curves;
  PLATFORM_JSON_RECORD_MEMBERS(MotionClip, name, length, loop, curves)
};

struct AnimalMotions {
  List<MotionClip> clips;
  List<float> walkSpeed;  // per animal: how fast its walk clip plays
  PLATFORM_JSON_RECORD_MEMBERS(AnimalMotions, clips, walkSpeed)

  std::string source;
  const MotionClip* clip(std::string_view name) const;
};

// The motions file, read and checked (clips named, bones that exist, keys in order). Throws
// platform::JsonError as loadEnvironment does.
AnimalMotions loadAnimalMotions(std::string_view resourcePath = "Animations/animals");
AnimalMotions parseAnimalMotions(std::string_view text, std::string_view source);

struct Content {
  std::vector<Environment> environments;
  AnimalMotions motions;
  std::string error;  // set when loading failed; environments is empty then
  bool ok() const { return error.empty(); }
};

// One environment file: read, parsed and checked. Throws platform::JsonError naming the file
// and the line and column or the member.
Environment loadEnvironment(std::string_view resourcePath);
// The same from a text already read (tests); levelText resources are still looked up.
Environment parseEnvironment(std::string_view text, std::string_view source);
// Every environment the list names, in level order; never throws.
Content loadContent(std::string_view listResource = "Environments/list");

}  // namespace grazers
