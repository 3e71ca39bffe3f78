#pragma once
// The autopilot: a bot that plays the match scene through the input system, as a finger would.
// After every frame it looks at the scene and queues the next frame's pointer input:
//   - in the start menu it presses the play button (a press and release at its screen centre);
//   - while the tutorial panel asks for it, it taps the field where no UI element is;
//   - while the match runs it holds the floating joystick and drags it towards standing grass
//     (the unclaimed chunks under the level's "cutter"), keeps inside the field, picks up
//     diamonds on the way, and keeps away from crowds that would win a fight (a rival with at
//     least as many followers, or a larger count on the scoreboard);
//   - once an end panel shows its button ("nextBtn" or "retryBtn") it presses it.
// It holds no pointer into the scene from one frame to the next (the scene reloads after every
// match) and decides from game time and scene state only, never the wall clock, so a headless run
// with a fixed frame time and seed repeats exactly.
//
//   Autopilot bot(scene);
//   bot.attach(loop);                   // or bot.afterFrame() after each loop.frame(dt)
//   loop.run(0, 1.0f / 60);
//   if (!bot.stuck().empty()) fail(bot.stuck());   // waited too long for something to press
#include <cstdint>
#include <string>
#include <vector>

#include "game/app/sceneLookup.h"
#include "platform/core/callbacks.h"
#include "platform/core/vector.h"
#include "platform/scene/ref.h"

namespace platform {
class Scene;
class Runtime;
class InputSystem;
class Button;
class Transform;
}  // namespace platform

class cutter;
class gameManager;
class soilChunk;
class StartMenu;

namespace grazers {

class Autopilot {
 public:
  // How well it plays. The defaults are what the shipped environments are tuned against.
  struct Skill {
    float decisionInterval = 0.1f;  // seconds of game time between two choices of heading
    int headings = 24;              // directions tried at each choice
    float lookAhead = 6;            // world units walked along each of them
    float caution = 3;              // world units kept from a crowd that would win a fight
    float knockOutCaution = 4.5f;   // ... while the user's crowd has no follower to lose
  };
  // What the bot is doing, from what the scene shows.
  enum class Phase { Waiting, Menu, Ready, Playing, Ended };

  explicit Autopilot(platform::Scene& scene);
  Autopilot(platform::Scene& scene, Skill skill);
  Autopilot(const Autopilot&) = delete;
  Autopilot& operator=(const Autopilot&) = delete;

  // Calls afterFrame at the end of every frame of the loop, for as long as the bot lives.
  void attach(platform::Runtime& loop);
  // Looks at the scene after a frame and queues the next frame's input.
  void afterFrame();

  Phase phase() const { return phase_; }
  // Set once the bot has waited longer than `patience` for something to press; says what.
  const std::string& stuck() const { return stuck_; }
  // Seconds of game time the bot waits for the next thing to press before it gives up.
  float patience = 30;
  // Presses of buttons (play, next, retry) and taps to start, for those who watch the bot.
  int presses() const { return presses_; }
  // The world heading (x, z) the joystick was last dragged towards.
  platform::Vector2 heading() const { return heading_; }

 private:
  struct Threat {
    platform::Vector2 at, velocity;
    float reach;
  };

  void setPhase(Phase p);
  void pressAt(platform::Vector2 screen);
  void releaseStick();
  bool pressButton(platform::Button* button);
  void tapField();
  void steer(gameManager& gm);
  void readField(cutter& field);
  // The heading to drag towards, in four steps: the crowds to keep away from, the diamonds to
  // pick up, the pull of the far grass, and the best of the headings tried.
  platform::Vector2 chooseHeading(gameManager& gm, platform::Vector2 at);
  void readThreats(gameManager& gm);
  void readDiamonds(gameManager& gm);
  // Towards the block of cells where most grass stands (zero when none does).
  platform::Vector2 farDirection(platform::Vector2 at);
  // A heading's worth walked `lookAhead` along `dir`: the course kept, the field left, the
  // danger met and the diamonds picked up; the grass found along it apart, in `grass`.
  float scoreAlong(platform::Vector2 at, platform::Vector2 dir, float speed, float& grass) const;
  platform::Vector2 bestHeading(gameManager& gm, platform::Vector2 at, platform::Vector2 far) const;
  // The grid cell of a point, -1 off the grid.
  int cellIndex(platform::Vector2 at) const;
  // Unclaimed chunks per cell around a point, and whether it lies on the field.
  float grassAt(platform::Vector2 at) const;
  bool onFieldAt(platform::Vector2 at) const;
  platform::Vector2 freeScreenPoint() const;

  platform::Scene& scene_;
  platform::InputSystem& input_;
  SceneLookup<gameManager> gm_;
  SceneLookup<StartMenu> menu_;
  Skill skill_;
  platform::CallbackList<>::Subscription frameEnd_;

  Phase phase_ = Phase::Waiting;
  double phaseSince_ = 0;  // Time::playTime() when the phase began
  std::string stuck_;
  int presses_ = 0;
  // A press queued last frame, to be released this frame at the same point.
  bool releasePending_ = false;
  platform::Vector2 releaseAt_;
  // The joystick is held: pressed at stickOrigin_.
  bool stickHeld_ = false;
  platform::Vector2 stickOrigin_;
  float nextDecision_ = 0;
  platform::Vector2 heading_{0, 1};
  float lastPressTime_ = -1000;

  // The field as the bot sees it: the chunks still unclaimed, binned into a grid of cells.
  platform::Ref<cutter> field_;
  int chunksSeen_ = 0;
  struct Standing {
    platform::Ref<soilChunk> chunk;
    platform::Vector2 at;
  };
  std::vector<Standing> standing_;
  platform::Vector2 gridMin_, gridMax_;
  float cell_ = 1;
  int columns_ = 0, rows_ = 0;
  std::vector<std::uint16_t> counts_;  // unclaimed chunks per cell
  std::vector<bool> onField_;          // the cell held grass when the level was laid out
  std::vector<Threat> threats_;
  std::vector<platform::Transform*> grazers_;  // this choice's only
  std::vector<platform::Vector2> diamonds_;
  // The block of cells the animal heads for when no grass stands near.
  bool hasFar_ = false;
  int farBlock_[2] = {0, 0};
  platform::Vector2 farTarget_;
};

}  // namespace grazers
