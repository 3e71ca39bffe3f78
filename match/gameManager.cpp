#include "match/gameManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analytics/analytics.h"
#include "animals/AiScript.h"
#include "animals/minion.h"
#include "animals/pickups.h"
#include "animals/player.h"
#include "field/cutter.h"
#include "match/soundCues.h"
#include "menu/AiNames.h"
#include "menu/BuildNavMeshDynamically.h"
#include "menu/camFollow.h"
#include "platform/audio/audioService.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/mathf.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/particleSystem.h"
#include "platform/services/haptics.h"
#include "platform/storage/storage.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rectTransform.h"
#include "platform/window/screen.h"

using namespace platform;

namespace {

constexpr const char* kLevelKey = "level";
constexpr const char* kCoinsKey = "_coins";
constexpr const char* kAnimalKey = "animalIndex";
constexpr const char* kEnvironmentKey = "_currentEnvironment";
constexpr const char* kBestProgressKey = "playerBestProgress";

// "#" + environment + "=": the start of an environment's field in the best-share record. The
// markers keep environment 1 from matching inside the field of environment 11.
std::string bestKey(int envIndex) { return "#" + std::to_string(envIndex) + "="; }

// The share written in a best-share field: the second piece when the field is split at "=".
// A number that does not read (the record was edited or damaged) counts as no share at all.
float fieldShare(const std::string& field) {
  std::vector<std::string> pieces = Format::split(field, '=');
  if (pieces.size() < 2) return 0;
  std::optional<float> v = Format::parseFloat(pieces[1]);
  return v && std::isfinite(*v) ? *v : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ScoreBoard

bool ScoreBoard::add(const std::string& identity, int count) {
  if (index_.count(identity)) return false;
  index_.emplace(identity, entries_.size());
  entries_.emplace_back(identity, count);
  return true;
}

int* ScoreBoard::find(std::string_view identity) {
  auto it = index_.find(std::string(identity));
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

const int* ScoreBoard::find(std::string_view identity) const {
  auto it = index_.find(std::string(identity));
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

int ScoreBoard::count(std::string_view identity) const {
  const int* c = find(identity);
  return c ? *c : 0;
}

bool ScoreBoard::raise(std::string_view identity) {
  int* c = find(identity);
  if (!c) return false;
  ++*c;
  return true;
}

std::vector<ScoreBoard::Entry> ScoreBoard::ranked(bool descending) const {
  std::vector<Entry> order = entries_;
  if (descending)
    std::stable_sort(order.begin(), order.end(),
                     [](const Entry& a, const Entry& b) { return a.second > b.second; });
  else
    std::stable_sort(order.begin(), order.end(),
                     [](const Entry& a, const Entry& b) { return a.second < b.second; });
  return order;
}

// ---------------------------------------------------------------------------------------------
// Creation and the first frame

gameManager::gameManager() { bindMethod("enableAi", &gameManager::enableAi); }

void gameManager::awake() {
  animalIndex.clear();
  for (int i = 0; i < static_cast<int>(animals.size()); ++i) animalIndex.push_back(i);
  names["Player"] = "You";
}

void gameManager::start() {
  Time::setTargetFrameRate(60);
  cam = Camera::main();
  if (Camera* c = cam.get()) {
    // A tall screen sees more of the field.
    if (static_cast<float>(Screen::height()) / static_cast<float>(Screen::width()) > 1.9f)
      c->orthographicSize += 5;
    orthosize = c->orthographicSize;
  }
}

// ---------------------------------------------------------------------------------------------
// Match flow

void gameManager::LoadGame(int environmentIndex) {
  if (levels.empty() || levelTime.empty()) {
    Log::error("gameManager: no levels to load");
    return;
  }
  if (environmentIndex < 0 || environmentIndex >= static_cast<int>(levels.size()) ||
      environmentIndex >= static_cast<int>(levelTime.size())) {
    Log::error("gameManager: environment " + std::to_string(environmentIndex) +
               " does not exist; loading environment 0");
    environmentIndex = 0;
  }
  KeyValueStore& store = Storage::store();
  level = store.hasKey(kLevelKey) ? store.getInt(kLevelKey) : 1;
  if (levelLabel) levelLabel->setText("LEVEL " + std::to_string(level));

  levelId = environmentIndex;
  timeRemaining = totalTime = static_cast<float>(levelTime[levelId]);
  DisplayTime(totalTime - 1);

  GameObject* levelObject = levels[levelId].get();
  for (int i = 0; i < static_cast<int>(levels.size()); ++i)
    if (i != levelId && levels[i]) scene()->destroy(levels[i].get());
  if (!levelObject) {
    Log::error("gameManager: environment " + std::to_string(levelId) + " has no level object");
    return;
  }
  levelObject->setActive(true);

  Transform* root = levelObject->transform();
  aiTargets = root->find("wayPoints");
  Ai_players = root->find("enemies");
  player = root->find("Player");
  Transform* field = root->find("cutter");
  cutterScript = field ? field->gameObject()->getComponent<cutter>() : nullptr;
  maxScore = field ? field->childCount() : 0;

  if (!cam) cam = Camera::main();
  if (Camera* c = cam.get()) {
    Transform* rig = c->transform()->parent();
    if (auto* follow = rig ? rig->gameObject()->getComponent<camFollow>() : nullptr) follow->target = player;
  }

  startCoroutine(updateScoreBoard());
  showCoins();
  enableAi();
  if (tutorialPanel) tutorialPanel->setActive(true);
  if (joysticCanvas) joysticCanvas->setActive(true);
  Audio::playMusic(soundCue::matchMusic);
  if (analytics::instance) analytics::instance->levelStarted(level, levelId, level, 0, playerAnimalIndex());
}

void gameManager::enableAi() {
  if (!BuildNavMeshDynamically::isBuildNavMes) {
    invoke("enableAi", 1);
    return;
  }
  if (Ai_players) Ai_players->gameObject()->setActive(true);
}

void gameManager::lateUpdate() {
  if (!gameStarted && tutorialPanel && tutorialPanel->activeInHierarchy()) {
    if (Input::getMouseButtonDown(0)) {
      tutorialPanel->setActive(false);
      gameStarted = true;
      timerIsRunning = true;
    }
    return;
  }
  if (!timerIsRunning) return;
  if (timeRemaining > 0) {
    // A tick as each of the last five whole seconds begins.
    float before = std::ceil(timeRemaining);
    timeRemaining -= Time::deltaTime();
    float now = std::ceil(timeRemaining);
    if (now < before && now <= 5 && timeRemaining > 0) Audio::play(soundCue::clockTick);
    DisplayTime(timeRemaining);
    return;
  }
  std::vector<ScoreBoard::Entry> order = scoreBoard.ranked(true);
  if (!order.empty() && order.front().first == "Player")
    startCoroutine(levelComplete(0));
  else
    startCoroutine(gameOver(0));
  Log::info("Time has run out!");
  timeRemaining = 0;
  timerIsRunning = false;
}

void gameManager::DisplayTime(float timeToDisplay) {
  float s = timeToDisplay + 1;
  float minutes = std::floor(s / 60);
  float seconds = std::floor(std::fmod(s, 60.0f));
  if (timeText) timeText->setText(Format::padded(minutes) + ":" + Format::padded(seconds));
  if (timerProgress)
    timerProgress->setFillAmount(totalTime > 0 ? Mathf::clamp01(timeRemaining / totalTime) : 0);
}

Routine gameManager::levelComplete(float /*waitFor*/) { return endMatch(true); }
Routine gameManager::gameOver(float /*waitFor*/) { return endMatch(false); }

Routine gameManager::endMatch(bool won) {
  if (!gameStarted) co_return;
  const int animal = playerAnimalIndex();
  if (analytics::instance) {
    if (won)
      analytics::instance->levelFinished(level, levelId, level, 0, animal);
    else
      analytics::instance->levelFailed(level, levelId, level, 0, animal);
  }
  setPlayerBestProgress(currentEnvironment(), getPercentageOfGrass("Player"));
  if (joysticCanvas) joysticCanvas->setActive(false);
  gameStarted = false;

  const float step = won ? 0.1f : 0.05f;
  float t = 0;
  for (;;) {
    Vector3 from = player ? player->position() : Vector3::zero();
    minion* m = isMyMinionAlive("Player", from);
    if (!m) break;
    m->MoveToCurrency(t);
    t += step;
    co_await nextFrame;
  }
  if (won) {
    ++level;
    Storage::store().setInt(kLevelKey, level);
  }
  co_await WaitForSeconds(t + 1.2f);

  Haptics::play(won ? HapticType::Success : HapticType::Failure);
  Audio::stopMusic(0.3f);
  Audio::play(won ? soundCue::win : soundCue::lose);
  GameObject* panel = won ? levelCompletePanel.get() : gameOverPanel.get();
  if (panel) panel->setActive(true);
  if (won && levelCompleteFx) {
    if (Camera* main = Camera::main()) {
      if (GameObject* fx = scene()->instantiate(levelCompleteFx, main->transform())) fx->setActive(true);
    }
  }
  if (panel) {
    if (Transform* button = panel->transform()->find(won ? "nextBtn" : "retryBtn"))
      button->gameObject()->setActive(true);
  }
}

void gameManager::NextRestartGame() { scene()->loadScene(scene()->buildIndex()); }

// ---------------------------------------------------------------------------------------------
// Scoreboard

void gameManager::setPlayerProgress(Transform* _player) {
  if (!_player) return;
  GameObject* go = _player->gameObject();
  const std::string* identity = nullptr;
  if (auto* p = go->getComponent<::player>()) {
    identity = &p->playerName;
  } else if (auto* ai = go->getComponent<AiScript>()) {
    identity = &ai->playerName;
  } else if (auto* m = go->getComponent<minion>()) {
    identity = &m->playerName;
  }
  if (identity) scoreBoard.raise(*identity);
  // The user's own grazing answers with a munch; its cool-down keeps it a murmur, not a buzz.
  if (identity && go->getComponent<::player>()) Audio::play(soundCue::munch);
}

float gameManager::getPercentageOfGrass(const std::string& playerId) const {
  // A field without tiles has no shares; 0 keeps NaN and infinity out of the labels and records.
  if (maxScore == 0) return 0;
  return static_cast<float>(scoreBoard.count(playerId) * 100) / static_cast<float>(maxScore);
}

std::string gameManager::getGrassUniqueName() { return "grass_" + std::to_string(++grassIndex); }

Routine gameManager::updateScoreBoard() {
  std::vector<Vector2> anchorPos(4);
  std::map<std::string, Ref<Text>> scoreText;
  std::map<std::string, Ref<Text>> minionCount;
  WaitForSeconds wait(1);

  while (scoreBoard.size() != 4) co_await nextFrame;

  // Outline colours by registration order: yellow, red, green, blue.
  const Color32 outline[4] = {{255, 235, 4, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
  Transform* board = scoreBoardUI.get();
  for (int k = 0; k < 4; ++k) {
    const std::string& id = scoreBoard.entries()[k].first;
    Transform* row = board ? board->find(id) : nullptr;
    scoreUis[id] = row ? row->gameObject()->getComponent<RectTransform>() : nullptr;
    Transform* slot = board && k < board->childCount() ? board->getChild(k) : nullptr;
    if (auto* r = slot ? slot->gameObject()->getComponent<RectTransform>() : nullptr)
      anchorPos[k] = r->anchoredPosition();
    Transform* share = row ? row->find("Percentage-Text") : nullptr;
    Transform* count = row ? row->find("Count-Text") : nullptr;
    scoreText[id] = share ? share->gameObject()->getComponent<Text>() : nullptr;
    minionCount[id] = count ? count->gameObject()->getComponent<Text>() : nullptr;
    if (Text* t = scoreText[id].get()) t->setOutline(outline[k].toColor(), 0.2f);
    if (!names.count(id)) {
      std::string name = AINamesGenerator::AiNames::GetRandomName(7);
      names[id] = name.substr(0, name.find(' '));
    }
  }
  co_await nextFrame;

  for (;;) {
    std::vector<ScoreBoard::Entry> order = scoreBoard.ranked(false);
    int p = 3;
    for (const auto& [id, c] : order) {
      if (p == 0 && c > 10) {
        std::string path = id == "Player" ? "MyAnimal/Rig/root/body" : id + "/MyAnimal/Rig/root/body";
        Transform* under = id == "Player" ? player.get() : Ai_players.get();
        Transform* body = under ? under->find(path) : nullptr;
        if (body && crown) {
          crown->setParent(body, true);
          crown->setLocalPosition({0, 0.02f, 0.01f});
          crown->setLocalRotation(Quaternion::identity());
          crown->setLocalScale({1.7f, 1.7f, 1.7f});
        }
      }
      // Four rows and four slots: a fifth crowd, registered after set-up, has no slot.
      if (p >= 0) {
        if (RectTransform* row = scoreUis[id].get()) Tween::anchorPos(row, anchorPos[p], 0.5f);
      }
      if (Text* t = scoreText[id].get())
        t->setText(names[id] + "  <b>" + Format::fixed(getPercentageOfGrass(id)) + "%</b>");
      if (Text* t = minionCount[id].get()) t->setText(std::to_string(getMyMinionCount(id)));
      --p;
    }
    co_await wait;
  }
}

// ---------------------------------------------------------------------------------------------
// Saved progress

void gameManager::showCoins() {
  if (poopText) poopText->setText(std::to_string(COINS()));
}

int gameManager::COINS() const { return Storage::store().getInt(kCoinsKey); }
void gameManager::COINS(int value) { Storage::store().setInt(kCoinsKey, value); }
int gameManager::playerAnimalIndex() const { return Storage::store().getInt(kAnimalKey); }
void gameManager::playerAnimalIndex(int value) { Storage::store().setInt(kAnimalKey, value); }
int gameManager::currentEnvironment() const { return Storage::store().getInt(kEnvironmentKey); }
void gameManager::currentEnvironment(int value) { Storage::store().setInt(kEnvironmentKey, value); }
std::string gameManager::playerBestProgress() const { return Storage::store().getString(kBestProgressKey); }
void gameManager::playerBestProgress(const std::string& value) {
  Storage::store().setString(kBestProgressKey, value);
}

void gameManager::setPlayerBestProgress(int envIndex, float progress) {
  std::string r = playerBestProgress();
  const std::string key = bestKey(envIndex);
  bool written = false;
  if (r.find(key) != std::string::npos) {
    std::vector<std::string> fields = Format::split(r, ',');
    for (std::string& f : fields) {
      if (!f.starts_with(key)) continue;
      written = true;
      if (progress > fieldShare(f)) f = key + Format::toString(progress);
    }
    r = Format::join(fields, ",");
  }
  // The key can also occur inside a damaged field that does not start with it; the share then
  // gets a field of its own rather than being lost.
  if (!written) r += "," + key + Format::toString(progress);
  playerBestProgress(r);
}

float gameManager::getPlayerBestProgress(int envIndex) const {
  const std::string r = playerBestProgress();
  const std::string key = bestKey(envIndex);
  if (r.find(key) == std::string::npos) return 0;
  for (const std::string& f : Format::split(r, ','))
    if (f.starts_with(key)) return fieldShare(f);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Crowd roster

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

int gameManager::GetDeadMinionIndex() const {
  for (int i = 0; i < static_cast<int>(minionsList.size()); ++i) {
    minion* m = minionsList[i].get();
    if (m && !m->gameObject()->activeSelf()) return i;
  }
  return -1;
}

void gameManager::GenerateMinion(const std::string& PlayerId, Transform* leader, int animalIndex,
                                 int layerMask, float grazzingRadius) {
  if (!leader) return;
  minion* m = nullptr;
  int i = GetDeadMinionIndex();
  if (i == -1) {
    GameObject* go = crowedPlayer ? scene()->instantiate(crowedPlayer) : nullptr;
    if (!go) return;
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

void gameManager::increaseMinionGrazzingRadius(const std::string& _PlayerId, bool playerMinion,
                                               float increament) {
  for (const Ref<minion>& ref : minionsList) {
    minion* m = ref.get();
    if (m && m->playerName == _PlayerId) m->grazzingRadius += increament;
  }
  if (gameStarted && playerMinion) handleFov(increament > 0 ? 0.5f : -0.5f);
}

void gameManager::handleFov(float amount) {
  orthosize += amount;
  Camera* c = cam.get();
  if (!c) return;
  Ref<Camera> target = c;
  Tween::to(
      c, [target] { return target->orthographicSize; }, [target](float v) { target->orthographicSize = v; },
      orthosize, 0.5f)
      .setEase(Ease::Linear);
}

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
  if (Random::range(0, 5) != 0) return;
  if (!diamondPrefabe) return;
  GameObject* d = scene()->instantiate(diamondPrefabe);
  if (!d) return;
  // A copy of a root template keeps the template's own pose, so its height is the template's.
  d->transform()->setPosition({diamondPOs.x, d->transform()->position().y, diamondPOs.z});
  if (auto* script = d->getComponent<DiamondScript>()) script->diamondTarget = diamondTarget;
  d->setActive(true);
}

void gameManager::InstantiateDiamond(std::vector<Vector3>& pos) {
  for (int c = 0; c < static_cast<int>(pos.size()); ++c) {
    int r = Random::range(0, static_cast<int>(pos.size()));
    SpawnDiamond(pos[r]);
    pos.erase(pos.begin() + r);
  }
}
