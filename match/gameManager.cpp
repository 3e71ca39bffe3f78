// The match flow: creation and the first frame, LoadGame, tap-to-start and the timer, and the end
// of a match. The match controller's other concerns have files of their own beside this one.
#include "match/gameManager.h"

#include <cmath>

#include "analytics/analytics.h"
#include "animals/minion.h"
#include "field/cutter.h"
#include "match/soundCues.h"
#include "menu/BuildNavMeshDynamically.h"
#include "menu/camFollow.h"
#include "platform/audio/audioService.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/mathf.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/services/haptics.h"
#include "platform/storage/storage.h"
#include "platform/ui/graphic.h"
#include "platform/window/screen.h"

using namespace platform;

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
    // Taken after the tall-screen change, so it includes the extra 5: 2400 by 1080 is 2.22 and
    // gets it, 1920 by 1080 is 1.78 and does not.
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
  // The index must fit both lists, because levelId looks up the level object and its time alike.
  // Falling back to 0 is valid since neither list is empty here.
  if (environmentIndex < 0 || environmentIndex >= static_cast<int>(levels.size()) ||
      environmentIndex >= static_cast<int>(levelTime.size())) {
    Log::error("gameManager: environment " + std::to_string(environmentIndex) +
               " does not exist; loading environment 0");
    environmentIndex = 0;
  }
  KeyValueStore& store = Storage::store();
  // A missing key means level 1, while a stored negative number reads as 0.
  level = store.hasKey(levelKey) ? std::max(0, store.getInt(levelKey)) : 1;
  if (levelLabel) levelLabel->setText("LEVEL " + std::to_string(level));

  levelId = environmentIndex;
  timeRemaining = totalTime = static_cast<float>(levelTime[levelId]);
  // DisplayTime adds a second, so one is taken off to show the full time: 60 goes in as 59 and
  // reads as 1 minute, 0 seconds.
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

  // Looks again for the main camera if start() has not found one.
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
  // Tries again each second until the navigation mesh flag is set, so rivals stay inactive until
  // then. The string must match the name bound in the constructor.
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
    // Leaves before the countdown, so the frame of the starting tap costs no match time.
    return;
  }
  if (!timerIsRunning) return;
  if (timeRemaining > 0) {
    // A tick as each of the last five whole seconds begins.
    float before = std::ceil(timeRemaining);
    timeRemaining -= Time::deltaTime();
    float now = std::ceil(timeRemaining);
    // Going from 5.01 to 4.99 the ceiling drops from 6 to 5 and ticks; going from 0.01 to below
    // zero is silent, as no new second begins.
    if (now < before && now <= 5 && timeRemaining > 0) Audio::play(soundCue::clockTick);
    DisplayTime(timeRemaining);
    return;
  }
  // Reached on the frame after the time ran out. Only first place for "Player" wins; an empty
  // board counts as a loss.
  std::vector<ScoreBoard::Entry> order = scoreBoard.ranked(true);
  if (!order.empty() && order.front().first == "Player")
    startCoroutine(levelComplete(0));
  else
    startCoroutine(gameOver(0));
  Log::info("Time has run out!");
  timeRemaining = 0;
  // Clearing this keeps later frames from starting the end routine again.
  timerIsRunning = false;
}

void gameManager::DisplayTime(float timeToDisplay) {
  // The extra second makes a part of a second count as a whole one: 0.4 left becomes 1.4 and shows
  // 1, and 0 shows only once the time is below zero.
  float s = timeToDisplay + 1;
  float minutes = std::floor(s / 60);
  float seconds = std::floor(std::fmod(s, 60.0f));
  if (timeText) timeText->setText(Format::padded(minutes) + ":" + Format::padded(seconds));
  // The bar uses timeRemaining rather than the argument, so it starts full despite LoadGame's
  // minus 1. A zero total gives an empty bar instead of a division by zero.
  if (timerProgress)
    timerProgress->setFillAmount(totalTime > 0 ? Mathf::clamp01(timeRemaining / totalTime) : 0);
}

Routine gameManager::levelComplete(float /*waitFor*/) { return endMatch(true); }
Routine gameManager::gameOver(float /*waitFor*/) { return endMatch(false); }

Routine gameManager::endMatch(bool won) {
  // The first ending wins: gameStarted is cleared below before the routine first suspends, so a
  // later call finds it false and leaves without reporting or storing anything.
  if (!gameStarted) co_return;
  matchDecided_ = true;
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
  // Sends off one follower per frame, each with a longer delay than the last. It ends when
  // isMyMinionAlive returns null, so it relies on MoveToCurrency taking the follower out of that
  // search.
  for (;;) {
    Vector3 from = player ? player->position() : Vector3::zero();
    minion* m = isMyMinionAlive("Player", from);
    if (!m) break;
    m->MoveToCurrency(t);
    t += step;
    co_await nextFrame;
  }
  // Raised after the analytics calls, which report the level just played, and stored before the
  // wait, so leaving early keeps it.
  if (won) {
    level = Mathf::saturatingAdd(level, 1);
    Storage::store().setInt(levelKey, level);
  }
  // t has grown by one step per follower, so the wait covers the last delay: 10 followers give 1 +
  // 1.2 = 2.2 seconds on a win and 0.5 + 1.2 = 1.7 on a loss.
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

// Serves a win and a loss alike: endMatch has already stored any raised level, and the next
// LoadGame reads it back.
void gameManager::NextRestartGame() { scene()->loadScene(scene()->buildIndex()); }
