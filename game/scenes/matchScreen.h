#pragma once
// The match's screen: the camera-space canvas (reference 1080 x 1920, portrait) with the
// in-match interface under its root "GamePlay", which the start menu shows when play is pressed:
//   - the top bar: the level label, the timer (text and bar) and the coin counter (the element
//     the coins fly to, with the user's animal in it, and its label);
//   - the scoreboard, four rows named by the crowd identities of the level ("Player" and the
//     rivals), each with its "MyAnimalIcon", "Death-Image", "Percentage-Text" and "Count-Text";
//   - the tutorial panel with the figure-eight hand, which the first tap hides;
//   - the joystick canvas with the floating on-screen joystick;
//   - the level-complete panel (button "nextBtn") and the game-over panel (button "retryBtn"),
//     whose buttons reload the scene for the next match.
// It sets the match controller's fields that point at these, and the crown.
//
//   GameObject* gamePlay = buildMatchScreen(scene, *gm, content, *camera);   // before the levels
//   buildLevel(...);  addProgressBar(scene, rival->transform(), crowdColour(1));
//   gamePlay->setActive(true);  gm->LoadGame(environment);                 // the menu's play
//
// The rows carry the first environment's rival names; each level object gets a BoardRowNames
// that renames them to its own rivals when LoadGame activates it, before any leader looks for
// its row.
#include <string>
#include <vector>

#include "game/content/content.h"
#include "game/looks/crowdColours.h"
#include "platform/core/callbacks.h"
#include "platform/core/color.h"
#include "platform/core/vector.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene.h"

namespace platform {
class Camera;
class RectTransform;
class Text;
class Transform;
class UIImage;
}  // namespace platform

class gameManager;

namespace grazers {

// Builds the screen and returns its in-match interface root "GamePlay", inactive until the start
// menu shows it.
platform::GameObject* buildMatchScreen(platform::Scene& scene, gameManager& gm, const Content& content,
                                       platform::Camera& camera);

// The bar above an animal, "HelthBarCanvas/Progressbar/progress": a world-space canvas that
// faces the camera, with the filled image that shows the way to the crowd's next follower.
platform::UIImage* addProgressBar(platform::Scene& scene, platform::Transform* animal, platform::Color fill);

// On a level object: names the scoreboard's rows after the level's crowds when the level is
// first activated (the user's row stays "Player").
class BoardRowNames : public platform::Behaviour {
 public:
  platform::Ref<platform::Transform> board;
  std::vector<std::string> rivals;

  void awake() override;
};

// On the match screen: the coin total as the match began, so the end panel can say what the
// match earned.
class CoinsAtStart : public platform::Behaviour {
 public:
  int coins = 0;

  void onEnable() override;
};

// On an end panel (a direct child of the match screen): fills in the result when the panel
// opens (the user's place and share, or the knock-out, and on a loss who won) and the coins the
// match earned.
class EndPanelSummary : public platform::Behaviour {
 public:
  platform::Ref<platform::Text> detail;
  platform::Ref<platform::Text> coins;

  void onEnable() override;
  void lateUpdate() override;

 private:
  static std::string summaryOf(gameManager& gm);
  int shownCoins_ = -1;
};

// On the end panels' buttons: a press reloads the scene for the next match.
class RestartButton : public platform::Behaviour {
 public:
  void awake() override;

 private:
  platform::CallbackList<>::Subscription clicked_;
};

// On the camera rig: turns the view to the match's angle once the match controller has given
// the rig its target, and sets it back from the target along that angle. The user's animal
// heads 45 degrees right of the stick's direction, so the match looks along a yaw of 45 for the
// stick's up to be the screen's up; the start menu, which moves its cards along world z, keeps
// the straight view the scene starts with.
class MatchView : public platform::Behaviour {
 public:
  platform::Vector3 angles{55, 45, 0};
  float distance = 40;

  void lateUpdate() override;

 private:
  bool turned_ = false;
};

// On an element that holds a still animal model (a scoreboard row's icon, the coin counter's):
// scales and places the holder so that what its first child draws, as the holder turns it and
// the camera sees it, fills `frame`'s rectangle less `inset` on each side, whole and centred.
// So a tall llama is drawn smaller than a round sheep, and neither is cut by its row. The
// followers that fly to the coin counter land at the holder's scale: as big as its icon.
class IconFit : public platform::Behaviour {
 public:
  platform::Ref<platform::RectTransform> frame;
  platform::Vector2 inset;  // canvas units; negative to reach past the frame

  void lateUpdate() override;

 private:
  // The model's points in the holder's own units, taken once per model: it is a still copy.
  platform::Ref<platform::Transform> measured_;
  std::vector<platform::Vector3> points_;
  // Where the eye and the frame stood when the fit last came out exact: until one of them moves
  // (a row sliding, another window size) there is nothing to measure.
  bool settled_ = false;
  platform::Vector3 eye_;
  platform::Vector2 want0_, want1_;
};

// On the coin counter: a short bounce whenever its number goes up (a diamond or a follower has
// arrived), so the eye catches what a coin was worth.
class CoinPulse : public platform::Behaviour {
 public:
  platform::Ref<platform::Text> label;

  void lateUpdate() override;

 private:
  bool seen_ = false;
  std::string last_;
};

// On the top bar: on a canvas narrower than its pieces need side by side (the level, the
// timer with the pause button beside it, the coin counter), the bar is drawn smaller, still
// across the whole width, so that they keep apart.
class TopBarFit : public platform::Behaviour {
 public:
  float needs = 1110;  // canvas units

  void lateUpdate() override;
};

// Turns the timer bar warm in the last part of the match.
class TimerLook : public platform::Behaviour {
 public:
  platform::Ref<platform::UIImage> bar;
  platform::Color calm, hurry;
  float hurryBelow = 0.2f;

  void lateUpdate() override;
};

}  // namespace grazers
