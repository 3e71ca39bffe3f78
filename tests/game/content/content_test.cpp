/*
 * Loads the game's content and checks both that good files come through whole and that a bad one
 * gives an exact message and no environments. The first test reads the shipped assets; the rest
 * use a fixture that builds a small assets folder on disk and points platform::Resources at it.
 * Those tests take one valid JSON document, change one thing in a copy, write it out, call
 * loadContent and compare content.error as a whole string. The assets directory is static state,
 * so the fixture sets it before each test and resets it after.
 */
#include "game/content/content.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "field/core/levelLayout.h"
#include "platform/services/services.h"
#include "support/shippedContent.h"
#include "support/tempDir.h"

using namespace grazers;
using nlohmann::json;
namespace fs = std::filesystem;

// The shared content must be valid and hold four environments before anything else is worth
// checking, so both of those are ASSERTs that end the test.
TEST(Content, EveryShippedEnvironmentLoadsAndDiffers) {
  const Content& content = test::shippedContent();
  ASSERT_TRUE(content.ok()) << content.error;
  ASSERT_EQ(content.environments.size(), 4u);

  // Sets drop duplicates, so a size of 4 after the loop proves that no two levels share a name, a
  // level text or a chunk width.
  std::set<std::string> names, shapes;
  std::set<float> cellSizes;
  int withTrails = 0;
  for (const Environment& env : content.environments) {
    SCOPED_TRACE(env.source);
    names.insert(env.name);
    shapes.insert(env.levelText);
    cellSizes.insert(env.chunkWidth);
    // Counts the levels with at least one trail. The two bounds after the loop want 1 to 3 of
    // them: trails are in use, but not in every level.
    withTrails += env.flowerTrails.empty() ? 0 : 1;
    // The count the match takes as the field's size is the layout's.
    auto cells = field::layoutCells(std::string_view(env.levelText), env.chunkWidth, env.chunkHeight);
    EXPECT_EQ(static_cast<int>(cells.size()), env.grassCells);
    // Every level uses all three chunk templates, and its empty cells shape it.
    std::set<int> templates;
    for (const auto& c : cells) templates.insert(c.templateIndex);
    EXPECT_EQ(templates.size(), 3u);
    // Strictly less than the full rectangle, so at least one cell of the level is empty.
    EXPECT_LT(env.grassCells, env.columns * env.rows);
    EXPECT_FALSE(env.diamonds.empty());
    EXPECT_FALSE(env.shareMarkers.empty());
    EXPECT_FALSE(env.decoration.empty());
    // Looks differ between the templates of a level.
    EXPECT_NE(platform::Color(env.chunkLooks[0].grass), platform::Color(env.chunkLooks[1].grass));
  }
  EXPECT_EQ(names.size(), 4u);
  EXPECT_EQ(shapes.size(), 4u);
  EXPECT_EQ(cellSizes.size(), 4u);
  EXPECT_GT(withTrails, 0);
  EXPECT_LT(withTrails, 4);
  // Fatal because the next line dereferences the same clip. A walk has to repeat for as long as
  // the animal moves, while a death plays once.
  ASSERT_NE(content.motions.clip("walk"), nullptr);
  EXPECT_TRUE(content.motions.clip("walk")->loop);
  EXPECT_FALSE(content.motions.clip("death")->loop);
}

namespace {

// A small, valid environment on a 10 x 10 field of 1-unit cells; each case breaks one thing.
json validEnvironment() {
  // Crowd layers 9 to 12 are distinct and keep clear of the field's own 8, 13 and 14, and every
  // start, marker and diamond lies on grass, so a case that changes one value meets only the check
  // it is after. The decoration at [-2, -2] is off the field on purpose: that is allowed. The
  // third chunk look is empty so that its defaults can be checked.
  return json::parse(R"({
    "name": "Test",
    "level": "Levels/square",
    "levelTime": 30,
    "chunkWidth": 1, "chunkHeight": 1, "chunkDepth": 1,
    "chunkLooks": [{"grass": "#336622"}, {"grass": "#448833", "tip": "#aabbccdd"}, {}],
    "soil": {"color": "#885533"},
    "background": "#88ccee",
    "player": {"position": [5, 1], "layer": 9, "speed": 0.1},
    "rivals": [
      {"name": "A", "position": [1.5, 8.5], "layer": 10},
      {"name": "B", "position": [5, 8], "layer": 11},
      {"name": "C", "position": [8.5, 8.5], "layer": 12}
    ],
    "wayPoints": [[5, 5], [2, 2]],
    "shareMarkers": [[3, 3]],
    "diamonds": [[4, 4], [6, 6]],
    "flowerTrails": [{"points": [[1, 5], [9, 5]], "flowers": [[4, 5]]}],
    "decoration": [{"kind": "tree", "position": [-2, -2]}]
  })");
}

// Gives each test its own assets folder, with three level texts and the real motions but no
// environment or list: a test writes those itself before it calls loadContent.
class ContentFiles : public testing::Test {
 protected:
  // A fatal failure in here makes gtest skip the test's body, so no test runs on a half-built
  // folder.
  void SetUp() override {
    root_ = test::makeTempDir("content");
    platform::Resources::setAssetsDirectory(root_);
    std::string square;
    // Row 0 starts with the one empty cell, "o", at x and z from 0 to 1. The other nine rows bring
    // in the letters y and z beside x. That leaves 10 * 10 - 1 = 99 grass cells.
    for (int r = 0; r < 10; ++r) square += (r == 0 ? "oxxxxxxxxx" : "xxxxxxxyzx") + std::string("\n");
    put("Levels/square.txt", square);
    // One row of 80 cells, long enough for its far end to be out of reach of a way point at the
    // start.
    put("Levels/long.txt", std::string(80, 'x') + "\n");
    // Only empty cells, with a blank line between the rows: a level text that exists but has no
    // grass.
    put("Levels/bare.txt", "ooo\n\nooo\n");
    auto motions =
        platform::Resources::readFile(fs::path(GRAZERS_SOURCE_DIR) / "assets/Animations/animals.json");
    // Checked before the dereference below; without the source tree's motions no content could
    // load.
    ASSERT_TRUE(motions);
    put("Animations/animals.json", *motions);
  }
  // The directory setting outlives the fixture, so it is reset before the folder it names is
  // deleted; a later test in the same process would otherwise look for assets in a folder that is
  // gone.
  void TearDown() override {
    platform::Resources::setAssetsDirectory({});
    fs::remove_all(root_);
  }
  // Replaces the file if it exists, which lets a loop rewrite one path for each case. The stream
  // is a temporary, so the text is flushed and closed by the end of the statement, before
  // loadContent can read it.
  void put(const std::string& relative, const std::string& text) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << text;
  }
  // Lists the same environment several times. The loader accepts repeats, so one file is enough to
  // fill the four levels it asks for, and any other number tests the count.
  void putList(int copies) {
    json list = {{"environments", json::array()}};
    for (int i = 0; i < copies; ++i) list["environments"].push_back("Environments/test");
    put("Environments/list.json", list.dump());
  }
  fs::path root_;
};

}  // namespace

// All four list entries are the same file, so looking at environments[0] covers them.
TEST_F(ContentFiles, AValidFileReadsEveryValueAndDefaultsTheRest) {
  put("Environments/test.json", validEnvironment().dump(2));
  putList(4);
  Content content = loadContent();
  ASSERT_TRUE(content.ok()) << content.error;
  const Environment& env = content.environments[0];
  EXPECT_EQ(env.source, (root_ / "Environments/test.json").string());
  // The 10 x 10 square less its one "o" cell.
  EXPECT_EQ(env.grassCells, 99);
  EXPECT_EQ(env.columns, 10);
  EXPECT_EQ(env.rows, 10);
  EXPECT_EQ(env.rivals[1].name, "B");
  EXPECT_EQ(env.rivals[2].layer, 12);
  EXPECT_FLOAT_EQ(env.player.position.x, 5);
  EXPECT_FLOAT_EQ(env.player.grazzingRadius, 0.12f);  // not in the file
  platform::Color tip = env.chunkLooks[1].tip;
  // The file has "#aabbccdd", read as red, green, blue, alpha: red is 170 / 255, about 0.667, and
  // alpha is the last pair, 221 / 255, about 0.867.
  EXPECT_NEAR(tip.r, 0xaa / 255.0f, 1e-6);
  EXPECT_NEAR(tip.a, 0xdd / 255.0f, 1e-6);
  EXPECT_FLOAT_EQ(platform::Color(env.chunkLooks[2].grass).g, 0.62f);  // the grass shader's own
  EXPECT_EQ(env.flowerTrails[0].points.size(), 2u);
  // The far corner cell spans 9 to 10 on both axes, so 9.9 is still inside and 10.1, below, is
  // past the edge.
  EXPECT_TRUE(env.onGrass({9.9f, 9.9f}));
  EXPECT_FALSE(env.onGrass({0.5f, 0.5f}));  // the "o" cell
  EXPECT_FALSE(env.onGrass({10.1f, 5}));
  // Just below zero matters: a plain cast to int turns -0.1 into 0, which would count the point as
  // column 0.
  EXPECT_FALSE(env.onGrass({-0.1f, 5}));
}

// Each case has a single fault and the expected message is matched to the last character, so
// rewording an error in the loader means changing it here too.
TEST_F(ContentFiles, ABrokenFileSaysWhereWithoutLoadingAnything) {
  struct Case {
    const char* what;
    // Empty for a case that gives raw text; the loop tests it before calling.
    std::function<void(json&)> breakIt;  // applied to the valid environment
    const char* raw;                     // or the file's whole text
    const char* message;                 // after "<file>"
  };
  // In the malformed text, 3:19 is the line and column of the second comma: two spaces, the 11
  // characters of "levelTime" in quotes, a colon, a space, "30" and the first comma fill columns 1
  // to 18.
  const Case cases[] = {
      {"malformed text", nullptr, "{\n  \"name\": \"X\",\n  \"levelTime\": 30,,\n}",
       ":3:19: syntax error while parsing object key - unexpected ','; expected string literal"},
      {"a member of the wrong type", [](json& e) { e["levelTime"] = "long"; }, nullptr,
       ": member \"levelTime\": type must be number, but is string"},
      {"a field of an element", [](json& e) { e["rivals"][1]["layer"] = "ten"; }, nullptr,
       ": member \"rivals[1].layer\": type must be number, but is string"},
      {"a point with one number", [](json& e) { e["diamonds"][1] = {4}; }, nullptr,
       ": member \"diamonds[1]\": expected a point [x, z], found [4]"},
      {"a colour by name", [](json& e) { e["chunkLooks"][1]["grass"] = "green"; }, nullptr,
       ": member \"chunkLooks[1].grass\": expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"green\""},
      {"a list that is an object", [](json& e) { e["wayPoints"] = json::object(); }, nullptr,
       ": member \"wayPoints\": expected an array, found object"},
      {"two rivals", [](json& e) { e["rivals"].erase(2); }, nullptr,
       ": member \"rivals\": a match has three rivals, found 2"},
      {"a rival called Player", [](json& e) { e["rivals"][0]["name"] = "Player"; }, nullptr,
       ": member \"rivals[0].name\": \"Player\" is the user's crowd"},
      {"two rivals of one name", [](json& e) { e["rivals"][2]["name"] = "A"; }, nullptr,
       ": member \"rivals[2].name\": \"A\" names two rivals"},
      {"a shared crowd layer", [](json& e) { e["rivals"][2]["layer"] = 9; }, nullptr,
       ": member \"rivals[2].layer\": layer 9 is already another crowd's"},
      {"the chunks' layer", [](json& e) { e["player"]["layer"] = 8; }, nullptr,
       ": member \"player.layer\": layer 8 belongs to the field (chunks 8, share markers 13, borders 14)"},
      {"a layer out of range", [](json& e) { e["rivals"][0]["layer"] = 32; }, nullptr,
       ": member \"rivals[0].layer\": a crowd's layer is 1 to 14 (its animals' bodies take the layer 16 "
       "above it), "
       "not 32"},
      {"a layer whose bodies' layer is taken", [](json& e) { e["player"]["layer"] = 15; }, nullptr,
       ": member \"player.layer\": a crowd's layer is 1 to 14 (its animals' bodies take the layer 16 above "
       "it), "
       "not 15"},
      {"the default layer", [](json& e) { e["rivals"][1]["layer"] = 0; }, nullptr,
       ": member \"rivals[1].layer\": a crowd's layer is 1 to 14 (its animals' bodies take the layer 16 "
       "above it), "
       "not 0"},
      {"a start on an empty cell",
       [](json& e) {
         // The middle of the "o" cell: inside the field's rectangle, but not on grass.
         e["player"]["position"] = {0.5, 0.5};
       },
       nullptr, ": member \"player.position\": the point [0.5, 0.5] is not on a grass cell of Levels/square"},
      {"a diamond off the field",
       [](json& e) {
         // x = 12 is beyond the field's 10 units, yet gives the same message as an empty cell
         // inside it.
         e["diamonds"][0] = {12, 3};
       },
       nullptr, ": member \"diamonds[0]\": the point [12, 3] is not on a grass cell of Levels/square"},
      {"a missing level text", [](json& e) { e["level"] = "Levels/nowhere"; }, nullptr,
       ": member \"level\": the level text \"Levels/nowhere\" is missing from the assets"},
      {"a level that is this file", [](json& e) { e["level"] = "Environments/test"; }, nullptr,
       ": member \"level\": \"Environments/test\" names this environment file, not a level text"},
      {"a level without grass", [](json& e) { e["level"] = "Levels/bare"; }, nullptr,
       ": member \"level\": the level text \"Levels/bare\" has no grass cell"},
      {"two chunk looks", [](json& e) { e["chunkLooks"].erase(2); }, nullptr,
       ": member \"chunkLooks\": needs the looks of the three chunk templates, found 2"},
      {"no time", [](json& e) { e["levelTime"] = 0; }, nullptr,
       ": member \"levelTime\": must be a number from 1 to 3600, not 0"},
      {"a way point too far",
       [](json& e) {
         // The field is now 80 units by 1. From the only way point, [0.5, 0.5], the corner [80, 0]
         // is sqrt(79.5² + 0.5²), about 79.5 units away, over the limit of 50.
         e["level"] = "Levels/long";
         e["player"]["position"] = {1, 0.5};
         // The crowds move onto the single row, at x = 2, 3 and 4, since their old z values would
         // be off the grass and be reported instead.
         for (int i = 0; i < 3; ++i) e["rivals"][i]["position"] = {2.0 + i, 0.5};
         e["wayPoints"] = {{0.5, 0.5}};
         // The old markers and diamonds lie at z = 3 to 6, outside this one-row field; empty lists
         // are valid and leave only the way point to complain about.
         e["shareMarkers"] = e["diamonds"] = json::array();
       },
       nullptr,
       ": member \"wayPoints\": the field's point [80, 0] is 79.5 units from the nearest way point; every "
       "point "
       "needs one closer than 50"},
      {"a one-point trail", [](json& e) { e["flowerTrails"][0]["points"].erase(1); }, nullptr,
       ": member \"flowerTrails[0].points\": a trail needs at least two points"},
      {"an unknown decoration", [](json& e) { e["decoration"][0]["kind"] = "castle"; }, nullptr,
       ": member \"decoration[0].kind\": unknown kind \"castle\" (known: tree, pine, bush, rock, fence, hay, "
       "pond)"},
  };
  // Written once: the cases change only the environment file that the list points to.
  putList(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = c.raw ? c.raw : "";
    if (c.breakIt) {
      // A fresh copy for each case, so one case's damage never carries into the next.
      json env = validEnvironment();
      c.breakIt(env);
      text = env.dump(2);
    }
    put("Environments/test.json", text);
    Content content = loadContent();
    EXPECT_FALSE(content.ok());
    EXPECT_TRUE(content.environments.empty());
    EXPECT_EQ(content.error, (root_ / "Environments/test.json").string() + c.message);
  }
}

// The environment file is valid throughout, so each error comes from the list or from what it
// names.
TEST_F(ContentFiles, TheListOfEnvironmentsIsCheckedToo) {
  put("Environments/test.json", validEnvironment().dump());
  std::string listFile = (root_ / "Environments/list.json").string();
  putList(3);
  EXPECT_EQ(loadContent().error, listFile + ": member \"environments\": the menu sells 4 levels, found 3");
  // The count is right here, but the third entry has no file. The message gives the entry as
  // listed, followed by the assets folder, rather than a file path.
  put("Environments/list.json",
      R"({"environments": ["Environments/test", "Environments/test", "Environments/gone", "Environments/test"]})");
  EXPECT_EQ(loadContent().error, "Environments/gone: missing from the assets folder " + root_.string());
  // Two entries are also too few, yet the error is about the number 3: element types are checked
  // before the count.
  put("Environments/list.json", R"({"environments": ["Environments/test", 3]})");
  EXPECT_EQ(loadContent().error,
            listFile + ": member \"environments[1]\": type must be string, but is number");
  // Each level names the scoreboard's rows after its own rivals when it is loaded, so the
  // levels' rivals need not share names.
  json other = validEnvironment();
  other["rivals"][1]["name"] = "Bee";
  put("Environments/other.json", other.dump());
  put("Environments/list.json",
      R"({"environments": ["Environments/test", "Environments/test", "Environments/other", "Environments/test"]})");
  Content mixed = loadContent();
  ASSERT_TRUE(mixed.ok()) << mixed.error;
  // Index 2 is where the list has the other file, so environments keep the list's order.
  EXPECT_EQ(mixed.environments[2].rivals[1].name, "Bee");
  fs::remove(listFile);
  EXPECT_EQ(loadContent().error, "Environments/list: missing from the assets folder " + root_.string());
}

// Breaks the real motions one member at a time, next to a valid environment and list.
TEST_F(ContentFiles, BrokenMotionsSayWhere) {
  json good = json::parse(*platform::Resources::readFile(root_ / "Animations/animals.json"));
  struct Case {
    std::function<void(json&)> breakIt;
    const char* message;
  };
  // The third case sets the second key's time to 0, no later than the first key, so times no
  // longer rise. The fourth gives a key two numbers where three are needed.
  const Case cases[] = {
      {[](json& m) { m["clips"][1]["curves"][0]["path"] = "Rig/root/wing"; },
       ": member \"clips[1].curves[0].path\": \"Rig/root/wing\" is no bone of the animals"},
      {[](json& m) { m["clips"][0]["curves"][0]["property"] = "colour"; },
       ": member \"clips[0].curves[0].property\": is \"position\", \"rotation\" or \"scale\", not "
       "\"colour\""},
      {[](json& m) { m["clips"][1]["curves"][0]["keys"][1][0] = 0; },
       ": member \"clips[1].curves[0].keys[1]\": key times rise from 0 to the clip's length 0.5"},
      {[](json& m) {
         m["clips"][1]["curves"][0]["keys"][1] = {0.1, {1, 2}};
       },
       ": member \"clips[1].curves[0].keys[1]\": expected a key [time, [x, y, z]], found [0.1,[1,2]]"},
      {[](json& m) { m["clips"].erase(2); }, ": member \"clips\": the animals need a clip \"death\""},
      {[](json& m) { m["walkSpeed"].erase(0); },
       ": member \"walkSpeed\": one pace per animal: 5 numbers, found 4"},
  };
  put("Environments/test.json", validEnvironment().dump());
  putList(4);
  // The untouched copy must load first; otherwise a fault in the shipped motions would show up as
  // a confusing failure in every case.
  ASSERT_TRUE(loadContent().ok()) << loadContent().error;
  for (const Case& c : cases) {
    json m = good;
    c.breakIt(m);
    SCOPED_TRACE(c.message);
    put("Animations/animals.json", m.dump(1));
    Content content = loadContent();
    // The environments on disk are valid, but an error in the motions alone still leaves the list
    // empty: content loads whole or not at all.
    EXPECT_TRUE(content.environments.empty());
    EXPECT_EQ(content.error, (root_ / "Animations/animals.json").string() + c.message);
  }
}
