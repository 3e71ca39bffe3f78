// The unlocked-levels record the start menu keeps in the saved store.
#include <gtest/gtest.h>

#include <filesystem>

#include "menu/StartMenu.h"
#include "platform/scene/scene.h"
#include "platform/storage/storage.h"
#include "support/tempDir.h"

using namespace platform;

namespace {

// Members are built top to bottom and destroyed in reverse. The scoped store is therefore in place
// before the menu is created and is released after the scene has gone, while mem, which it is
// built from, outlives both.
struct UnlockRecord : ::testing::Test {
  MemoryStore mem;
  Storage::ScopedStore use{mem};
  Scene scene;
  StartMenu* menu = scene.createObject("menu")->addComponent<StartMenu>();
  std::string record() const { return mem.getString("_lvlUnlock"); }
};

}  // namespace

TEST_F(UnlockRecord, AFreshStoreHasLevelZeroAloneAndWritesNothingUntilAnUnlock) {
  EXPECT_TRUE(menu->isLevelUnlocked(0));
  for (int i : {1, 2, 3, -1}) EXPECT_FALSE(menu->isLevelUnlocked(i)) << i;
  EXPECT_FALSE(mem.hasKey("_lvlUnlock"));

  menu->unlockLevel(2);
  // The first unlock also writes out level 0, which until then was implied by the missing key. An
  // entry is the level between # and $, and commas separate the entries.
  EXPECT_EQ(record(), "#0$,#2$");
  EXPECT_TRUE(menu->isLevelUnlocked(0));
  EXPECT_FALSE(menu->isLevelUnlocked(1));
  EXPECT_TRUE(menu->isLevelUnlocked(2));
  menu->unlockLevel(3);
  EXPECT_EQ(record(), "#0$,#2$,#3$");
}

TEST_F(UnlockRecord, EntriesOfDifferentLevelsNeverMatchEachOther) {
  struct Case {
    const char* stored;
    int level;
    bool unlocked;
  };
  // Both marks matter: the closing $ keeps level 2 from matching in #21$, and the leading # keeps
  // it from matching in #12$. A stored text such as #10$ without its own #0$ entry leaves level 0
  // locked.
  const Case cases[] = {
      {"#0$,#11$", 1, false}, {"#0$,#11$", 11, true}, {"#0$,#1$", 11, false}, {"#0$,#21$", 2, false},
      {"#0$,#12$", 2, false}, {"#10$", 0, false},     {"#10$", 1, false},     {"", 0, false},
  };
  for (const Case& c : cases) {
    mem.setString("_lvlUnlock", c.stored);
    EXPECT_EQ(menu->isLevelUnlocked(c.level), c.unlocked) << c.stored << " level " << c.level;
  }
}

TEST_F(UnlockRecord, AnUnlockAppendsWithoutLookingAndAnUnreadableRecordReadsAsLevelZero) {
  menu->unlockLevel(1);
  menu->unlockLevel(1);
  EXPECT_EQ(record(), "#0$,#1$,#1$") << "callers unlock only locked levels";

  // A number where the text should be reads as the default, and the next unlock writes a text.
  mem.setInt("_lvlUnlock", 7);
  EXPECT_TRUE(menu->isLevelUnlocked(0));
  menu->unlockLevel(3);
  EXPECT_EQ(record(), "#0$,#3$");
}

TEST(UnlockRecordFile, UnlockedLevelsSurviveARestart) {
  std::filesystem::path dir = test::makeTempDir("unlock");
  {
    // The inner block destroys the scene and the store before the second block opens the same
    // file, so the level found there must have come from disk.
    SqliteStore file(dir / "store.sqlite3");
    Storage::ScopedStore use(file);
    Scene scene;
    scene.createObject("menu")->addComponent<StartMenu>()->unlockLevel(2);
  }
  {
    SqliteStore file(dir / "store.sqlite3");
    Storage::ScopedStore use(file);
    Scene scene;
    auto* menu = scene.createObject("menu")->addComponent<StartMenu>();
    EXPECT_TRUE(menu->isLevelUnlocked(2));
    EXPECT_FALSE(menu->isLevelUnlocked(1));
    EXPECT_EQ(file.getString("_lvlUnlock"), "#0$,#2$");
  }
  // Runs after both blocks, when no store still has its file in this directory open.
  std::filesystem::remove_all(dir);
}
