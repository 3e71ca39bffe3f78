// Rival names from the names resource.
#include "menu/AiNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/services/resources.h"
#include "platform/ui/atlas.h"
#include "platform/ui/richText.h"
#include "support/tempDir.h"

using AINamesGenerator::AiNames;
using namespace platform;

// Checks how rival names are loaded, drawn and cut to length. AiNames keeps its list in static
// members and reads the file only once, so the state outlives a test; AiNamesProbe clears it and
// the next draw reads again. Tests with their own list go through NamesFile, which swaps the
// assets folder and restores it, while those on the shipped list set and reset the folder by hand.
// Lengths are counted in UTF-16 units throughout.
struct AiNamesProbe {
  static void forget() {
    AiNames::loaded_ = false;
    AiNames::namesList = {};
    AiNames::shortest_ = 0;
  }
};

namespace {

// Points the resources at a folder holding Texts/NamesList.json with the given text (or none),
// and makes the names list load afresh; puts everything back when it goes.
class NamesFile {
 public:
  explicit NamesFile(const char* text) : dir_(test::makeTempDir("names")) {
    std::filesystem::create_directories(dir_ / "Texts");
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // anything reads it. Null leaves no file at all, while "" creates an empty one; the two are
    // separate cases below.
    if (text) std::ofstream(dir_ / "Texts" / "NamesList.json") << text;
    Resources::setAssetsDirectory(dir_);
    AiNamesProbe::forget();
  }
  // Also drops the cached names, so a later test cannot draw from this temporary list.
  ~NamesFile() {
    Resources::setAssetsDirectory({});
    AiNamesProbe::forget();
    std::filesystem::remove_all(dir_);
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace

TEST(AiNames, TheShippedListHasShortNamesOfManyKinds) {
  Resources::setAssetsDirectory(GRAZERS_SOURCE_DIR "/assets");
  AiNamesProbe::forget();
  // Asking for more names than there are throws, so this also requires at least 60 entries.
  auto all = AiNames::GetRandomNames(60);
  EXPECT_EQ(all.size(), 60u);
  Random::initState(5);
  std::set<std::string> seen;
  for (int i = 0; i < 300; ++i) {
    std::string n = AiNames::GetRandomName(7);
    EXPECT_FALSE(n.empty());
    EXPECT_LE(AiNames::utf16Length(n), 7) << n;
    seen.insert(n);
  }
  EXPECT_GT(seen.size(), 20u) << "draws spread over the list";
  bool anyLong = false, anySpace = false, anyNonLatin = false;
  for (int i = 0; i < 500; ++i) {
    std::string n = AiNames::GetRandomName();
    anyLong |= AiNames::utf16Length(n) > 7;
    anySpace |= n.find(' ') != std::string::npos;
    // In UTF-8, bytes from 0xE0 up start characters of three or four bytes, so CJK and Hangul
    // count but accented Latin letters, which take two, do not. The cast is needed because plain
    // char may be signed and would then never reach 0xE0.
    anyNonLatin |=
        std::any_of(n.begin(), n.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xE0; });
  }
  EXPECT_TRUE(anyLong);
  EXPECT_TRUE(anySpace);
  EXPECT_TRUE(anyNonLatin);
  Resources::setAssetsDirectory({});
  AiNamesProbe::forget();
}

// Rival names show on the scoreboard in regular and bold: every code point of every shipped name
// must come from a font of the chain (DejaVu lacks CJK and Hangul), never the missing-glyph box.
TEST(AiNames, EveryShippedNameDrawsFromTheFontChain) {
  Resources::setAssetsDirectory(GRAZERS_SOURCE_DIR "/assets");
  // Loaded directly, past the list AiNames keeps, so the folder can be reset right away and there
  // is nothing to forget.
  auto list = Resources::loadJson<AiNames::NamesList>(AiNames::resourcePath);
  Resources::setAssetsDirectory({});
  ASSERT_TRUE(list);
  ASSERT_GT(list->names.size(), 50u);
  UiAtlas& atlas = UiAtlas::shared();
  ASSERT_TRUE(atlas.hasFonts());
  int checked = 0;
  for (const std::string& name : list->names)
    for (char32_t cp : decodeUtf8(name)) {
      // A space has no ink, so the check for an empty glyph would fail on it.
      if (cp == U' ') continue;
      for (bool bold : {false, true}) {
        EXPECT_TRUE(atlas.covers(cp, bold)) << name << ": U+" << std::hex << static_cast<int>(cp);
        EXPECT_FALSE(atlas.glyph(cp, bold).empty) << name;
      }
      ++checked;
    }
  // Keeps the test from passing merely because decoding gave no characters.
  EXPECT_GT(checked, 200);
}

TEST(AiNames, RandomNamesAreDistinctEntries) {
  NamesFile f(R"({"names": ["Ann", "Bob", "Cy", "Bob"]})");
  EXPECT_TRUE(AiNames::GetRandomNames(0).empty());
  Random::initState(1);
  auto all = AiNames::GetRandomNames(4);
  // The draw order is random, so the names are sorted before comparing.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<std::string>{"Ann", "Bob", "Bob", "Cy"}))
      << "each entry once; a repeated name both times";
  try {
    AiNames::GetRandomNames(5);
    FAIL() << "more names than the list holds";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Asking for more random names than there actually are!");
  }
  EXPECT_EQ(AiNames::GetRandomNames(4).size(), 4u) << "the list is unchanged by the failure";
}

// Units are neither bytes nor characters: ë is one unit but two bytes, and the emoji is one
// character but two units. Cutting "😀ab" to 3 therefore keeps the emoji and the a, while a cut to
// 1 leaves nothing.
TEST(AiNames, LengthsCountUtf16UnitsAndCutsKeepCharactersWhole) {
  struct Case {
    const char* text;
    int units;
    int cutTo;
    const char* cut;
  };
  const Case cases[] = {
      {"Maximiliano", 11, 7, "Maximil"},
      {"Zoë", 3, 2, "Zo"},
      {"서연", 2, 1, "서"},
      {"😀ab", 4, 1, ""},  // a surrogate pair is not split
      {"😀ab", 4, 3, "😀a"},
      {"", 0, 3, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AiNames::utf16Length(c.text), c.units) << c.text;
    EXPECT_EQ(AiNames::cutToUtf16(c.text, c.cutTo), c.cut) << c.text;
  }
}

TEST(AiNames, NoNameShortEnoughGivesACutName) {
  // Both names have 11 units, so none fits in 7 and one of them is cut instead: Bartholomew
  // becomes Barthol.
  NamesFile f(R"({"names": ["Bartholomew", "Maximiliano"]})");
  Random::initState(3);
  for (int i = 0; i < 10; ++i) {
    std::string n = AiNames::GetRandomName(7);
    EXPECT_TRUE(n == "Barthol" || n == "Maximil") << n;
  }
  EXPECT_EQ(AiNames::GetRandomName(0), "");
}

// Three draws follow each bad list, yet only one line is logged: a failed load counts as done and
// is not tried again until the list is forgotten, which NamesFile does for each case.
TEST(AiNames, EmptyOrBrokenListsGiveEmptyNamesAndOneLogLine) {
  const char* cases[] = {
      nullptr,                 // no file
      "",                      // empty text
      R"({"names": []})",      // no names
      R"({"names": [1, 2]})",  // wrong type
      R"({"names": ["a", )",   // cut off
  };
  for (const char* text : cases) {
    NamesFile f(text);
    LogCapture log;
    EXPECT_EQ(AiNames::GetRandomName(7), "");
    EXPECT_EQ(AiNames::GetRandomName(), "");
    EXPECT_TRUE(AiNames::GetRandomNames(0).empty());
    ASSERT_EQ(log.lines().size(), 1u) << (text ? text : "(no file)");
    EXPECT_NE(log.lines()[0].text.find("NamesList"), std::string::npos) << log.lines()[0].text;
  }
}

TEST(AiNames, TheListIsReadOnceAndKept) {
  NamesFile f(R"({"names": ["Ann"]})");
  EXPECT_EQ(AiNames::GetRandomName(), "Ann");
  // The folder changes without forgetting the list, so a second read would find no file and give
  // an empty name.
  Resources::setAssetsDirectory("/nonexistent");
  EXPECT_EQ(AiNames::GetRandomName(), "Ann") << "no second read";
}
