/*
 * Feeds argument lists to parseOptions and checks the two outcomes it can give: a filled options
 * value, or no value and an error text. Accepted settings are read back field by field, while
 * refused ones are judged by a fragment the error must contain. The last test walks the scene
 * table itself, so a scene added there is checked against the parser, the lookup and the usage
 * text without a change here.
 */
#include "game/app/options.h"

#include <gtest/gtest.h>

#include <set>

#include "game/app/sceneTable.h"

using namespace grazers;

TEST(Options, ParsesTheRunSettings) {
  auto r = parseOptions(
      {"--headless", "--frames", "120", "--dt", "0.0166667", "--seed", "1", "--data-dir", "/tmp/x"});
  // ASSERT ends the test here on a failed parse, because the lines below dereference r.options,
  // which would hold nothing.
  ASSERT_TRUE(r.options) << r.error;
  EXPECT_TRUE(r.options->headless);
  EXPECT_EQ(r.options->frames, 120);
  EXPECT_FLOAT_EQ(r.options->dt, 0.0166667f);
  EXPECT_EQ(r.options->seed, 1u);
  EXPECT_EQ(r.options->dataDir, "/tmp/x");
  EXPECT_TRUE(parseOptions({"--help"}).options->help);
  // --level is paired with --scene field because it is refused without it, as a case in the next
  // test shows. The size text splits at the x: 720 is the width, 1280 the height.
  auto w = parseOptions({"--scene", "field", "--level", "l.txt", "--size", "720x1280", "--fullscreen",
                         "--screenshot", "s.png", "--screenshot-at", "2.5", "--input", "in.txt"});
  ASSERT_TRUE(w.options) << w.error;
  EXPECT_EQ(w.options->scene, "field");
  EXPECT_EQ(w.options->levelFile, "l.txt");
  EXPECT_EQ(w.options->width, 720);
  EXPECT_EQ(w.options->height, 1280);
  EXPECT_TRUE(w.options->fullscreen);
  EXPECT_EQ(w.options->screenshot, "s.png");
  EXPECT_FLOAT_EQ(w.options->screenshotAt, 2.5f);
  EXPECT_EQ(w.options->inputScript, "in.txt");
  // A seed that was not given stays distinct from any number, zero included.
  EXPECT_FALSE(parseOptions({}).options->seed.has_value());
  auto e = parseOptions({"--scene", "environment", "--environment", "3", "--assets", "/tmp/a"});
  ASSERT_TRUE(e.options) << e.error;
  EXPECT_EQ(e.options->environment, 3);
  EXPECT_EQ(e.options->assetsDir, "/tmp/a");
  auto a = parseOptions({"--autoplay", "--matches", "50"});
  ASSERT_TRUE(a.options) << a.error;
  EXPECT_TRUE(a.options->autoplay);
  EXPECT_EQ(a.options->matches, 50);
  EXPECT_EQ(parseOptions({"--matches", "2"}).options->matches, 2) << "a person can count matches too";
  EXPECT_FALSE(parseOptions({}).options->autoplay);
  EXPECT_EQ(parseOptions({"--audio-out", "m.wav"}).options->audioOut, "m.wav");
}

TEST(Options, RejectsUnknownAndMalformedValuesWithAMessage) {
  struct Case {
    std::vector<std::string> args;
    // Text that must occur somewhere in the error: the option, the offending value or the allowed
    // range.
    std::string mentions;
  };
  // Several cases sit just past a limit: 4294967296 is 2^32, one more than a 32-bit unsigned seed
  // can hold, and 0.0009 is just under the shortest step of 0.001. Others are fine by themselves
  // but clash with the scene, such as --level without --scene field. In the escape cases each
  // unprintable byte must come back as one question mark, so ESC [2J 0xff is quoted as ?[2J?.
  for (const auto& c : std::vector<Case>{{{"--bogus"}, "--bogus"},
                                         {{"--frames"}, "--frames"},
                                         {{"--frames", "0"}, "--frames"},
                                         {{"--frames", "12x"}, "12x"},
                                         {{"--frames", "-3"}, "-3"},
                                         {{"--environment", "4"}, "4"},
                                         {{"--scene", "match"}, "match"},
                                         {{"--dt", "0"}, "--dt"},
                                         {{"--dt", "nan"}, "nan"},
                                         {{"--dt", "1,5"}, "1,5"},
                                         {{"--dt", "0.5"}, "at most 0.333"},
                                         {{"--dt", "10"}, "at most 0.333"},
                                         {{"--dt", "0.000000001"}, "from 0.001"},
                                         {{"--dt", "0.0009"}, "from 0.001"},
                                         {{"--environment", "\x1b[2J"}, "not '?[2J'"},
                                         {{"--scene", "\x1b[2J\xff"}, "unknown scene '?[2J?'"},
                                         {{"--seed", "4294967296"}, "4294967296"},
                                         {{"--scene", "moon"}, "moon"},
                                         {{"--data-dir", ""}, "--data-dir"},
                                         {{"--size", "540"}, "540"},
                                         {{"--size", "10x10"}, "10x10"},
                                         {{"--size", "540x960x2"}, "540x960x2"},
                                         {{"--screenshot-at", "-1"}, "-1"},
                                         {{"--screenshot-at", "0x10"}, "0x10"},
                                         {{"--level", "a.txt"}, "--scene field"},
                                         {{"--environment", "2"}, "--scene environment"},
                                         {{"--scene", "field", "--environment", "1"}, "--scene environment"},
                                         {{"--input"}, "--input"},
                                         {{"--matches"}, "--matches"},
                                         {{"--audio-out"}, "--audio-out"},
                                         {{"--matches", "0"}, "'0'"},
                                         {{"--matches", "1000001"}, "1000001"},
                                         {{"--autoplay", "--scene", "field"}, "game scene"}}) {
    auto r = parseOptions(c.args);
    EXPECT_FALSE(r.options) << c.args[0];
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
  }
  // Both ends of the range are inclusive; the table above holds values just outside them.
  EXPECT_TRUE(parseOptions({"--dt", "0.333"}).options) << "the longest frame step itself";
  EXPECT_TRUE(parseOptions({"--dt", "0.001"}).options) << "the shortest frame step itself";
}

// The table is the one list of scenes: each of its names is taken, built, and shown by the usage,
// and a wrong name is answered with all of them.
TEST(Options, TakesEverySceneOfTheTableAndNamesThemWhenOneIsWrong) {
  std::set<std::string_view> seen;
  for (const SceneEntry& e : sceneTable()) {
    // insert reports false in second when the name is already in the set, which is how a duplicate
    // shows up.
    EXPECT_TRUE(seen.insert(e.name).second) << e.name << " twice";
    auto r = parseOptions({"--scene", std::string(e.name)});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->scene, e.name);
    EXPECT_NE(e.build, nullptr) << e.name;
    // Compares addresses, not names: the lookup must return the very entry of the table, so
    // sceneTable has to hand out the same storage on every call.
    EXPECT_EQ(findScene(e.name), &e);
    EXPECT_NE(usage().find(" " + std::string(e.name)), std::string::npos) << e.name << " is not in the usage";
  }
  EXPECT_EQ(sceneTable().front().name, Options{}.scene) << "the default comes first";
  auto wrong = parseOptions({"--scene", "moon"});
  // The expected list is built with sceneNames, so it follows the table when scenes are added.
  EXPECT_NE(wrong.error.find("(known: " + sceneNames() + ")"), std::string::npos) << wrong.error;
}
