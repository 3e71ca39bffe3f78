// The crowd roster of the match controller: animal models, pooled followers and their reach, way
// points, diamonds and the shared effects.
#include <limits>
#include <string>
#include <vector>

#include "animals/minion.h"
#include "animals/pickups.h"
#include "field/cutter.h"
#include "match/gameManager.h"
#include "match/soundCues.h"
#include "platform/audio/audioService.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/physics/collider.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/particleSystem.h"
#include "platform/tween/tween.h"

using namespace platform;

// A random request (-1) returns the number stored at the drawn position, not the position, and
// removes that entry so the pool does not offer it twice: from {4, 7, 9}, a draw of 1 returns 7
// and leaves {4, 9}.
int gameManager::getAnimalIndex(int pIndex) {
  const int pool = static_cast<int>(animalIndex.size());
  if (pIndex == -1 && pool > 0) {
    int r = Random::range(0, pool);
    int index = animalIndex[r];
    animalIndex.erase(animalIndex.begin() + r);
    return index;
  }
  if (pIndex >= 0 && pIndex < pool) {
    animalIndex.erase(animalIndex.begin() + pIndex);
    return pIndex;
  }
  // More animals asked for than there are models, or a position the pool does not have: an
  // animal repeats rather than the match failing.
  const int models = static_cast<int>(animals.size());
  // A request that names an existing model gets that model; others, such as -1 on an empty pool,
  // get a random one. Without models the answer is 0, which InstantiateAnimal refuses.
  int index = pIndex >= 0 && pIndex < models ? pIndex : (models > 0 ? Random::range(0, models) : 0);
  Log::warning("gameManager: the animal pool has no position " + std::to_string(pIndex) + " (" +
               std::to_string(pool) + " left); animal " + std::to_string(index) + " is used again");
  return index;
}

GameObject* gameManager::InstantiateAnimal(int animalIndex, Transform* parentObj, Transform* refObject) {
  if (!parentObj) return nullptr;
  if (animalIndex < 0 || animalIndex >= static_cast<int>(animals.size()) || !animals[animalIndex]) {
    Log::error("gameManager: there is no animal model " + std::to_string(animalIndex));
    return nullptr;
  }
  // A reused follower still carries the model of its earlier life, so that one goes before the new
  // one is added. The fixed name set below is how it is found again.
  if (Transform* old = parentObj->find("MyAnimal")) scene()->destroy(old->gameObject());
  GameObject* model = scene()->instantiate(animals[animalIndex], parentObj);
  if (!model) return nullptr;
  model->name = "MyAnimal";
  if (refObject) {
    model->transform()->setLocalPosition(refObject->localPosition());
    model->transform()->setLocalRotation(refObject->localRotation());
    model->transform()->setLocalScale(refObject->localScale());
  }
  model->setActive(true);
  return model;
}

GameObject* gameManager::placeAnimalIcon(int animalIndex, Transform* parent) {
  if (!parent || animalIndex < 0 || animalIndex >= static_cast<int>(animals.size()) || !animals[animalIndex])
    return nullptr;
  GameObject* icon = scene()->instantiate(animals[animalIndex], parent);
  if (!icon) return nullptr;
  icon->transform()->setLocalScale(Vector3::one());
  icon->transform()->setLocalRotation(Quaternion::identity());
  if (auto* a = icon->getComponentInChildren<Animator>(true)) a->setEnabled(false);
  icon->setActive(true);
  return icon;
}

// A free slot is told by the inactive object, not by isAlive, so a follower that is no longer
// alive but still active is not reused yet. With -1, GenerateMinion makes a new one.
int gameManager::GetDeadMinionIndex() const {
  for (int i = 0; i < static_cast<int>(minionsList.size()); ++i) {
    minion* m = minionsList[i].get();
    if (m && !m->gameObject()->activeSelf()) return i;
  }
  return -1;
}

// Reuses the first inactive follower or instantiates one when there is none. Both then go through
// the same set-up, because a reused follower still holds the leader, crowd and radius of its last
// life.
void gameManager::GenerateMinion(const std::string& PlayerId, Transform* leader, int animalIndex,
                                 int layerMask, float grazzingRadius) {
  if (!leader) return;
  minion* m = nullptr;
  int i = GetDeadMinionIndex();
  if (i == -1) {
    GameObject* go = crowedPlayer ? scene()->instantiate(crowedPlayer) : nullptr;
    if (!go) return;
    // Stays inactive until the set-up is done; the activation near the end serves new and reused
    // followers alike.
    go->setActive(false);
    m = go->getComponent<minion>();
    if (!m) {
      Log::error("gameManager: the follower template has no minion behaviour");
      scene()->destroy(go);
      return;
    }
    minionsList.push_back(m);
  } else {
    m = minionsList[i].get();
    if (Collider* c = m->getComponent<Collider>()) c->setEnabled(true);
    // A follower collected at the end of a match rides under the coin counter; a new life
    // starts in the world.
    if (m->transform()->parent()) m->transform()->setParent(nullptr, true);
  }
  Transform* self = m->transform();

  GameObject* model = InstantiateAnimal(animalIndex, self, self->find("AnimalRef"));
  self->setLocalScale(Vector3::zero());
  Tween::scale(self, 1.0f, 0.2f);

  m->grazzingRadius = grazzingRadius;
  m->isAlive = true;
  m->follow = true;
  m->leader = leader;
  m->playerName = PlayerId;
  m->anim = model ? model->getComponentInChildren<Animator>(true) : nullptr;
  m->gameObject()->setLayer(layerMask);
  self->setPositionAndRotation(leader->position(),
                               Quaternion::lookRotation(leader->forward(), Vector3::up()));
  m->playerMinion = PlayerId == "Player";
  m->speed = 10;
  if (m->playerMinion) AddCrowdEffect(leader);
  m->gameObject()->setActive(true);
  if (cutter* c = cutterScript.get()) c->cutters.push_back(self);
}

// Returns the living follower of the crowd nearest to pos, or null when there is none. The strict
// comparison keeps the earlier list entry when two are equally near.
minion* gameManager::isMyMinionAlive(const std::string& pName, Vector3 pos) const {
  minion* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  for (const Ref<minion>& ref : minionsList) {
    minion* m = ref.get();
    if (!m || !m->isAlive || m->playerName != pName) continue;
    float d = Vector3::distance(m->transform()->position(), pos);
    if (d < bestDistance) {
      bestDistance = d;
      best = m;
    }
  }
  return best;
}

int gameManager::getMyMinionCount(const std::string& pName) const {
  int n = 0;
  for (const Ref<minion>& ref : minionsList) {
    minion* m = ref.get();
    if (m && m->isAlive && m->playerName == pName) ++n;
  }
  return n;
}

// Followers that are not alive are changed too, but that change is lost on reuse, when
// GenerateMinion sets the radius anew.
void gameManager::increaseMinionGrazzingRadius(const std::string& _PlayerId, bool playerMinion,
                                               float increament) {
  for (const Ref<minion>& ref : minionsList) {
    minion* m = ref.get();
    if (m && m->playerName == _PlayerId) m->grazzingRadius += increament;
  }
  // Only the sign matters to the view: growing the radius by 0.1 or by 3 adds the same 0.5.
  if (gameStarted && playerMinion) handleFov(increament > 0 ? 0.5f : -0.5f);
}

void gameManager::handleFov(float amount) {
  // The goal is kept apart from the camera's current size so that quick calls add up: from 10, two
  // calls with 0.5 aim at 10.5 and then 11, even while the first tween is running.
  orthosize += amount;
  Camera* c = cam.get();
  if (!c) return;
  Ref<Camera> target = c;
  Tween::to(
      c, [target] { return target->orthographicSize; }, [target](float v) { target->orthographicSize = v; },
      orthosize, 0.5f)
      .setEase(Ease::Linear);
}

// One effect is shared, so each call moves it to the newest leader. Local position and scale are
// set after setParent because they are relative to the new parent.
void gameManager::AddCrowdEffect(Transform* t) {
  ParticleSystem* fx = addCrowdEffect.get();
  if (!fx || !t) return;
  Transform* ft = fx->transform();
  ft->setParent(t, true);
  ft->setLocalPosition({0, 1, 0});
  ft->setLocalScale({3, 3, 3});
  fx->play();
}

void gameManager::PlayBodySlamParticle(Vector3 pos) {
  // The sound is played for each slam, but a burst already running is neither moved nor restarted,
  // so a slam during it is heard without a burst of its own.
  Audio::play(soundCue::slam);
  ParticleSystem* fx = bodySlam.get();
  if (!fx || fx->isPlaying()) return;
  fx->transform()->setPosition(pos + Vector3{0, 0.1f, 0});
  fx->play(true);
}

void gameManager::DieEffect(Vector3 pos) {
  if (!dieEffect) return;
  GameObject* fx = scene()->instantiate(dieEffect);
  if (!fx) return;
  // Each knock-out gets its own copy, so several can show at once. The height is fixed at 1.5
  // whatever pos.y is.
  fx->transform()->setPosition({pos.x, 1.5f, pos.z});
  fx->setActive(true);
  Audio::play(soundCue::knockOut);
}

Transform* gameManager::getAiTarget() {
  Transform* targets = aiTargets.get();
  if (!targets || targets->childCount() == 0) return nullptr;
  const int n = targets->childCount();
  Transform* user = player.get();
  if (!user) return targets->getChild(Random::range(0, n));
  const Vector3 at = user->position();
  // The level's way points should always leave one within reach of the user; when they do not,
  // the nearest one serves instead of drawing for ever.
  for (int k = 0; k < aiTargetDraws; ++k) {
    Transform* w = targets->getChild(Random::range(0, n));
    if (Vector3::distance(w->position(), at) < 50) return w;
  }
  // Reached when no draw came within 50 units. The full pass also finds a near way point that the
  // random draws happened to miss.
  Transform* nearest = nullptr;
  float best = std::numeric_limits<float>::max();
  for (Transform* w : targets->children()) {
    float d = Vector3::distance(w->position(), at);
    if (d < best) {
      best = d;
      nearest = w;
    }
  }
  return nearest;
}

void gameManager::SpawnDiamond(Vector3 diamondPOs) {
  // The draw gives 0 to 4, so about one call in five leaves a diamond.
  if (Random::range(0, 5) != 0) return;
  if (!diamondPrefabe) return;
  GameObject* d = scene()->instantiate(diamondPrefabe);
  if (!d) return;
  // A copy of a root template keeps the template's own pose, so its height is the template's.
  d->transform()->setPosition({diamondPOs.x, d->transform()->position().y, diamondPOs.z});
  if (auto* script = d->getComponent<DiamondScript>()) script->diamondTarget = diamondTarget;
  d->setActive(true);
}

// Offers random positions to SpawnDiamond and takes each offered one out of the caller's vector,
// whether or not a diamond appears, so no entry is offered twice.
void gameManager::InstantiateDiamond(std::vector<Vector3>& pos) {
  for (int c = 0; c < static_cast<int>(pos.size()); ++c) {
    int r = Random::range(0, static_cast<int>(pos.size()));
    SpawnDiamond(pos[r]);
    pos.erase(pos.begin() + r);
  }
}
