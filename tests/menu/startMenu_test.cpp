// The start menu: buying levels with coins, the price and best-share panel, the locked level,
// the animal previews, play, and the coin key.
#include <gtest/gtest.h>

#include "menuScene.h"
#include "platform/core/log.h"
#include "support/matchScene.h"

using namespace platform;
using namespace menutest;

// With no coins and no record the menu opens level 0 for free and prices the next one. The price
// text is coins owned over coins needed, so 0/20 means level 1 costs 20.
TEST(StartMenuStart, AFreshStoreShowsLevelZeroItsPriceAndANoughtBest) {
  MenuScene m;
  m.frame();
  EXPECT_EQ(zScrollController::selectedIndex, 0);
  EXPECT_FLOAT_EQ(m.rig->z(), 0) << "the carousel rests on card 0";
  EXPECT_EQ(m.price->text(), "0/20");
  EXPECT_EQ(m.mirror->text(), "0/20");
  EXPECT_TRUE(m.pricePanel->activeSelf());
  EXPECT_EQ(m.best->text(), "Best 0.00%");
  EXPECT_TRUE(m.bar->transform()->parent()->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(m.bar->fillAmount(), 0);
  EXPECT_TRUE(m.animalParent->gameObject()->activeSelf());
  EXPECT_FALSE(m.lock->activeSelf());
  EXPECT_TRUE(m.animalButtons->activeSelf());
  // The key itself is looked for, so the selection must have been written rather than merely
  // reading as 0.
  EXPECT_TRUE(m.store.hasKey("_currentEnvironment"));
  EXPECT_EQ(m.environment(), 0);
  EXPECT_EQ(m.unlocked(), "(none)") << "level 0 needs no entry written";
  EXPECT_EQ(m.coins(), 0);
  // The preview and the lock sit on the selected card.
  EXPECT_EQ(m.animalParent->parent(), m.card(0));
  EXPECT_EQ(m.lock->transform()->parent(), m.card(0));
  EXPECT_TRUE(m.animalParent->localPosition() == Vector3(0, 0.55f, -0.05f));
  EXPECT_TRUE(m.lock->transform()->localPosition() == Vector3(0, 0.55f, -0.05f));
}

// On its first frame the menu buys what it can from the lowest level up, then moves the carousel
// to the highest unlocked level and stores that as the environment.
TEST(StartMenuStart, BuysWhatTheCoinsPayForAndLandsOnTheHighestUnlockedLevel) {
  struct Case {
    const char* what;
    int coins;
    // A level is recorded as its number between # and $. The closing mark keeps levels apart:
    // "#1$" does not occur in "#11$", so an entry for 11 does not unlock 1.
    const char* stored;  // null: no record yet
    const char* record;  // afterwards
    int coinsLeft;
    int selected;
    // The price belongs to the level after the highest unlocked one. With level 3 unlocked nothing
    // follows, so the panel hides even when levels 1 and 2 are still unbought.
    const char* price;  // null: the price panel is hidden
  };
  // Levels 1, 2 and 3 cost 20, 50 and 80. So 25 coins leave 5, 70 pay for two levels exactly and
  // 150 for all three. A purchase is appended to the record, which is why buying level 1 after
  // level 2 gives "#0$,#2$,#1$", in order of purchase rather than of level.
  const Case cases[] = {
      {"too few for level 1", 19, nullptr, "(none)", 19, 0, "19/20"},
      {"level 1 bought", 25, nullptr, "#0$,#1$", 5, 1, "5/50"},
      {"levels 1 and 2 bought", 70, nullptr, "#0$,#1$,#2$", 0, 2, "0/80"},
      {"every level bought", 150, nullptr, "#0$,#1$,#2$,#3$", 0, 3, nullptr},
      {"a cheap level bought below an unlocked one", 25, "#0$,#2$", "#0$,#2$,#1$", 5, 2, "5/80"},
      // The first pass goes on past a level it cannot pay for.
      {"an unlocked level past an unaffordable one", 5, "#0$,#3$", "#0$,#3$", 5, 3, nullptr},
      {"level 11's entry is not level 1's", 0, "#0$,#11$", "#0$,#11$", 0, 0, "0/20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuOptions o;
    o.coins = c.coins;
    o.unlocked = c.stored;
    MenuScene m(o);
    m.frame();
    EXPECT_EQ(m.unlocked(), c.record);
    EXPECT_EQ(m.coins(), c.coinsLeft);
    EXPECT_EQ(zScrollController::selectedIndex, c.selected);
    EXPECT_EQ(m.environment(), c.selected);
    // The rig slides back by one card step for each level, so card 0 rests at 0 and card 2 at
    // minus two steps.
    EXPECT_FLOAT_EQ(m.rig->z(), -kCardStep * c.selected);
    EXPECT_EQ(m.pricePanel->activeSelf(), c.price != nullptr);
    if (c.price) {
      EXPECT_EQ(m.price->text(), c.price);
      EXPECT_EQ(m.mirror->text(), c.price);
    }
  }
}

// The 25 coins buy level 1 at the start, which leaves levels 0 and 1 open and 2 and 3 locked for
// the steps below.
TEST(StartMenuLevels, ALockedLevelShowsTheLockStoresTheEnvironmentAndPlayFallsBack) {
  MenuOptions o;
  o.coins = 25;
  MenuScene m(o);
  m.frame();
  ASSERT_EQ(zScrollController::selectedIndex, 1);
  // No frame runs between this call and the checks, so the menu has to react within SetSelected
  // itself.
  m.rig->carousel->SetSelected(3);
  EXPECT_EQ(m.environment(), 3) << "stored even though the level is locked";
  EXPECT_FALSE(m.bar->transform()->parent()->gameObject()->activeSelf());
  EXPECT_FALSE(m.animalParent->gameObject()->activeSelf());
  EXPECT_FALSE(m.animalButtons->activeSelf());
  EXPECT_TRUE(m.lock->activeSelf());
  EXPECT_EQ(m.lock->transform()->parent(), m.card(3));
  // The price does not follow the selection: with card 3 in front it still names level 2, the next
  // one to buy.
  EXPECT_EQ(m.price->text(), "5/50");

  // Going back to an unlocked level must undo all of the above, and the previews move to that card
  // again.
  m.rig->carousel->SetSelected(0);
  EXPECT_TRUE(m.animalParent->gameObject()->activeSelf());
  EXPECT_FALSE(m.lock->activeSelf());
  EXPECT_TRUE(m.animalButtons->activeSelf());
  EXPECT_EQ(m.animalParent->parent(), m.card(0));

  // Selecting level 2 stores a locked environment, so play has to replace it with level 1 before
  // the match loads.
  m.rig->carousel->SetSelected(2);
  m.menu->onPlayButtonClick();
  EXPECT_TRUE(m.loading->activeSelf());
  EXPECT_FALSE(m.settings->activeSelf());
  // The two waits straddle the half second: 0.4 s is too early, and 0.6 s in total is past it.
  m.seconds(0.4f);
  EXPECT_FALSE(m.info->activeSelf()) << "the match waits for the loading panel's half second";
  EXPECT_FALSE(m.tutorial->activeSelf());
  m.seconds(0.2f);
  EXPECT_EQ(m.environment(), 1) << "the highest unlocked level";
  EXPECT_TRUE(m.levels[1]->activeSelf()) << "the match is loaded in level 1";
  // The chosen level is checked at once, the discarded ones a frame later, when their removal has
  // been carried out and their references read false.
  m.frame();
  for (int i : {0, 2, 3}) EXPECT_FALSE(m.levels[i]) << "level " << i << " is discarded";
  EXPECT_TRUE(m.tutorial->activeSelf());
  EXPECT_TRUE(m.info->activeSelf());
  EXPECT_TRUE(m.gamePlay->activeSelf());
  EXPECT_FALSE(m.menu->gameObject()->activeSelf());
  // The listener list belongs to the class, not to one carousel, so a menu that stayed in it would
  // go on being called after the match began.
  EXPECT_EQ(zScrollController::onSelectionChanged.size(), 0) << "the deactivated menu has left";
}

// Best shares are stored as percentages keyed by level, in no fixed order. The label prints the
// percentage and the bar fills to a hundredth of it, so 42.5 becomes 0.425.
TEST(StartMenuLevels, TheBestShareOfTheSelectedLevelAndItsBarEaseIn) {
  MenuOptions o;
  o.unlocked = "#0$,#1$";
  o.best = ",#1=42.5,#0=7.125";
  MenuScene m(o);
  m.frame();
  ASSERT_EQ(zScrollController::selectedIndex, 1);
  EXPECT_EQ(m.best->text(), "Best 42.50%");
  // At 0.2 s the bar must be on its way, and at 0.45 s it must have arrived exactly at its target.
  m.seconds(0.2f);
  EXPECT_GT(m.bar->fillAmount(), 0);
  EXPECT_LT(m.bar->fillAmount(), 0.425f);
  m.seconds(0.25f);
  EXPECT_FLOAT_EQ(m.bar->fillAmount(), 0.425f);

  m.rig->carousel->SetSelected(0);
  // 7.125 is exact in binary, so this is a true tie: rounding halves to even would print 7.12.
  EXPECT_EQ(m.best->text(), "Best 7.13%") << "halves round away from zero";
  EXPECT_FLOAT_EQ(m.bar->fillAmount(), 0) << "the bar starts again from empty";
  m.seconds(0.5f);
  EXPECT_FLOAT_EQ(m.bar->fillAmount(), 0.07125f);
}

// A share is clamped to 0..100, even one near the largest float. The animal index is not clamped:
// 7 becomes 0, not the last animal, and so does -1, while 4 is kept.
TEST(StartMenuLevels, StoredValuesOutOfRangeShowAsTheNearestSaneOne) {
  struct Case {
    const char* best;
    int animal;
    const char* label;
    float fill;
    int selectedAnimal;
  };
  const Case cases[] = {
      {",#0=3e38", 7, "Best 100.00%", 1, 0},
      {",#0=-5", -1, "Best 0.00%", 0, 0},
      {",#0=55", 4, "Best 55.00%", 0.55f, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.best);
    MenuOptions o;
    o.best = c.best;
    o.animal = c.animal;
    MenuScene m(o);
    m.frame();
    m.seconds(0.5f);
    EXPECT_EQ(m.best->text(), c.label);
    EXPECT_FLOAT_EQ(m.bar->fillAmount(), c.fill);
    EXPECT_EQ(m.menu->selectedAnimal, c.selectedAnimal) << "an index no model has reads as the first animal";
  }
}

// Both previews show animal 3, but only the second takes the size from the scale table, 1.1 here,
// and has its animator switched off.
TEST(StartMenuAnimals, PreviewsOfTheStoredAnimalOutlinedTheSecondScaledAndStill) {
  MenuOptions o;
  o.animal = 3;
  MenuScene m(o);
  m.frame();
  EXPECT_EQ(m.menu->selectedAnimal, 3);
  GameObject* first = m.preview();
  GameObject* second = m.secondPreview();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->name, "MyAnimal");
  EXPECT_EQ(first->transform()->parent(), m.animalParent);
  EXPECT_EQ(second->transform()->parent(), m.secondSpot->transform());
  EXPECT_FLOAT_EQ(MenuScene::outlineOf(first), 0.25f);
  EXPECT_FLOAT_EQ(MenuScene::outlineOf(second), 0.25f);
  // This copy is made after the previews were outlined. Had the outline been set on a shared
  // material, the copy would show 0.25 too.
  EXPECT_FLOAT_EQ(MenuScene::outlineOf(m.scene.instantiate(m.animals[3])), kTemplateOutline)
      << "each preview has its own material; other copies keep the model's";
  EXPECT_TRUE(second->transform()->localScale() == Vector3(1.1f, 1.1f, 1.1f));
  EXPECT_TRUE(first->transform()->localScale() == Vector3::one()) << "the menu's own scale";
  EXPECT_TRUE(first->getComponent<Animator>()->enabled());
  EXPECT_FALSE(second->getComponent<Animator>()->enabled());
}

TEST(StartMenuAnimals, NextAndPreviousWrapAroundAndRebuildBothPreviews) {
  struct Case {
    const char* what;
    int animals, from;
    bool next;
    int to;
    float scale;
  };
  // With five animals, next takes 4 to 0 and previous takes 0 to 4. With seven, 4 goes on to 5 and
  // previous from 0 reaches 6, so the wrap follows the number of models, not the length of the
  // scale table.
  const Case cases[] = {
      {"next on the last animal", 5, 4, true, 0, 1.5f},
      {"previous on the first animal", 5, 0, false, 4, 1.6f},
      {"next in the middle", 5, 1, true, 2, 1.1f},
      // Animals past the scale table keep their own size.
      {"next onto a sixth animal", 7, 4, true, 5, 1},
      {"previous onto a seventh animal", 7, 0, false, 6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuOptions o;
    o.animals = c.animals;
    o.animal = c.from;
    MenuScene m(o);
    m.frame();
    // These references are taken before the click and turn false once their objects are destroyed,
    // which shows that the old previews were removed and not just hidden.
    Ref<GameObject> oldFirst = m.preview(), oldSecond = m.secondPreview();
    if (c.next)
      m.menu->OnNextButtonClick();
    else
      m.menu->OnPreviousButtonClick();
    EXPECT_EQ(m.menu->selectedAnimal, c.to);
    m.frame();
    EXPECT_FALSE(oldFirst) << "the old previews are gone";
    EXPECT_FALSE(oldSecond);
    ASSERT_TRUE(m.preview() && m.secondPreview());
    EXPECT_EQ(m.preview()->transform()->childCount(), 2);
    // One child under each parent means that the new preview replaced the old one instead of
    // piling up beside it.
    EXPECT_EQ(m.animalParent->childCount(), 1);
    EXPECT_EQ(m.secondSpot->transform()->childCount(), 1);
    EXPECT_TRUE(m.secondPreview()->transform()->localScale() == Vector3::one() * c.scale);
    EXPECT_FALSE(m.secondPreview()->getComponent<Animator>()->enabled());
    EXPECT_EQ(m.store.getInt("animalIndex"), c.from) << "stored only when play is pressed";
  }
}

// Two steps on from animal 0 give 2, which reaches the store through play.
TEST(StartMenuAnimals, PlayStoresTheChosenAnimal) {
  MenuScene m;
  m.frame();
  m.menu->OnNextButtonClick();
  m.menu->OnNextButtonClick();
  m.menu->onPlayButtonClick();
  m.seconds(0.6f);
  EXPECT_EQ(m.store.getInt("animalIndex"), 2);
  EXPECT_EQ(m.environment(), 0);
  EXPECT_TRUE(m.levels[0]->activeSelf());
}

// A coin is paid for the key going down, not for the time it is held.
TEST(StartMenuCoins, OneCoinPerPressOfTheSpaceKey) {
  MenuScene m;
  m.frame();
  m.input().key(KeyCode::Space, true);
  m.frame(5);
  EXPECT_EQ(m.coins(), 1) << "held down for five frames";
  m.input().key(KeyCode::Space, false);
  m.frame();
  // Both events land in the same frame, so a check of whether the key is still held at the sample
  // would miss this press. Two frames follow so that a coin counted twice would show.
  m.input().key(KeyCode::Space, true);
  m.input().key(KeyCode::Space, false);
  m.frame(2);
  EXPECT_EQ(m.coins(), 2) << "pressed and released within one frame";
  m.input().key(KeyCode::Return, true);
  m.frame();
  EXPECT_EQ(m.coins(), 2);
}

// The carousel's listeners and selected index are shared by the class and outlast a scene, so a
// menu has to join and leave the list as it is enabled, disabled and destroyed.
TEST(StartMenuLifecycle, OnlyTheLiveMenuHearsTheCarouselAcrossDisablingAndAReload) {
  MenuOptions o;
  o.unlocked = "#0$,#1$";
  MenuScene m(o);
  m.frame();
  m.menu->setEnabled(false);
  m.rig->carousel->SetSelected(0);
  EXPECT_EQ(m.environment(), 1) << "a disabled menu does not hear the carousel";
  m.menu->setEnabled(true);
  // The same card is asked for again, now with the menu listening, and this time the environment
  // follows.
  m.rig->carousel->SetSelected(0);
  EXPECT_EQ(m.environment(), 0);

  m.scene.loadScene(0);
  m.frame();  // the reload, at the end of this frame
  // An old menu that failed to leave would make this 2, and the carousel would call into a
  // destroyed object.
  EXPECT_EQ(zScrollController::onSelectionChanged.size(), 1) << "only the new menu";
  EXPECT_EQ(zScrollController::selectedIndex, 0);
  m.frame();  // the new menu's first frame: level 1 again
  EXPECT_EQ(zScrollController::selectedIndex, 1);
  EXPECT_EQ(m.environment(), 1);
  EXPECT_EQ(m.animalParent->parent(), m.card(1)) << "the new scene's objects";
}

// Two presses fall in one frame and a third in the next, all before the loading delay has run out.
// One match leaves four animals of the five; a second would leave three.
TEST(StartMenuAnimals, PlayPressedTwiceStartsOneMatch) {
  MenuScene m;
  m.frame();
  m.menu->onPlayButtonClick();
  m.menu->onPlayButtonClick();
  m.frame();
  m.menu->onPlayButtonClick();
  m.seconds(1);
  // Each match reserves the user's animal from the roster's pool of five once.
  EXPECT_EQ(GameManagerProbe::pool(*m.gm).size(), 4u);
  EXPECT_FALSE(m.menu->gameObject()->activeSelf());
}
