#pragma once
// Animation: keyframe clips that drive bone transforms by name path, and the Animator, a state
// machine over named parameters that picks which clip plays.
//
//   auto walk = std::make_shared<AnimationClip>();
//   walk->name = "walk";  walk->length = 0.6f;
//   walk->curves.push_back({"Rig/root/body", AnimatedProperty::LocalEulerAngles, Interpolation::Smooth,
//                           {{0, {0, 0, -8}}, {0.3f, {0, 0, 8}}, {0.6f, {0, 0, -8}}}});
//   auto ctl = std::make_shared<AnimatorController>();
//   ctl->parameters = {{"walk", AnimatorParameterType::Bool}, {"death", AnimatorParameterType::Trigger}};
//   ctl->states = {{"idle", idle}, {"walk", walk}, {"death", fall}};
//   ctl->transitions = {{"idle", "walk", {{"walk", true}}}, {"walk", "idle", {{"walk", false}}},
//                       {"", "death", {{"death"}}}};           // "" = from any state
//   model->addComponent<Animator>(ctl)->setBool("walk", true);
//
// Each frame (the frame's animation phase, before lateUpdate) a live, enabled animator first
// takes the first transition whose conditions hold: any-state transitions before the current
// state's own, never from a state into itself unless allowed. A trigger stays set until a
// transition uses it, so one trigger fires once. Then the state's clip advances and its curves
// are written to the bones, blended over the transition's duration from the pose the bones had
// when it began. A disabled animator leaves the pose as it is; its parameters can still be set.
// A state without outgoing transitions is final.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/frameSystem.h"
#include "platform/core/quaternion.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace platform {

class Scene;
class Transform;

enum class Interpolation { Step, Linear, Smooth };
enum class AnimatedProperty { LocalPosition, LocalEulerAngles, LocalScale };

struct Keyframe {
  float time = 0;
  Vector3 value;
};

// One property of one bone over time. Keys are kept in time order; before the first and after
// the last the end values hold.
struct AnimationCurve {
  std::string path;  // from the animator's object: "Rig/root/body"; "" is the object itself
  AnimatedProperty property = AnimatedProperty::LocalPosition;
  Interpolation interpolation = Interpolation::Linear;
  std::vector<Keyframe> keys;
  Vector3 evaluate(float time) const;
};

struct AnimationClip {
  std::string name;
  float length = 1;  // seconds
  bool loop = true;  // false: holds its last pose
  std::vector<AnimationCurve> curves;
};
using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

enum class AnimatorParameterType { Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
};

// A bool holds when it equals `value`; a trigger holds while it is set.
struct AnimatorCondition {
  std::string parameter;
  bool value = true;
};

struct AnimatorState {
  std::string name;
  AnimationClipPtr clip;  // may be empty: the pose stays
  float speed = 1;
};

struct AnimatorTransition {
  std::string from;  // "" means any state
  std::string to;
  std::vector<AnimatorCondition> conditions;
  float duration = 0.1f;  // cross-fade, seconds
  bool canTransitionToSelf = false;
};

struct AnimatorController {
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;  // the first is the default
  std::vector<AnimatorTransition> transitions;
};
using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

class Animator final : public Component {
 public:
  Animator() = default;
  explicit Animator(AnimatorControllerPtr controller) { setController(std::move(controller)); }

  const AnimatorControllerPtr& controller() const { return controller_; }
  // Starts over in the default state with every parameter cleared.
  void setController(AnimatorControllerPtr controller);

  bool enabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; }
  float speed = 1;

  // A name the controller does not have is reported once and otherwise ignored.
  void setBool(const std::string& name, bool value);
  bool getBool(const std::string& name) const;
  void setTrigger(const std::string& name);

  const std::string& currentState() const;
  float stateTime() const { return stateTime_; }
  // Jumps to a state now, without a blend.
  void play(const std::string& state);

  // One step of dt seconds (the animator system calls it for live animators).
  void advance(float dt);

  void onActivationChanged(bool activeInHierarchy) override;
  void onRemoved() override;

 private:
  int parameterIndex(const std::string& name) const;
  int stateIndex(const std::string& name) const;
  void enter(int state, float fade);
  void applyPose();
  Transform* bone(std::size_t curve);

  AnimatorControllerPtr controller_;
  std::vector<bool> values_;  // per parameter: the bool, or the trigger being set
  mutable std::vector<std::string> warned_;
  int state_ = -1;
  float stateTime_ = 0;
  float fade_ = 0, fadeLength_ = 0;
  std::vector<Ref<Transform>> bones_;  // per curve of the current clip
  struct Snapshot {
    Vector3 position, scale;
    Quaternion rotation;
  };
  std::vector<Snapshot> from_;
  bool enabled_ = true;
  bool registered_ = false;
};

// The scene's animation system: advances every active animator in the animation phase.
class AnimatorSystem final : public FrameSystem {
 public:
  explicit AnimatorSystem(Scene&) {}
  void animate(float deltaTime) override;
  void add(Animator* a);
  void remove(Animator* a);

 private:
  std::vector<Ref<Animator>> animators_;
};

}  // namespace platform
