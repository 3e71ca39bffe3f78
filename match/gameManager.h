#pragma once
// match/: the match controller, gameManager: one behaviour that runs a match from LoadGame to the
// end panel, keeps the scoreboard of every crowd, stores the user's progress, and hands out the
// animals of a match (models, pooled followers, way points, shared effects).
//
//   gm->LoadGame(gm->currentEnvironment());   // the start menu's play routine
//   // first tap: the match runs; the timer counts down in lateUpdate; at time-out (or when the
//   // user's animal is knocked out) levelComplete or gameOver plays the end of the match
//   gm->scoreBoard.add("Player", 0);          // leaders register on their first frame
//   gm->setPlayerProgress(grazer);            // the cutter's claims
//   gm->getPercentageOfGrass("Player");       // count * 100 / maxScore
//   gm->GenerateMinion("Player", leader, animal, layer, reach);   // pooled followers
//
// Stored progress lives in the platform's key-value store ("level", "_coins", "animalIndex",
// "_currentEnvironment", "playerBestProgress"); the properties read and write it at once.
// The crowd identity "Player" names the user's crowd everywhere; rivals use their playerName.
//
// One class, one file per concern:
//   gameManager.cpp                 creation, the first frame and the match flow
//   gameManagerScoreboard.cpp       claims, shares and the on-screen board
//   gameManagerSavedProgress.cpp    the stored keys and the best-share record
//   gameManagerCrowdRoster.cpp      animal models, pooled followers, reach, way points, effects
//   scoreBoard.h                    the board record: crowd identity to count, in registration order
//   grazer.h                        which crowd and reach a grazing transform has (cutter and claims)
#include <map>
#include <string>
#include <vector>

#include "match/scoreBoard.h"
#include "platform/core/color.h"
#include "platform/core/vector.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/scene/routine.h"
#include "platform/scene/scene.h"

namespace platform {
class Camera;
class Transform;
class GameObject;
class Text;
class UIImage;
class RectTransform;
class ParticleSystem;
}  // namespace platform

class cutter;
class minion;

class gameManager : public platform::Behaviour {
 public:
  gameManager();

  // --- Match flow.
  // The match is running: leaders move, rivals walk, minions follow and count.
  bool gameStarted = false;
  // The stored level counter, shown and reported.
  int level = 0;
  platform::Ref<platform::Text> levelLabel;
  platform::Ref<platform::GameObject> tutorialPanel;
  platform::Ref<platform::GameObject> levelCompletePanel;  // child "nextBtn"
  platform::Ref<platform::GameObject> gameOverPanel;       // child "retryBtn"
  platform::Template levelCompleteFx;
  // One level object per environment, and its match length in whole seconds.
  std::vector<platform::Ref<platform::GameObject>> levels;
  std::vector<int> levelTime;
  bool timerIsRunning = false;
  platform::Ref<platform::Text> timeText;
  platform::Ref<platform::UIImage> timerProgress;
  platform::Ref<platform::GameObject> joysticCanvas;
  // The loaded level's "wayPoints", "enemies" and "Player".
  platform::Ref<platform::Transform> aiTargets;
  platform::Ref<platform::Transform> Ai_players;
  platform::Ref<platform::Transform> player;
  // The coin label.
  platform::Ref<platform::Text> poopText;
  platform::Ref<cutter> cutterScript;

  // --- Scoreboard.
  // The board: four rows named by crowd identity, each with "Percentage-Text" and "Count-Text".
  platform::Ref<platform::Transform> scoreBoardUI;
  // Grass tiles of the field: the children of the level's "cutter".
  int maxScore = 0;
  // Crowd identity to claims plus share markers, in registration order.
  ScoreBoard scoreBoard;
  platform::Ref<platform::Transform> crown;

  // --- Crowd roster.
  platform::Template crowedPlayer;
  std::vector<platform::Template> animals;
  platform::Template diamondPrefabe;
  // The coin counter element (its transform) that diamonds and collected followers fly to.
  platform::Ref<platform::Transform> diamondTarget;
  int percentageCountLayer = 0;
  int borderCubesLayer = 0;
  platform::Ref<platform::ParticleSystem> bodySlam;
  platform::Ref<platform::ParticleSystem> addCrowdEffect;
  platform::Template dieEffect;

  void awake() override;
  void start() override;
  void lateUpdate() override;

  // Match flow.
  void LoadGame(int environmentIndex);
  platform::Routine levelComplete(float waitFor);
  platform::Routine gameOver(float waitFor);
  void NextRestartGame();

  // Scoreboard.
  // One claim for the crowd of the grazer on _player (findGrazer, grazer.h: the first of player,
  // AiScript and minion found on it names the crowd). A transform with none of them claims for
  // nobody, and neither does an identity that no leader has registered: adding it would upset the
  // board's four rows. Once the match is decided (its end routine has begun) claims count for
  // nobody: the end panel, the stored best and the board keep the standing that decided it.
  void setPlayerProgress(platform::Transform* _player);
  // The board's outline colour of the crowd registered k-th (k wraps over the four): yellow,
  // red, green, blue, light enough to read at 4.5:1 on the dark rows and apart for colour-blind
  // eyes. The looks of the match (bars, claimed grass, rival marks) use the same colours.
  static platform::Color32 outlineColour(int k);
  // count * 100 / maxScore in percent, unclamped; 0 on a field without tiles.
  float getPercentageOfGrass(const std::string& playerId) const;
  std::string getGrassUniqueName();

  // Saved progress.
  // Counters at the limits of an int: a negative stored count reads as 0, and adding stops at the
  // largest int rather than wrapping to a negative one.
  int COINS() const;
  void COINS(int value);
  void addCoins(int n);
  int playerAnimalIndex() const;
  void playerAnimalIndex(int value);
  int currentEnvironment() const;
  void currentEnvironment(int value);
  // The best share stored for an environment, 0 when none is (or when its number is unreadable).
  float getPlayerBestProgress(int envIndex) const;
  // Shows the stored coin total on the coin label.
  void showCoins();

  // Crowd roster.
  int getAnimalIndex(int pIndex);
  platform::GameObject* InstantiateAnimal(int animalIndex, platform::Transform* parentObj,
                                          platform::Transform* refObject);
  // A still copy of an animal model under a UI element (a scoreboard row, the coin counter).
  platform::GameObject* placeAnimalIcon(int animalIndex, platform::Transform* parent);
  void GenerateMinion(const std::string& PlayerId, platform::Transform* leader, int animalIndex,
                      int layerMask, float grazzingRadius);
  minion* isMyMinionAlive(const std::string& pName, platform::Vector3 pos) const;
  int getMyMinionCount(const std::string& pName) const;
  void increaseMinionGrazzingRadius(const std::string& _PlayerId, bool playerMinion, float increament);
  void AddCrowdEffect(platform::Transform* t);
  void DieEffect(platform::Vector3 pos);
  void PlayBodySlamParticle(platform::Vector3 pos);
  platform::Transform* getAiTarget();
  void InstantiateDiamond(std::vector<platform::Vector3>& pos);
  void SpawnDiamond(platform::Vector3 diamondPOs);

  // How many times getAiTarget draws before it settles for the way point nearest the user.
  static constexpr int aiTargetDraws = 32;

 private:
  friend struct GameManagerProbe;

  void DisplayTime(float timeToDisplay);
  void enableAi();
  platform::Routine updateScoreBoard();
  // The end of a match: levelComplete (won) and gameOver differ only in what the table says.
  platform::Routine endMatch(bool won);
  void handleFov(float amount);
  int GetDeadMinionIndex() const;
  // The stored level counter has no property: LoadGame reads it, a won match raises it.
  static constexpr const char* levelKey = "level";
  std::string playerBestProgress() const;
  void playerBestProgress(const std::string& value);
  void setPlayerBestProgress(int envIndex, float progress);

  platform::Ref<platform::Camera> cam;
  float timeRemaining = 10;
  float totalTime = 60;
  float orthosize = 0;
  int levelId = 0;
  // Set when the end routine starts: claims after it count for no crowd.
  bool matchDecided_ = false;

  std::map<std::string, platform::Ref<platform::RectTransform>> scoreUis;
  std::map<std::string, std::string> names;
  int grassIndex = 0;

  std::vector<int> animalIndex;
  std::vector<platform::Ref<minion>> minionsList;
};
