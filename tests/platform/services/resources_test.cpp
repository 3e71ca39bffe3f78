/*
 * Tests loading assets by path and turning JSON text into plain structs. The fixture builds a
 * temporary assets folder, points the Resources class at it, and puts the default back afterwards,
 * because that setting is static and outlives a test. Text goes from a file written by put()
 * through Resources::loadText or loadJson, or straight from a literal into Json::parse, and ends
 * in a record whose fields are compared. Failures are checked through JsonError: bad syntax must
 * give file, line and column, while a value of the wrong kind must give the member's dotted name.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/services/services.h"
#include "support/tempDir.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct NamesList {
  std::vector<std::string> names;
};
PLATFORM_JSON_RECORD(NamesList, names)

struct Settings {
  struct Window {
    int width = 640;
    int height = 480;
    // This form of the macro sits inside the class body, whereas the other two records are listed
    // after their closing brace. Window has to be readable by itself because Settings holds it
    // both directly and in a vector.
    PLATFORM_JSON_RECORD_MEMBERS(Window, width, height)
  };
  std::string title = "untitled";
  float speed = 1.5f;
  bool fullscreen = false;
  Window window;
  std::vector<Window> extra;
  std::map<std::string, int> limits;
};
PLATFORM_JSON_RECORD(Settings, title, speed, fullscreen, window, extra, limits)

class Assets : public testing::Test {
 protected:
  void SetUp() override {
    root_ = test::makeTempDir("assets");
    // The assets folder is one level below the temporary root, so a test can place a file outside
    // it that TearDown still removes.
    dir_ = root_ / "assets";
    fs::create_directories(dir_);
    Resources::setAssetsDirectory(dir_);
  }
  void TearDown() override {
    // An empty path selects the default folder again. Without this, later tests would look in a
    // folder that the next line deletes.
    Resources::setAssetsDirectory({});
    fs::remove_all(root_);
  }
  // Writes in binary so that byte-order marks and newlines reach the disk unchanged. The stream is
  // a temporary that closes at the end of its statement, so the file is complete when put()
  // returns.
  void put(const fs::path& relative, const std::string& text) {
    fs::path p = dir_ / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  fs::path root_, dir_;
};

}  // namespace

TEST_F(Assets, TextResourcesAreFoundByTheirExtensionlessPath) {
  put("Texts/NamesList.json", R"({"names": ["Ann", "Bo"]})");
  put("Levels/level1.txt", "\xEF\xBB\xBFoyz\nzzo\n");
  put("Levels/notes.md", "direct");
  // Lands in root_, beside the assets folder. The file really exists, so the empty result for
  // "../outside" below comes from the path rule and not from a missing file.
  put("../outside.txt", "secret");

  EXPECT_EQ(Resources::find("Texts/NamesList"), dir_ / "Texts/NamesList.json");
  EXPECT_EQ(Resources::loadText("Texts/NamesList"), R"({"names": ["Ann", "Bo"]})");
  EXPECT_EQ(Resources::loadText("Levels/level1"), "oyz\nzzo\n");  // byte-order mark dropped
  EXPECT_EQ(Resources::loadText("Levels/notes.md"), "direct");
  // Besides a plain missing name, these are a folder, the assets folder itself, and a path that
  // goes through a file as if it were a folder.
  for (const char* absent : {"Texts/Missing", "Texts", "", "Texts/NamesList/x"})
    EXPECT_FALSE(Resources::loadText(absent)) << absent;
  // Paths stay inside the assets folder, whatever they spell.
  for (const char* escaping : {"../outside", "Texts/../../outside", "/etc/hostname", "/etc/passwd"})
    EXPECT_FALSE(Resources::loadText(escaping)) << escaping;
}

TEST_F(Assets, TheDefaultFolderIsBesideTheExecutable) {
  Resources::setAssetsDirectory({});
  // On Linux /proc/self/exe is a link to the running program, so the expected folder does not
  // depend on the working directory.
  EXPECT_EQ(Resources::assetsDirectory(), fs::read_symlink("/proc/self/exe").parent_path() / "assets");
  Resources::setAssetsDirectory(dir_);
  EXPECT_EQ(Resources::assetsDirectory(), dir_);
}

TEST_F(Assets, JsonRecordsReadMembersByFieldName) {
  // "unused" matches no field of NamesList and must be passed over without an error.
  put("Texts/NamesList.json", "{\"names\": [\"Ann\", \"Bo Lee\", \"\xC3\x89mile\"], \"unused\": 3}");
  auto list = Resources::loadJson<NamesList>("Texts/NamesList");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->names, (std::vector<std::string>{"Ann", "Bo Lee", "\xC3\x89mile"}));
  EXPECT_FALSE(Resources::loadJson<NamesList>("Texts/Absent"));

  // Absent and null members keep the record's own values.
  auto s = Json::parse<Settings>(R"({"speed": 2, "title": null, "window": {"height": 720},
                                     "extra": [{"width": 1}], "limits": {"a": 1, "b": 2}})",
                                 "settings.json");
  EXPECT_EQ(s.title, "untitled");
  // The JSON holds the integer 2, which a float member accepts.
  EXPECT_EQ(s.speed, 2.0f);
  EXPECT_FALSE(s.fullscreen);
  EXPECT_EQ(s.window.width, 640);
  EXPECT_EQ(s.window.height, 720);
  ASSERT_EQ(s.extra.size(), 1u);
  EXPECT_EQ(s.extra[0].width, 1);
  // Defaults also apply inside array elements: the element gives just a width, so its height stays
  // 480.
  EXPECT_EQ(s.extra[0].height, 480);
  EXPECT_EQ(s.limits.at("b"), 2);

  // Writing and reading back gives the same record.
  auto again = Json::parse<Settings>(Json::write(s), "written");
  // Compares the written texts, so Settings needs no equality operator.
  EXPECT_EQ(Json::write(again), Json::write(s));
}

TEST_F(Assets, MalformedJsonNamesTheFileLineAndColumn) {
  struct Case {
    const char* text;
    size_t line, column;
  };
  // Columns start at 1. In the first case the stray comma is column 20 and the bracket that does
  // not fit is column 21. A tab counts as one column: in the "tru" case it is column 1, the word
  // ends at 13, and the space that breaks it is 14.
  const Case cases[] = {
      {"{\"names\": [\"a\", \"b\",]}", 1, 21},
      // The position is the last character read: the end of the token that does not fit.
      {"{\n  \"names\": [\n    \"a\"\n    \"b\"\n  ]\n}", 4, 7},
      {"{\"names\": [\"a\"", 1, 15},  // ends early: the position is the end
      {"", 1, 1},
      {"{\"names\": []}}", 1, 14},
      {"{\n\t\"names\": tru }", 2, 14},
      {"{\"names\": [\"unterminated]}", 1, 27},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    put("Texts/Bad.json", c.text);
    try {
      Resources::loadJson<NamesList>("Texts/Bad");
      ADD_FAILURE() << "no error";
    } catch (const JsonError& e) {
      // The error must carry the full path with its extension, not the short resource name that
      // was asked for.
      const std::string file = (dir_ / "Texts/Bad.json").string();
      EXPECT_EQ(e.source(), file);
      EXPECT_EQ(e.line(), c.line);
      EXPECT_EQ(e.column(), c.column);
      EXPECT_TRUE(std::string(e.what()).starts_with(file + ":" + std::to_string(c.line) + ":" +
                                                    std::to_string(c.column) + ": "))
          << e.what();
      EXPECT_EQ(std::string(e.what()).find("[json.exception"), std::string::npos) << e.what();
    }
  }
}

TEST_F(Assets, MembersOfTheWrongKindNameTheMember) {
  struct Case {
    const char* text;
    const char* member;
  };
  // The dotted name leaves out array positions: the second element of "extra" fails, yet the name
  // is "extra.height". When the root itself has the wrong kind, the name is empty.
  const Case cases[] = {
      {R"({"title": 3})", "title"},
      {R"({"window": {"width": "wide"}})", "window.width"},
      {R"({"window": [1, 2]})", "window"},
      {R"({"extra": [{"width": 1}, {"height": "tall"}]})", "extra.height"},
      {R"([1, 2, 3])", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      Json::parse<Settings>(c.text, "settings.json");
      ADD_FAILURE() << "no error";
    } catch (const JsonError& e) {
      EXPECT_EQ(e.member(), c.member);
      // The text is valid JSON here, so there is no position to report and the line stays 0.
      EXPECT_EQ(e.line(), 0u);
      EXPECT_TRUE(std::string(e.what()).starts_with("settings.json: ")) << e.what();
      // The root case has no member name, so there is nothing quoted to look for in its message.
      if (*c.member) {
        EXPECT_NE(std::string(e.what()).find(std::string("\"") + c.member + "\""), std::string::npos)
            << e.what();
      }
    }
  }
  // A names list given as a text is not a list.
  try {
    Json::parse<NamesList>(R"({"names": "Ann"})", "n.json");
    ADD_FAILURE() << "no error";
  } catch (const JsonError& e) {
    EXPECT_EQ(e.member(), "names");
    EXPECT_NE(std::string(e.what()).find("array"), std::string::npos) << e.what();
  }
  try {
    Json::parse<NamesList>("[]", "n.json");
    ADD_FAILURE() << "no error";
  } catch (const JsonError& e) {
    EXPECT_STREQ(e.what(), "n.json: expected an object, found an array");
  }
}
