/*
 * Feeds argument lists straight to the option parser, with no process started, and checks both
 * outcomes: filled-in options, or no options and an error text naming the culprit.
 */
#include <gtest/gtest.h>

#include "game/options.h"

using namespace grazers;

TEST(Options, ParsesTheRunSettings) {
  auto r = parseOptions({"--headless", "--frames", "120", "--dt", "0.0166667", "--seed", "1", "--data-dir", "/tmp/x"});
  // Stops the test here on a failed parse, since the lines below dereference the optional.
  ASSERT_TRUE(r.options) << r.error;
  EXPECT_TRUE(r.options->headless);
  EXPECT_EQ(r.options->frames, 120);
  EXPECT_FLOAT_EQ(r.options->dt, 0.0166667f);
  EXPECT_EQ(r.options->seed, 1u);
  EXPECT_EQ(r.options->dataDir, "/tmp/x");
  EXPECT_TRUE(parseOptions({"--help"}).options->help);
  // Without the flag the seed stays empty, so a caller can tell no seed from a seed of 0.
  EXPECT_FALSE(parseOptions({}).options->seed.has_value());
}

TEST(Options, RejectsUnknownAndMalformedValuesWithAMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  // "12x" begins with a valid number, so the whole text must parse; nan would slip past a plain
  // "<= 0" test; 4294967296 is 2^32, one more than 32 bits hold.
  for (const auto& c : std::vector<Case>{{{"--bogus"}, "--bogus"},
                                         {{"--frames"}, "--frames"},
                                         {{"--frames", "0"}, "--frames"},
                                         {{"--frames", "12x"}, "12x"},
                                         {{"--frames", "-3"}, "-3"},
                                         {{"--dt", "0"}, "--dt"},
                                         {{"--dt", "nan"}, "nan"},
                                         {{"--dt", "1,5"}, "1,5"},
                                         {{"--seed", "4294967296"}, "4294967296"},
                                         {{"--scene", "moon"}, "moon"},
                                         {{"--data-dir", ""}, "--data-dir"}}) {
    auto r = parseOptions(c.args);
    EXPECT_FALSE(r.options) << c.args[0];
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
  }
}
