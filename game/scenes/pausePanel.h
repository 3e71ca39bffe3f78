#pragma once
// Pause: a running match stops for the pause button in its top bar, Escape, or the window
// losing the user (focus lost, minimised). Game time stops (time scale 0: the timer, routines,
// transitions, physics, navigation agents, animation and particles hold), the sounds hold where
// they are (the panel's own clicks still sound), and the pause panel offers resume, restart (the level again,
// from a fresh scene, as the end panels' buttons reload it) and the menu, with the settings' gear. A match
// before its first tap or after its end is not paused; the menu needs no pause.
//
//   matchPause* pause = buildPausePanel(gamePlayRoot, *gm, *settings);
//
// Focus changes come through the input system (InputSystem::focus), so a recorded match pauses
// again where it paused; runs played by the autopilot or a script drop the window's own
// (InputSystem::windowFocus).
#include <vector>

#include "platform/core/callbacks.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {
class Button;
class GameObject;
class Transform;
}  // namespace platform

class gameManager;

namespace grazers {

class settingsPanel;

class matchPause : public platform::Behaviour {
 public:
  platform::Ref<gameManager> gm;
  platform::Ref<settingsPanel> settings;
  platform::Ref<platform::GameObject> panel;
  platform::Ref<platform::Button> pauseButton, resumeButton, restartButton, menuButton;

  // Set by restart across the scene reload: the fresh scene starts the level at once.
  static inline int restartEnvironment = -1;

  bool paused() const { return paused_; }
  // A match that runs: started by the first tap and not yet ended.
  bool canPause() const;
  void pause();
  void resume();
  void restart();
  void toMenu();

  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  void reload();
  bool paused_ = false;
  bool focusLost_ = false;
  std::vector<platform::CallbackList<>::Subscription> clicks_;
  platform::CallbackList<bool>::Subscription focus_;
};

// The pause button in the top bar under `gamePlay` ("TopBar"), the panel, and the control on
// the match controller's object (which is always active, so the restart of a fresh scene runs).
matchPause* buildPausePanel(platform::Transform* gamePlay, gameManager& gm, settingsPanel& settings);

}  // namespace grazers
