// Behaviour every backend shares: round trips, presence, defaults, kinds, deletion, odd keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "platform/storage/storage.h"
#include "support/tempDir.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct Backend {
  const char* name;
  // Called once in SetUp and again for each reopen, so it must lead to the same data when given
  // the same folder, if the backend keeps data at all.
  std::function<std::unique_ptr<KeyValueStore>(const fs::path& dir)> open;
};

// Each TEST_P below runs once for every backend listed at the end of the file, with a folder of
// its own.
class AnyStore : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    dir_ = test::makeTempDir("store");
    store_ = GetParam().open(dir_);
  }
  void TearDown() override {
    // The store is closed before its folder is deleted.
    store_.reset();
    fs::remove_all(dir_);
  }
  // Drops the store and opens the same one again (a file backend reads what it kept).
  void reopen() {
    // The old store must be closed first. Assigning directly would open the second one while the
    // first still had the file open.
    store_.reset();
    store_ = GetParam().open(dir_);
  }
  KeyValueStore& store() { return *store_; }
  // Decided by the name: a backend called anything but "memory" is expected to keep its data.
  bool keepsAcrossReopen() const { return std::string(GetParam().name) != "memory"; }

  fs::path dir_;
  std::unique_ptr<KeyValueStore> store_;
};

const std::string longText(100000, 'x');
// The length is given because building from the literal alone would stop at the zero byte.
const std::string withNul("a\0b", 3);

}  // namespace

TEST_P(AnyStore, IntsAndTextsRoundTrip) {
  const int ints[] = {0, 1, -1, 42, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
  // The accented word is split into two literals because its next letter, e, is a hex digit and
  // would be read as part of the escape before it.
  const std::string texts[] = {"",
                               "#0$,#1$,#3$",
                               ",#0=12.5,#2=47.33333",
                               "Gr\xC3\xBC\xC3\x9F"
                               "e \xF0\x9F\x90\x91",
                               longText,
                               withNul};
  // Round 0 writes and reads back in the same store. Round 1 reopens and reads again without
  // writing, so those values come from what was kept.
  for (int round = 0; round < (keepsAcrossReopen() ? 2 : 1); ++round) {
    if (round == 0) {
      for (int i : ints) store().setInt("int" + std::to_string(i), i);
      for (size_t i = 0; i < std::size(texts); ++i) store().setString("text" + std::to_string(i), texts[i]);
    } else {
      reopen();
    }
    // The default 7 is not among the tested numbers, so a lost entry cannot pass for a stored one.
    for (int i : ints) EXPECT_EQ(store().getInt("int" + std::to_string(i), 7), i) << i << " round " << round;
    for (size_t i = 0; i < std::size(texts); ++i)
      EXPECT_EQ(store().getString("text" + std::to_string(i), "?"), texts[i]) << i << " round " << round;
  }
}

TEST_P(AnyStore, AbsentKeysAndOtherKindsGiveTheDefault) {
  EXPECT_FALSE(store().hasKey("level"));
  EXPECT_EQ(store().getInt("level"), 0);
  EXPECT_EQ(store().getInt("level", 1), 1);
  EXPECT_EQ(store().getString("playerBestProgress"), "");
  EXPECT_EQ(store().getString("_lvlUnlock", "#0$"), "#0$");

  store().setString("text", "5");
  store().setInt("number", 5);
  // An empty text and a zero are real entries: hasKey reports them, and the caller's default must
  // not replace them.
  store().setString("emptyText", "");
  store().setInt("zero", 0);
  for (int round = 0; round < (keepsAcrossReopen() ? 2 : 1); ++round) {
    if (round) reopen();
    EXPECT_TRUE(store().hasKey("text"));
    EXPECT_TRUE(store().hasKey("emptyText"));
    EXPECT_TRUE(store().hasKey("zero"));
    // The text "5" is not converted to a number; asking for the wrong kind gives the default, as
    // for a missing key.
    EXPECT_EQ(store().getInt("text", -1), -1);
    EXPECT_EQ(store().getString("number", "none"), "none");
    EXPECT_EQ(store().getString("emptyText", "none"), "");
    EXPECT_EQ(store().getInt("zero", 9), 0);
  }

  // A write replaces the kind too.
  store().setInt("text", 3);
  // The key now holds a number, so reading it as text falls back to the default.
  EXPECT_EQ(store().getInt("text"), 3);
  EXPECT_EQ(store().getString("text", "d"), "d");
}

TEST_P(AnyStore, DeleteKeyAndDeleteAll) {
  store().setInt("_coins", 10);
  store().setInt("animalIndex", 2);
  store().setString("_lvlUnlock", "#0$");
  store().deleteKey("_coins");
  // Deleting a key that does not exist is allowed and changes nothing.
  store().deleteKey("never there");
  if (keepsAcrossReopen()) reopen();
  EXPECT_FALSE(store().hasKey("_coins"));
  EXPECT_EQ(store().getInt("_coins"), 0);
  EXPECT_EQ(store().getInt("animalIndex"), 2);
  // Keys come back sorted by character code, where the underscore precedes the small letters.
  EXPECT_EQ(store().keys(), (std::vector<std::string>{"_lvlUnlock", "animalIndex"}));

  store().deleteAll();
  if (keepsAcrossReopen()) reopen();
  EXPECT_TRUE(store().keys().empty());
  // Clearing must leave a store that can still be written and reopened.
  store().setInt("after", 1);
  if (keepsAcrossReopen()) reopen();
  EXPECT_EQ(store().getInt("after"), 1);
}

// Keys and values are data, whatever characters they hold.
TEST_P(AnyStore, KeysWithQuotesAndSemicolonsAreStoredAsTheyAre) {
  // Several keys would change the table if pasted into an SQL statement, and "?1" looks like a
  // parameter. The empty key and one with a zero byte inside are valid too.
  const std::string keys[] = {"'",
                              "\"",
                              "'; DROP TABLE prefs; --",
                              "\"); DELETE FROM prefs; --",
                              "a;b",
                              "?1",
                              "%_*",
                              "key with spaces",
                              "",
                              withNul};
  for (const auto& k : keys) {
    store().setString(k, k + " value");
    store().setInt(k + "#n", static_cast<int>(k.size()));
  }
  if (keepsAcrossReopen()) reopen();
  // Ten keys with a text and a "#n" number each make 20 entries; a smaller count would mean that
  // two keys had been merged.
  EXPECT_EQ(store().keys().size(), 2 * std::size(keys));
  for (const auto& k : keys) {
    EXPECT_EQ(store().getString(k), k + " value") << k;
    EXPECT_EQ(store().getInt(k + "#n", -1), static_cast<int>(k.size())) << k;
  }
  store().deleteKey("'; DROP TABLE prefs; --");
  if (keepsAcrossReopen()) reopen();
  // Exactly one entry goes, leaving 19, so the deleted key was matched as a whole and not run as
  // SQL.
  EXPECT_EQ(store().keys().size(), 2 * std::size(keys) - 1);
  EXPECT_EQ(store().getString("\""), "\" value");
}

// Both SQLite entries run the same tests, the second with the PowerLoss setting. The last function
// uses the backend's name as the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(
    Backends, AnyStore,
    testing::Values(Backend{"memory", [](const fs::path&) { return std::make_unique<MemoryStore>(); }},
                    Backend{"sqlite",
                            [](const fs::path& dir) {
                              return std::make_unique<SqliteStore>(dir / "store.sqlite3");
                            }},
                    Backend{"sqliteSynced",
                            [](const fs::path& dir) {
                              return std::make_unique<SqliteStore>(dir / "store.sqlite3",
                                                                   Durability::PowerLoss);
                            }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Storage, FallsBackToMemoryAndScopedStoresNest) {
  // Nothing is installed in this test yet, and the store must still be usable.
  Storage::store().setInt("x", 1);
  EXPECT_EQ(Storage::store().getInt("x"), 1);
  {
    MemoryStore outer;
    Storage::ScopedStore useOuter(outer);
    EXPECT_FALSE(Storage::store().hasKey("x"));
    Storage::store().setInt("y", 2);
    {
      MemoryStore inner;
      Storage::ScopedStore useInner(inner);
      // The inner scope hides the outer store completely; a missing key is not looked up there.
      EXPECT_FALSE(Storage::store().hasKey("y"));
    }
    // Leaving the inner scope brings back the outer store, not the one at the bottom.
    EXPECT_EQ(&Storage::store(), &outer);
    EXPECT_EQ(outer.getInt("y"), 1 + 1);
  }
  EXPECT_EQ(Storage::store().getInt("x"), 1);

  // Installing while a scoped store is in use: the restore goes to the new one, not the freed one.
  MemoryStore scoped;
  {
    Storage::ScopedStore use(scoped);
    // Replaces the store underneath while a scope covers it. The earlier one, which holds "x", is
    // gone after this, so the scope must not return to a pointer it remembered.
    Storage::install(std::make_unique<MemoryStore>());
    EXPECT_EQ(&Storage::store(), &scoped) << "a scope lasts until it ends";
  }
  EXPECT_NE(&Storage::store(), &scoped);
  // "x" was in the replaced store, so its absence shows that the new one is now in use.
  EXPECT_FALSE(Storage::store().hasKey("x"));
  Storage::store().setInt("z", 3);
  EXPECT_EQ(Storage::store().getInt("z"), 3);
}
