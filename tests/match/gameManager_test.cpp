// The claim count of the match controller.
#include "match/gameManager.h"

#include <gtest/gtest.h>

#include "animals/AiScript.h"
#include "animals/minion.h"
#include "animals/player.h"
#include "platform/scene/scene.h"

using namespace platform;

// Checks the score board by itself first: entries stay in registration order, a repeated id is
// refused and its first count kept, and an unknown id reads as 0 or null. The other tests put a
// gameManager in a bare scene, register ids on its board and pass a grazer's transform to
// setPlayerProgress. The manager reads the crowd's id from a behaviour on that object and adds one
// to its count, so ids must be registered before a claim can show.
TEST(ScoreBoard, KeepsRegistrationOrderAndTheFirstCount) {
  ScoreBoard board;
  EXPECT_TRUE(board.add("Zed"));
  EXPECT_TRUE(board.add("Player"));
  EXPECT_TRUE(board.add("Amy", 3));
  EXPECT_FALSE(board.add("Player", 9)) << "an identity registers once";
  std::vector<ScoreBoard::Entry> want = {{"Zed", 0}, {"Player", 0}, {"Amy", 3}};
  EXPECT_EQ(board.entries(), want);
  EXPECT_EQ(board.count("Amy"), 3);
  EXPECT_EQ(board.count("Nobody"), 0);
  EXPECT_EQ(board.find("Nobody"), nullptr);
}

TEST(GameManager, ClaimGoesToTheFirstGrazerBehaviourFound) {
  struct Case {
    const char* name;
    bool withPlayer, withAi, withMinion;
    const char* credited;  // null: nobody
  };
  const Case cases[] = {
      {"player", true, false, false, "P"},
      {"rival", false, true, false, "A"},
      {"follower", false, false, true, "M"},
      {"player before rival", true, true, false, "P"},
      {"rival before follower", false, true, true, "A"},
      {"none of them", false, false, false, nullptr},
  };
  for (const Case& c : cases) {
    Scene scene;
    auto* gm = scene.createObject("manager")->addComponent<gameManager>();
    for (const char* id : {"P", "A", "M"}) gm->scoreBoard.add(id);
    GameObject* grazer = scene.createObject("grazer");
    // Each behaviour carries a different id, so the count that rises tells which one was read when
    // several sit on the same object.
    if (c.withPlayer) grazer->addComponent<player>()->playerName = std::string("P");
    if (c.withAi) grazer->addComponent<AiScript>()->playerName = std::string("A");
    if (c.withMinion) grazer->addComponent<minion>()->playerName = std::string("M");
    // Two claims from one transform must give 2, so a claim adds to the count instead of setting
    // it.
    gm->setPlayerProgress(grazer->transform());
    gm->setPlayerProgress(grazer->transform());
    for (const char* id : {"P", "A", "M"}) {
      bool credited = c.credited && std::string(id) == c.credited;
      EXPECT_EQ(gm->scoreBoard.count(id), credited ? 2 : 0) << c.name << ": " << id;
    }
    EXPECT_EQ(gm->scoreBoard.size(), 3) << c.name;
  }
}

TEST(GameManager, ClaimForAnUnregisteredCrowdAddsNoEntry) {
  Scene scene;
  auto* gm = scene.createObject("manager")->addComponent<gameManager>();
  gm->scoreBoard.add("Player");
  GameObject* stranger = scene.createObject("stranger");
  stranger->addComponent<AiScript>()->playerName = std::string("Late");
  gm->setPlayerProgress(stranger->transform());
  // A null transform has to be accepted and leave the board as it was.
  gm->setPlayerProgress(nullptr);
  EXPECT_EQ(gm->scoreBoard.size(), 1);
  EXPECT_FALSE(gm->scoreBoard.contains("Late"));
  EXPECT_EQ(gm->scoreBoard.count("Player"), 0);
}
