// The on-screen board: rows in slots by count, outline colours, names, shares, follower counts
// and the crown; and the labels and bars of the match.
#include <gtest/gtest.h>

#include "menu/AiNames.h"
#include "support/matchScene.h"

using namespace matchtest;

namespace {

// A view over one match that keeps only a reference, so the scene must outlive it. Each call looks
// the row up again by crowd id, which is also the name of the row's object under the board, so a
// helper stays correct when rows move.
struct Board {
  MatchScene& m;
  RectTransform* row(const std::string& id) const {
    return m.gm->scoreBoardUI->find(id)->gameObject()->getComponent<RectTransform>();
  }
  Text* share(const std::string& id) const {
    return m.gm->scoreBoardUI->find(id + "/Percentage-Text")->gameObject()->getComponent<Text>();
  }
  Text* count(const std::string& id) const {
    return m.gm->scoreBoardUI->find(id + "/Count-Text")->gameObject()->getComponent<Text>();
  }
  // The slot a row stands in: 0 at the top (anchored y 0), 3 at the bottom (-300).
  int slot(const std::string& id) const { return Mathf::roundToInt(-row(id)->anchoredPosition().y / 100); }
  // The write goes straight through the pointer that the lookup returns, so the id must already be
  // registered, which here means after the load. The rows show the new count only after further
  // frames.
  void set(const std::string& id, int c) const { *m.gm->scoreBoard.find(id) = c; }
};

}  // namespace

TEST(Board, SetUpInRegistrationOrderWithColoursAndNames) {
  MatchScene m(stillRivals());
  m.load();
  Board b{m};
  GameManagerProbe::names(*m.gm)["Ivy"] = "Ivy Kept";  // a name given before the set-up stays
  // Clearing the counts makes every crowd tie, which leaves registration order as the one thing
  // that can decide the slots.
  for (const auto& e : m.gm->scoreBoard.entries()) b.set(e.first, 0);
  m.seconds(0.6f);
  // All zero: registration order (Player, Rex, Ivy, Oz) from the bottom slot up.
  EXPECT_EQ(b.slot("Player"), 3);
  EXPECT_EQ(b.slot("Rex"), 2);
  EXPECT_EQ(b.slot("Ivy"), 1);
  EXPECT_EQ(b.slot("Oz"), 0);
  EXPECT_EQ(b.share("Player")->text(), "You  <b>0.00%</b>");
  EXPECT_EQ(b.share("Ivy")->text(), "Ivy Kept  <b>0.00%</b>");
  const std::string rex = b.share("Rex")->text();
  // The name ends at the two spaces before the bold tag. Cutting there keeps those spaces out of
  // the search for a space inside the name below.
  const std::string rexName = rex.substr(0, rex.find("  <b>"));
  EXPECT_FALSE(rexName.empty());
  EXPECT_EQ(rexName.find(' '), std::string::npos) << "the first word of a random name";
  EXPECT_LE(AINamesGenerator::AiNames::utf16Length(rexName), 7);
  // Yellow, red, green, blue, lightened to read on the dark rows.
  const Color32 want[] = {{245, 225, 60, 255}, {250, 80, 60, 255}, {110, 230, 150, 255}, {90, 130, 255, 255}};
  const char* order[] = {"Player", "Rex", "Ivy", "Oz"};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(Color32::from(b.share(order[k])->outlineColor()), want[k]) << order[k];
    EXPECT_FLOAT_EQ(b.share(order[k])->outlineWidth(), 0.2f);
  }
  EXPECT_FALSE(m.gm->crown->parent()) << "no crown at 0";
}

// Rows are ranked by count from the bottom up, and on a tie the later registered crowd stands
// higher: with 12, 30, 5, 30 the order upwards is Ivy, Player, Rex, Oz. The crown goes to the top
// row once its own count passes 10; the margin over the second does not matter, since Rex wears it
// at 20 against 20, while 10 against 3 earns none.
TEST(Board, RefreshOrdersRowsAndPlacesTheCrown) {
  struct Case {
    const char* name;
    int player, rex, ivy, oz;
    const char* slots;      // the crowd in slots 0..3, comma-separated
    const char* crownedBy;  // null: no crown
  };
  const Case cases[] = {
      {"two tied for the lead, one far behind", 12, 30, 5, 30, "Oz,Rex,Player,Ivy", "Oz"},
      {"a lead of exactly 10", 10, 3, 2, 1, "Player,Rex,Ivy,Oz", nullptr},
      {"a lead of 11", 11, 3, 2, 1, "Player,Rex,Ivy,Oz", "Player"},
      {"tie for the lead", 20, 20, 0, 0, "Rex,Player,Oz,Ivy", "Rex"},
  };
  for (const Case& c : cases) {
    MatchScene m(stillRivals());
    m.load();
    Board b{m};
    m.seconds(0.1f);
    b.set("Player", c.player);
    b.set("Rex", c.rex);
    b.set("Ivy", c.ivy);
    b.set("Oz", c.oz);
    m.seconds(1.6f);
    std::string got;
    // Names are gathered slot by slot, so a row outside slots 0 to 3 would be absent from the
    // string and two rows in one slot would change its order or hide a gap.
    for (int k = 0; k < 4; ++k)
      for (const char* id : {"Player", "Rex", "Ivy", "Oz"})
        if (b.slot(id) == k) got += (got.empty() ? "" : ",") + std::string(id);
    EXPECT_EQ(got, c.slots) << c.name;
    // Stays null when no crown is expected, so the same comparison below also checks that the
    // crown hangs on nothing.
    Transform* body = nullptr;
    if (c.crownedBy) {
      Transform* under =
          std::string(c.crownedBy) == "Player" ? m.playerT() : m.gm->Ai_players->find(c.crownedBy);
      body = under->find("MyAnimal/Rig/root/body");
    }
    EXPECT_EQ(m.gm->crown->parent(), body) << c.name;
    if (body) {
      EXPECT_TRUE(m.gm->crown->localPosition() == Vector3(0, 0.02f, 0.01f));
      EXPECT_TRUE(m.gm->crown->localScale() == Vector3(1.7f, 1.7f, 1.7f));
    }
  }
}

TEST(Board, SharesInBoldWithTwoDecimalsAndFollowerCounts) {
  MatchScene m(stillRivals());
  m.load();  // not started: the user's crowd takes no followers of its own
  Board b{m};
  // The share is the count divided by this value, so 25 of 200 reads 12.50% and the 450 set later
  // reads 225.00%.
  m.gm->maxScore = 200;
  b.set("Player", 25);
  m.gm->GenerateMinion("Rex", m.rivals[0]->transform(), 0, kRivalLayer0, 0.1f);
  m.gm->GenerateMinion("Rex", m.rivals[0]->transform(), 0, kRivalLayer0, 0.1f);
  m.seconds(1.1f);
  EXPECT_EQ(b.share("Player")->text(), "You  <b>12.50%</b>");
  EXPECT_EQ(b.count("Rex")->text(), "2");
  // The user holds 25 claims at this point, yet the label reads 0: it counts followers, not
  // claims.
  EXPECT_EQ(b.count("Player")->text(), "0");
  b.set("Player", 450);
  m.seconds(1.1f);
  EXPECT_EQ(b.share("Player")->text(), "You  <b>225.00%</b>") << "unclamped";
}

TEST(Labels, LevelCoinsAndTheBars) {
  MatchScene m(stillRivals());
  // Set before the load, so the counter must show the stored coins from the start.
  m.gm->COINS(7);
  m.load();
  EXPECT_EQ(m.gm->levelLabel->text(), "LEVEL 1");
  EXPECT_EQ(m.gm->poopText->text(), "7");
  EXPECT_EQ(m.user->playerPercenage->text(), "Player 0.00%");
  EXPECT_EQ(m.rivals[1]->playerPercenage->text(), "Ivy 0.00%");
  EXPECT_EQ(m.user->playerLevelProgress->fillAmount(), 0);
  ASSERT_TRUE(m.rivals[0]->playerLevelProgress) << "found under HelthBarCanvas/Progressbar/progress";
  EXPECT_TRUE(m.gm->scoreBoardUI->find("Player/MyAnimalIcon/Animal0(Clone)")) << "the user's icon";
  Transform* icon = m.gm->diamondTarget->find("Animal0(Clone)");
  ASSERT_TRUE(icon) << "and on the coin counter";
  EXPECT_FALSE(icon->gameObject()->getComponent<Animator>()->enabled()) << "icons hold still";
  EXPECT_TRUE(m.gm->scoreBoardUI->find("Rex/MyAnimalIcon/Animal" + std::to_string(m.rivals[0]->AnimalIndex) +
                                       "(Clone)"));

  m.tap();
  // 2 claims of a field of 100 with the threshold at 3.25: the bars show 2 / 3.25.
  *m.gm->scoreBoard.find("Player") = 2;
  *m.gm->scoreBoard.find("Rex") = 2;
  m.frame();
  // The rival's bar is measured against 3.5: 1 - 1.5 / 3.5 is about 0.429, reached within a single
  // frame.
  EXPECT_NEAR(m.rivals[0]->playerLevelProgress->fillAmount(), 1 - (3.5f - 2) / 3.5f, 1e-5)
      << "the rival's bar jumps";
  EXPECT_LT(m.user->playerLevelProgress->fillAmount(), 0.2f) << "the user's bar eases";
  // Two readings show the easing: under 0.2 after one frame, then close to 2 / 3.25, about 0.615,
  // after another 1.5 seconds.
  const float early = m.user->playerLevelProgress->fillAmount();
  m.seconds(1.5f);
  const float later = m.user->playerLevelProgress->fillAmount();
  EXPECT_GT(later, early);
  EXPECT_NEAR(later, 2 / 3.25f, 0.02f);
}

TEST(Labels, AnimationFlagsFollowTheMatch) {
  MatchScene m(stillRivals());
  m.load();
  Animator* a = m.playerT()->find("MyAnimal")->gameObject()->getComponent<Animator>();
  m.tap();
  m.hold();
  m.frame(2);
  EXPECT_TRUE(a->getBool("walk"));
  EXPECT_EQ(a->currentState(), "walk");
  m.release();
  m.frame(2);
  EXPECT_FALSE(a->getBool("walk"));
  m.user->takeDamage(m.rivals[0]->transform());
  m.frame();
  EXPECT_EQ(a->currentState(), "death");

  AiScript* r = m.rivals[0];
  Animator* ra = r->transform()->find("MyAnimal")->gameObject()->getComponent<Animator>();
  // The user's knock-out has already ended the match here, and the rival's animal must still
  // change to its death state.
  r->takeDamage(m.playerT());
  m.frame();
  EXPECT_EQ(ra->currentState(), "death");
}
