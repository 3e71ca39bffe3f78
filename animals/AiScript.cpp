/*
 * Runs a computer rival from its placement on the navigation mesh through grazing, fighting and
 * respawning. update turns the crowd's grass share into the progress bar and new minions, and asks
 * retarget for a destination when the agent is close to the current one. Trigger contacts lead to
 * takeDamage, which spends a minion or fells the rival and starts reSpawningLogic. isAlive holds
 * update idle in between. playerName is the key for the score, the minions and the scoreboard row,
 * so it must be set before start.
 */
#include "animals/AiScript.h"

#include "animals/minion.h"
#include "animals/player.h"
#include "match/gameManager.h"
#include "platform/core/random.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "platform/render/animator.h"
#include "platform/scene/scene.h"
#include "platform/ui/graphic.h"

using namespace platform;

// The name must match the string takeDamage passes to invoke, or the damage gate would not reopen.
AiScript::AiScript() { bindMethod("enableTakeDamage", &AiScript::enableTakeDamage); }

void AiScript::start() {
  gm = findObjectOfType<gameManager>();
  gameManager* g = gm.get();
  if (!g) return;
  target = g->getAiTarget();
  agent = getComponent<NavMeshAgent>();
  NavMeshHit hit;
  // The rival is moved to a mesh point within 100 units before its agent is enabled. If none is
  // found the agent is left as it was, and update keeps the rival still while the agent is
  // disabled or off the mesh.
  if (agent && NavMesh::samplePosition(transform()->position(), hit, 100, NavMesh::allAreas)) {
    transform()->setPosition(hit.position);
    agent->setEnabled(true);
  }
  if (Transform* bar = transform()->find("HelthBarCanvas/Progressbar/progress"))
    playerLevelProgress = bar->gameObject()->getComponent<UIImage>();
  g->scoreBoard.add(playerName, 0);
  if (Text* t = playerPercenage.get()) t->setText(playerName + " 0.00%");
  // Sets the first threshold: 0 + 3.5 = 3.5, so a share of 0 starts with an empty bar.
  generateAnimalCounter += newAnimalSeed;
  increaseGrazzingRadius(0);
  AnimalIndex = g->getAnimalIndex(-1);
  GameObject* model = g->InstantiateAnimal(AnimalIndex, transform(), transform()->find("AnimalRef"));
  anim = model ? model->getComponentInChildren<Animator>(true) : nullptr;
  if (g->scoreBoardUI) g->placeAnimalIcon(AnimalIndex, g->scoreBoardUI->find(playerName + "/MyAnimalIcon"));
}

void AiScript::setWalk(bool walk) {
  if (Animator* a = anim.get()) a->setBool("walk", walk);
}

void AiScript::update() {
  gameManager* g = gm.get();
  NavMeshAgent* a = agent.get();
  const bool agentLive = a && a->isActiveAndEnabled();
  if (!g || !g->gameStarted || !agentLive || !a->isOnNavMesh() || !isAlive) {
    // A fallen rival is skipped because takeDamage has already cleared its walk flag; its agent is
    // still stopped below.
    if (isAlive) setWalk(false);
    if (agentLive) a->setIsStopped(true);
    return;
  }
  a->setIsStopped(false);

  float share = g->getPercentageOfGrass(playerName);
  // Progress from the previous threshold to the next. With a counter of 7, a seed of 3.5 and a
  // share of 5.25, f = 1 - 1.75 / 3.5 = 0.5; at a share of 7 it reaches 1 and a minion is due. One
  // minion at most comes per frame, so a large jump in share is worked off over several frames.
  float f = 1 - (generateAnimalCounter - share) / newAnimalSeed;
  if (UIImage* bar = playerLevelProgress.get()) bar->setFillAmount(f);
  if (f >= 1) spawnMinion();

  if (a->remainingDistance() < 1) retarget();

  Vector3 v = a->velocity();
  Vector3 heading = v.normalized();
  // A zero velocity has no direction to look along, so the rival keeps its last rotation.
  if (heading.sqrMagnitude() > 0) {
    transform()->setRotation(Quaternion::lookRotation(heading, Vector3::up()));
    setWalk(true);
  }
}

// Uses `agent` without a check, so it may be called only once the agent is known to exist, as
// update does.
void AiScript::retarget() {
  gameManager* g = gm.get();
  Transform* w = g ? g->getAiTarget() : nullptr;
  // Without way points the rival keeps the destination it has.
  if (!w) return;
  target = w;
  const Vector3 at = w->position();
  NavMeshHit hit;
  for (int k = 0; k < destinationDraws; ++k) {
    Vector3 p = at + Vector3{static_cast<float>(Random::range(-20, 20)), 0,
                             static_cast<float>(Random::range(-20, 20))};
    if (NavMesh::samplePosition(p, hit, 100, NavMesh::allAreas)) {
      agent->setDestination(p);
      return;
    }
  }
  // No mesh near any offset point: the way point itself, which the level puts on the mesh.
  agent->setDestination(at);
}

// A positive step comes from spawnMinion; a dying minion calls this with -0.1 to take its share of
// the reach back.
void AiScript::increaseGrazzingRadius(float increament) {
  grazzingRadius += increament;
  if (gameManager* g = gm.get()) g->increaseMinionGrazzingRadius(playerName, false, increament);
}

void AiScript::spawnMinion() {
  gameManager* g = gm.get();
  if (!g) return;
  // Raising the threshold by one seed lowers f by exactly 1, so the same share does not spawn
  // again on the next frame.
  generateAnimalCounter += newAnimalSeed;
  // The minion is given the radius as it stands before the 0.1 growth on the next line.
  g->GenerateMinion(playerName, transform(), AnimalIndex, gameObject()->layer(), grazzingRadius);
  increaseGrazzingRadius(0.1f);
}

void AiScript::onTriggerEnter(Collider& other) {
  if (other.compareTag("flowers") || other.compareTag("diamond")) other.gameObject()->setActive(false);
  if (!other.compareTag("crowdPlayer")) return;
  if (auto* m = other.gameObject()->getComponent<minion>()) {
    if (m->playerName == playerName) return;
    // The minion's collider goes off first, so this body cannot set off further contacts while it
    // falls.
    other.setEnabled(false);
    m->takeDamage();
    takeDamage(other.transform());
    return;
  }
  if (other.gameObject()->layer() == gameObject()->layer()) return;
  attack(other);
  takeDamage(other.transform());
}

// Only the user's animal is hurt from here; touching another rival does nothing to that rival.
void AiScript::attack(Collider& other) {
  if (auto* p = other.gameObject()->getComponent<player>()) p->takeDamage(transform());
}

// One clash can reach this twice, from the rival's own trigger and from player::attack. The flag
// stays down for 0.01 s so that the pair costs a single minion or life.
void AiScript::takeDamage(Transform* t) {
  if (!isTakeDamage) return;
  isTakeDamage = false;
  invoke("enableTakeDamage", 0.01f);
  gameManager* g = gm.get();
  if (!g) return;
  if (minion* m = g->isMyMinionAlive(playerName, t ? t->position() : transform()->position())) {
    m->takeDamage();
    return;
  }
  // With its colliders off the fallen rival takes no more contacts until the respawn turns them
  // back on.
  for (Collider* c : gameObject()->getComponents<Collider>()) c->setEnabled(false);
  isAlive = false;
  setWalk(false);
  if (Animator* an = anim.get()) an->setTrigger("death");
  startCoroutine(reSpawningLogic(3));
}

void AiScript::showRowPart(const char* part, bool shown) {
  gameManager* g = gm.get();
  if (!g || !g->scoreBoardUI) return;
  if (Transform* t = g->scoreBoardUI->find(playerName + part)) t->gameObject()->setActive(shown);
}

void AiScript::showChild(const char* child, bool shown) {
  if (Transform* t = transform()->find(child)) t->gameObject()->setActive(shown);
}

Routine AiScript::reSpawningLogic(float t) {
  showRowPart("/Death-Image", true);
  showRowPart("/Count-Text", false);
  co_await WaitForSeconds(1);
  showChild("MyAnimal", false);
  showChild("HelthBarCanvas", false);
  // With t = 3 this waits for i = 0, 1 and 2; with the second above, the rival is away for 4 s.
  for (int i = 0; t > static_cast<float>(i); ++i) co_await WaitForSeconds(1);
  gameManager* g = gm.get();
  // If the match has ended, the rival stays hidden with isAlive false.
  if (!g || !g->gameStarted) co_return;
  if (Transform* w = g->getAiTarget()) {
    Vector3 p = transform()->position();
    // Only x and z come from the way point; the rival keeps its own height.
    transform()->setPosition({w->position().x, p.y, w->position().z});
  }
  // The fall is the controller's last state; the rival gets up from the start.
  if (Animator* an = anim.get()) an->setController(an->controller());
  setWalk(true);
  showChild("MyAnimal", true);
  showChild("HelthBarCanvas", true);
  for (Collider* c : gameObject()->getComponents<Collider>()) c->setEnabled(true);
  isAlive = true;
  showRowPart("/Death-Image", false);
  showRowPart("/Count-Text", true);
}
