#include "animals/AiScript.h"

#include "animals/minion.h"
#include "animals/player.h"
#include "match/gameManager.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"

using namespace platform;

AiScript::AiScript() { bindMethod("enableTakeDamage", &AiScript::enableTakeDamage); }

void AiScript::start() {
  gm = findObjectOfType<gameManager>();
  gameManager* g = gm.get();
  if (!g) return;
  target = g->getAiTarget();
  g->scoreBoard.add(playerName, 0);
  generateAnimalCounter += newAnimalSeed;
  increaseGrazzingRadius(0);
  AnimalIndex = g->getAnimalIndex(-1);
  g->InstantiateAnimal(AnimalIndex, transform(), transform()->find("AnimalRef"));
}

void AiScript::update() {}

void AiScript::increaseGrazzingRadius(float increament) {
  grazzingRadius += increament;
  if (gameManager* g = gm.get()) g->increaseMinionGrazzingRadius(playerName, false, increament);
}

void AiScript::spawnMinion() {
  gameManager* g = gm.get();
  if (!g) return;
  generateAnimalCounter += newAnimalSeed;
  g->GenerateMinion(playerName, transform(), AnimalIndex, gameObject()->layer(), grazzingRadius);
  increaseGrazzingRadius(0.1f);
}

void AiScript::onTriggerEnter(Collider& other) {
  if (other.compareTag("flowers") || other.compareTag("diamond")) other.gameObject()->setActive(false);
  if (!other.compareTag("crowdPlayer")) return;
  if (auto* m = other.gameObject()->getComponent<minion>()) {
    if (m->playerName == playerName) return;
    other.setEnabled(false);
    m->takeDamage();
    takeDamage(other.transform());
    return;
  }
  if (other.gameObject()->layer() == gameObject()->layer()) return;
  attack(other);
  takeDamage(other.transform());
}

void AiScript::attack(Collider& other) {
  if (auto* p = other.gameObject()->getComponent<player>()) p->takeDamage(transform());
}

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
  for (Collider* c : gameObject()->getComponents<Collider>()) c->setEnabled(false);
  isAlive = false;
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
  for (int i = 0; t > static_cast<float>(i); ++i) co_await WaitForSeconds(1);
  gameManager* g = gm.get();
  if (!g || !g->gameStarted) co_return;
  if (Transform* w = g->getAiTarget()) {
    Vector3 p = transform()->position();
    transform()->setPosition({w->position().x, p.y, w->position().z});
  }
  showChild("MyAnimal", true);
  showChild("HelthBarCanvas", true);
  for (Collider* c : gameObject()->getComponents<Collider>()) c->setEnabled(true);
  isAlive = true;
  showRowPart("/Death-Image", false);
  showRowPart("/Count-Text", true);
}
