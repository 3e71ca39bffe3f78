#pragma once
// menu/: the start menu and what the match scene shows around the match.
//
//   StartMenu                the front screen: levels bought with coins, the price of the next
//                            one, the best share of the selected one, the animal previews, play.
//   zScrollController        the level carousel the menu sits on (drag, snap, class-wide
//                            selection and its notification).
//   camFollow                the camera rig that follows the user's animal.
//   followPlayer             a smooth follower of position and rotation.
//   Billboard                labels and bars that face the camera.
//   fpsScript                the frame-rate label.
//   infinityTut              the tutorial hand's figure eight.
//   BuildNavMeshDynamically  the run-time navigation build and its class-wide flag.
//   PlayerController         an empty behaviour that scene data names.
//
// The menu lives in the match scene beside the match controller, which it finds on its first
// enabling; the scene builder sets its fields (the labels, the bar, the panels, the carousel
// `scroll` with one card per level, `animalParent`, `levelLock`) and binds the play, next and
// previous buttons to onPlayButtonClick, OnNextButtonClick and OnPreviousButtonClick.
//
//   menu->isLevelUnlocked(0);   // true on a fresh store: the record reads "#0$"
//   menu->unlockLevel(2);       // stores "#0$,#2$"
//
// On its first frame the menu buys every level the stored coins pay for and puts the carousel on
// the highest unlocked one; each selection on the carousel stores the current environment and
// fills in the level panel. Play shows the loading panel for 0.5 s, stores the animal, loads the
// match and deactivates the menu, which ends its subscription to the carousel.
#include <array>
#include <string>

#include "platform/core/callbacks.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {
class GameObject;
class Text;
class Transform;
class UIImage;
}  // namespace platform

class gameManager;

class StartMenu : public platform::Behaviour {
 public:
  // Coin price of each level by level index; there are as many levels as prices.
  const std::array<int, 4> unlockLevelAt{0, 20, 50, 80};
  // Coins against the price of the next level. Its parent holds "Animal", the place of the
  // second preview; its grandparent is the price panel; its first child is a label that mirrors
  // its text.
  platform::Ref<platform::Text> diamondText;
  // The best share of the selected level.
  platform::Ref<platform::Text> bestText;
  // The bar of the best share; its parent is shown and hidden with it.
  platform::Ref<platform::UIImage> progress;
  platform::Ref<platform::GameObject> playButton;

 private:
  platform::Ref<gameManager> gm;

 public:
  // The in-match interface and the info panel, shown as the match starts.
  platform::Ref<platform::GameObject> gamePlay;
  platform::Ref<platform::GameObject> settingButton;
  platform::Ref<platform::GameObject> infoPanel;
  platform::Ref<platform::GameObject> loadingPanel;
  // Index into the match controller's animals of the animal shown.
  int selectedAnimal = 0;
  // Carries the first preview; moved onto the selected card.
  platform::Ref<platform::Transform> animalParent;
  // The carousel: it carries the zScrollController, and its children are the cards, one per
  // level, in level order.
  platform::Ref<platform::Transform> scroll;
  // Moved onto the selected card and shown while that level is locked.
  platform::Ref<platform::GameObject> levelLock;
  // The animal buttons, shown only on unlocked levels.
  platform::Ref<platform::GameObject> changeCharacterButton;
  // The delimiters around each level index in the unlocked-levels record: they keep level 1 from
  // being found inside the entry of level 11.
  const std::string prefix = "#";
  const std::string suffix = "$";
  // The current previews: on the carousel, and beside the price panel.
  platform::Ref<platform::GameObject> lastAnimal;
  platform::Ref<platform::GameObject> lastAnimal2;

  // The second preview's scale by animal index; animals past the table keep scale 1.
  static constexpr std::array<float, 5> previewScale{1.5f, 1.1f, 1.1f, 1.1f, 1.6f};

  // Whether the record holds the entry of level index.
  bool isLevelUnlocked(int index) const;
  // Appends the entry of level index to the record. It does not look for the entry first, so
  // callers unlock only locked levels.
  void unlockLevel(int index);

  void onPlayButtonClick();
  void OnNextButtonClick();
  void OnPreviousButtonClick();

  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;

 private:
  void environmentChanged(int index);
  void InitLevel(int current_level);
  // A level bought with coins: the cash sound and the unlock fanfare.
  void bought();
  // Shows selectedAnimal in both previews; the parameter plays no part.
  void ChangeAnimal(int animal_Index = 0);
  platform::Routine playGame();

  // The unlocked-levels record in the saved store; level 0 alone while nothing was stored.
  std::string LevelUnlockData() const;
  void LevelUnlockData(const std::string& value);
  std::string entry(int index) const;
  int levelCount() const { return static_cast<int>(unlockLevelAt.size()); }

  platform::CallbackList<int>::Subscription selection_;
};
