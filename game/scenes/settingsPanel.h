#pragma once
// The player's settings: sound effects, music and vibration, each on or off. They are kept in
// the store under the game's own keys (apart from the progress the match controller keeps),
// read when the scene is built and acted on at once: the mixer's buses and the haptics switch.
//
//   settingsPanel* settings = buildSettingsPanel(scene, camera);   // its own canvas, on top
//   settings->addOpener(gearButton);                                // the menu's, the pause panel's
//
// The panel closes with its button, Escape, or a press outside its card; its veil takes every
// press while it shows, so none reaches the game, the joystick or the carousel.
#include <array>
#include <vector>

#include "platform/core/callbacks.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {
class Button;
class Camera;
class GameObject;
class RectTransform;
class Scene;
class Text;
class UIImage;
}  // namespace platform

namespace grazers {

struct GameSettings {
  enum Switch { SoundEffects, Music, Vibration, Count };
  static constexpr const char* keys[Count] = {"settings.soundEffects", "settings.music",
                                              "settings.vibration"};
  static constexpr const char* names[Count] = {"Sound effects", "Music", "Vibration"};

  std::array<bool, Count> on{true, true, true};

  // What the store holds; a switch it has no (or a strange) value for is on.
  static GameSettings stored();
  void store() const;
  // The mixer's effect and music buses, and whether haptics play.
  void apply() const;
};

class settingsPanel : public platform::Behaviour {
 public:
  struct SwitchParts {
    platform::Ref<platform::Button> button;
    platform::Ref<platform::RectTransform> knob;
    platform::Ref<platform::UIImage> track;
    platform::Ref<platform::Text> state;
  };
  platform::Ref<platform::GameObject> panel;  // the veil and the card
  platform::Ref<platform::Button> veil, close;
  std::array<SwitchParts, GameSettings::Count> switches;

  // The frame whose Escape the panel took to close itself; others reading Escape leave it.
  static inline int escapeFrame = -1;

  void addOpener(platform::Button* opener);
  bool isOpen() const;
  void open();
  void shut();
  void toggle(int which);
  const GameSettings& settings() const { return settings_; }

  void awake() override;
  void start() override;
  void update() override;

 private:
  void show();
  GameSettings settings_;
  std::vector<platform::CallbackList<>::Subscription> subscriptions_;
};

settingsPanel* buildSettingsPanel(platform::Scene& scene, platform::Camera& camera);

}  // namespace grazers
