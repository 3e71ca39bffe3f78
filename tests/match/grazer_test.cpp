// The grazer lookup that the cutter's reaches and the claims share.
#include "match/grazer.h"

#include <gtest/gtest.h>

#include "animals/AiScript.h"
#include "animals/minion.h"
#include "animals/player.h"
#include "platform/scene/scene.h"

using namespace platform;

TEST(Grazer, FirstBehaviourFoundGivesReachAndCrowdAskedAfreshOrKept) {
  struct Case {
    const char* name;
    bool withPlayer, withAi, withMinion;
    Grazer::Kind kind;
  };
  const Case cases[] = {
      {"player", true, false, false, Grazer::Player},
      {"rival", false, true, false, Grazer::Rival},
      {"follower", false, false, true, Grazer::Follower},
      {"player before rival and follower", true, true, true, Grazer::Player},
      {"rival before follower", false, true, true, Grazer::Rival},
      {"none of them", false, false, false, Grazer::None},
  };
  for (const Case& c : cases) {
    Scene scene;
    GameObject* go = scene.createObject("grazer");
    // Added in reverse, so that the order of the lookup, not of the components, decides.
    minion* m = c.withMinion ? go->addComponent<minion>() : nullptr;
    AiScript* ai = c.withAi ? go->addComponent<AiScript>() : nullptr;
    player* p = c.withPlayer ? go->addComponent<player>() : nullptr;
    float* reach = p ? &p->grazzingRadius : ai ? &ai->grazzingRadius : m ? &m->grazzingRadius : nullptr;
    const std::string* crowd = p ? &p->playerName : ai ? &ai->playerName : m ? &m->playerName : nullptr;

    KeptGrazer kept;
    for (Grazer g : {findGrazer(go->transform()), kept.find(go->transform()), kept.find(go->transform())}) {
      EXPECT_EQ(g.kind, c.kind) << c.name;
      EXPECT_EQ(g.reach(), reach) << c.name;
      EXPECT_EQ(g.crowd(), crowd) << c.name;
    }
  }
  EXPECT_EQ(findGrazer(nullptr).kind, Grazer::None);
}

TEST(Grazer, KeptLookupFollowsTheEntryAndTheObject) {
  Scene scene;
  GameObject* a = scene.createObject("a");
  auto* rival = a->addComponent<AiScript>();
  GameObject* b = scene.createObject("b");
  auto* follower = b->addComponent<minion>();

  KeptGrazer kept;
  EXPECT_EQ(kept.find(a->transform()).reach(), &rival->grazzingRadius);
  EXPECT_EQ(kept.find(b->transform()).reach(), &follower->grazzingRadius) << "another transform";

  // The rival's behaviour goes and a follower's takes its place: the count of components is
  // what it was, but the kept behaviour is gone.
  EXPECT_EQ(kept.find(a->transform()).kind, Grazer::Rival);
  scene.destroy(rival);
  scene.flushDestroyed();
  auto* after = a->addComponent<minion>();
  Grazer g = kept.find(a->transform());
  EXPECT_EQ(g.kind, Grazer::Follower);
  EXPECT_EQ(g.reach(), &after->grazzingRadius);

  // A bystander that becomes a grazer.
  GameObject* c = scene.createObject("c");
  EXPECT_EQ(kept.find(c->transform()).kind, Grazer::None);
  auto* user = c->addComponent<player>();
  EXPECT_EQ(kept.find(c->transform()).crowd(), &user->playerName);
}
