// The change journal and the transforms that report to it: a moved object reaches every system
// that follows it or anything below it, once until that system looks, and never after it stops
// following.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/scene.h"

using namespace platform;

namespace {

// What a drain hands out, in order.
std::vector<std::pair<std::uint32_t, ChangeMask>> drained(ChangeJournal& j) {
  std::vector<std::pair<std::uint32_t, ChangeMask>> out;
  j.drain([&](std::uint32_t item, ChangeMask what) { out.emplace_back(item, what); });
  return out;
}

using Items = std::vector<std::pair<std::uint32_t, ChangeMask>>;

}  // namespace

TEST(ChangeJournal, ListsEachItemOnceWithEverythingThatChanged) {
  ChangeJournal j;
  j.note(5, Change::Moved);
  j.note(2, Change::Content);
  j.note(5, Change::Content);
  j.note(5, Change::Moved);
  EXPECT_EQ(j.size(), 2u);
  EXPECT_EQ(j.pending(5), Change::Moved | Change::Content);
  EXPECT_EQ(drained(j), (Items{{5, Change::Moved | Change::Content}, {2, Change::Content}}));
  EXPECT_TRUE(j.empty());
  EXPECT_TRUE(drained(j).empty()) << "a drain empties the list";
}

TEST(ChangeJournal, ForgottenItemsLeaveNothingAndTheirNumberCanBeReused) {
  ChangeJournal j;
  for (std::uint32_t i = 0; i < 4; ++i) j.note(i, Change::Moved);
  j.forget(1);
  j.forget(1);   // twice is harmless
  j.forget(99);  // never listed
  EXPECT_EQ(j.size(), 3u);
  EXPECT_EQ(j.pending(1), 0);
  j.note(1, Change::Visibility);  // the number handed to a new item
  EXPECT_EQ(drained(j),
            (Items{{0, Change::Moved}, {3, Change::Moved}, {2, Change::Moved}, {1, Change::Visibility}}));
}

TEST(ChangeJournal, ItemsNotedOrForgottenDuringADrain) {
  ChangeJournal j;
  j.note(0, Change::Moved);
  j.note(1, Change::Moved);
  j.note(2, Change::Moved);
  Items seen;
  j.drain([&](std::uint32_t item, ChangeMask what) {
    seen.emplace_back(item, what);
    if (seen.size() == 1) {
      j.forget(1);               // goes before its turn: skipped
      j.note(2, Change::Layer);  // still to come: called once with both
      j.note(0, Change::Layer);  // already called: called again in this drain
      j.note(7, Change::Holder);
    }
  });
  EXPECT_EQ(
      seen,
      (Items{
          {0, Change::Moved}, {2, Change::Moved | Change::Layer}, {0, Change::Layer}, {7, Change::Holder}}));
  EXPECT_TRUE(j.empty());
  EXPECT_EQ(j.pending(1), 0);
}

// A small hierarchy whose leaves are watched by two systems: root > mid > leaf, and root > other.
struct Tree {
  Scene scene;
  ChangeJournal render, physics;
  GameObject* root = scene.createObject("root");
  GameObject* mid = scene.createObject("mid", root->transform());
  GameObject* leaf = scene.createObject("leaf", mid->transform());
  GameObject* other = scene.createObject("other", root->transform());
  void SetUp() {
    leaf->transform()->addWatcher(render, 1);
    leaf->transform()->addWatcher(physics, 1);
    other->transform()->addWatcher(render, 2);
    // Start from nothing listed.
    render.drain([](std::uint32_t, ChangeMask) {});
    physics.drain([](std::uint32_t, ChangeMask) {});
  }
  void move(GameObject* go) { go->transform()->translate({1, 0, 0}); }
};
struct Watched : ::testing::Test, Tree {
  void SetUp() override { Tree::SetUp(); }
};

TEST_F(Watched, AMovedAncestorReachesEveryWatcherBelowIt) {
  move(root);
  move(root);
  move(mid);
  EXPECT_EQ(drained(render), (Items{{1, Change::Moved}, {2, Change::Moved}}));
  EXPECT_EQ(drained(physics), (Items{{1, Change::Moved}}));
  move(other);
  EXPECT_EQ(drained(render), (Items{{2, Change::Moved}})) << "a sibling's move stays with it";
  EXPECT_TRUE(drained(physics).empty());
  move(leaf);
  EXPECT_EQ(drained(physics), (Items{{1, Change::Moved}}));
}

// The walk of a move stops below a transform that already reported in this epoch; each case is
// something between two moves of the root that must make the second one report again.
TEST_F(Watched, MovesAfterSomethingLookedAreReportedAgain) {
  struct Case {
    const char* name;
    std::function<void(Tree&)> between;
    Items render, physics;  // listed after the second move
  };
  const std::vector<Case> cases = {
      {"nothing: the second move adds nothing",
       [](Tree&) {},
       {{1, Change::Moved}, {2, Change::Moved}},
       {{1, Change::Moved}}},
      {"one system drained",
       [](Tree& w) { w.render.drain([](std::uint32_t, ChangeMask) {}); },
       {{1, Change::Moved}, {2, Change::Moved}},
       {{1, Change::Moved}}},
      {"one item was brought up to date and forgotten",
       [](Tree& w) { w.physics.forget(1); },
       {{1, Change::Moved}, {2, Change::Moved}},
       {{1, Change::Moved}}},
      {"a watcher was added below the moved root",
       [](Tree& w) { w.mid->transform()->addWatcher(w.physics, 4); },
       {{1, Change::Moved}, {2, Change::Moved}},
       {{1, Change::Moved}, {4, Change::Moved}}},
      {"a watcher was removed",
       [](Tree& w) {
         w.other->transform()->removeWatcher(w.render, 2);
         w.render.forget(2);
       },
       {{1, Change::Moved}},
       {{1, Change::Moved}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree w;
    w.SetUp();
    w.move(w.root);
    c.between(w);
    w.move(w.root);
    auto sorted = [](Items v) {
      std::sort(v.begin(), v.end());
      return v;
    };
    EXPECT_EQ(sorted(drained(w.render)), c.render);
    EXPECT_EQ(sorted(drained(w.physics)), c.physics);
  }
}

TEST_F(Watched, ReparentingReportsTheMovedSubtree) {
  GameObject* extra = scene.createObject("extra");
  GameObject* below = scene.createObject("below", extra->transform());
  below->transform()->addWatcher(physics, 6);
  move(root);  // root reports; extra is elsewhere
  extra->transform()->setParent(leaf->transform(), false);
  EXPECT_EQ(physics.pending(6), Change::Moved);
  physics.forget(6);
  move(root);
  EXPECT_EQ(physics.pending(6), Change::Moved) << "the new part of the subtree follows its new ancestor";
}
