/*
 * Samples keyframe curves and drives transforms with them through a small state machine. Once per
 * frame the system advances its registered animators; each may take one transition, then moves its
 * clocks and writes the pose. Entering a state resolves the clip's curves to transforms and
 * records their current pose, which the blend then starts from. The resolved bones and recorded
 * poses share the clip's curve index, and parameter values share the controller's parameter index,
 * so each pair must be rebuilt together.
 */
#include "platform/render/animator.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/scene/gameObject.h"
#include "platform/scene/scene.h"

namespace platform {

// --- Curves ---

Vector3 AnimationCurve::evaluate(float t) const {
  if (keys.empty()) return {};
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // Finds the first key later than t. The two early returns leave t strictly between the end keys,
  // so both this key and the one before it exist. With keys at 0, 0.3 and 0.6, t = 0.3 gives the
  // span 0.3 to 0.6 and u = 0.
  auto it =
      std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  const Keyframe& b = *it;
  const Keyframe& a = *(it - 1);
  float span = b.time - a.time;
  float u = span > 0 ? (t - a.time) / span : 1;
  if (interpolation == Interpolation::Step) return a.value;
  // Eases in and out while keeping both ends fixed: u = 0.25 becomes 0.15625, and 0.5 stays 0.5.
  if (interpolation == Interpolation::Smooth) u = u * u * (3 - 2 * u);
  return a.value + (b.value - a.value) * u;
}

// --- Animator ---

void Animator::setController(AnimatorControllerPtr controller) {
  controller_ = std::move(controller);
  values_.assign(controller_ ? controller_->parameters.size() : 0, false);
  // -1 means no state entered yet; the next advance then enters state 0 without a fade.
  state_ = -1;
  stateTime_ = 0;
  fade_ = fadeLength_ = 0;
  bones_.clear();
}

int Animator::parameterIndex(const std::string& name) const {
  if (controller_)
    for (std::size_t i = 0; i < controller_->parameters.size(); ++i)
      if (controller_->parameters[i].name == name) return static_cast<int>(i);
  // This lookup can run every frame from the transition conditions, so a name is logged only the
  // first time.
  if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
    warned_.push_back(name);
    Log::warning("Animator on " + (gameObject() ? gameObject()->name : std::string("?")) +
                 " has no parameter '" + name + "'");
  }
  return -1;
}

int Animator::stateIndex(const std::string& name) const {
  if (controller_)
    for (std::size_t i = 0; i < controller_->states.size(); ++i)
      if (controller_->states[i].name == name) return static_cast<int>(i);
  return -1;
}

void Animator::setBool(const std::string& name, bool v) {
  int i = parameterIndex(name);
  if (i >= 0 && controller_->parameters[i].type == AnimatorParameterType::Bool) values_[i] = v;
}

bool Animator::getBool(const std::string& name) const {
  int i = parameterIndex(name);
  return i >= 0 && controller_->parameters[i].type == AnimatorParameterType::Bool && values_[i];
}

void Animator::setTrigger(const std::string& name) {
  int i = parameterIndex(name);
  if (i >= 0 && controller_->parameters[i].type == AnimatorParameterType::Trigger) values_[i] = true;
}

// Before the first advance this already names the default state. The static empty string keeps the
// returned reference valid when there is no state to name.
const std::string& Animator::currentState() const {
  static const std::string none;
  if (!controller_ || state_ < 0)
    return controller_ && !controller_->states.empty() ? controller_->states[0].name : none;
  return controller_->states[state_].name;
}

Transform* Animator::bone(std::size_t curve) {
  if (curve >= bones_.size()) return nullptr;
  return bones_[curve].get();
}

// Reads the transforms as they stand now, so a transition that interrupts a fade blends on from
// the half-blended pose without a jump.
void Animator::enter(int state, float fade) {
  state_ = state;
  stateTime_ = 0;
  fade_ = 0;
  fadeLength_ = std::max(0.0f, fade);
  bones_.clear();
  from_.clear();
  const AnimationClipPtr& clip = controller_->states[state].clip;
  if (!clip || !transform()) return;
  for (const AnimationCurve& c : clip->curves) {
    Transform* b = c.path.empty() ? transform() : transform()->find(c.path);
    bones_.emplace_back(b);
    Snapshot s;
    if (b) s = {b->localPosition(), b->localScale(), b->localRotation()};
    // Pushed even for a path that was not found, so that from_ and bones_ stay aligned with the
    // curves.
    from_.push_back(s);
  }
}

void Animator::play(const std::string& name) {
  int s = stateIndex(name);
  if (s < 0) {
    Log::warning("Animator has no state '" + name + "'");
    return;
  }
  enter(s, 0);
  // Writes the first pose at once instead of waiting for the next advance.
  applyPose();
}

void Animator::advance(float dt) {
  if (!enabled_ || !controller_ || controller_->states.empty()) return;
  if (state_ < 0) enter(0, 0);
  // The first transition that holds: from any state first, then from this one.
  auto holds = [&](const AnimatorTransition& t) {
    // An empty condition list holds immediately. An unknown parameter fails the transition, which
    // is why the trigger reset below can index without a check.
    for (const AnimatorCondition& c : t.conditions) {
      int i = parameterIndex(c.parameter);
      if (i < 0) return false;
      bool v = values_[i];
      if (controller_->parameters[i].type == AnimatorParameterType::Trigger ? !v : v != c.value) return false;
    }
    return true;
  };
  const std::string& here = controller_->states[state_].name;
  for (int pass = 0; pass < 2; ++pass) {
    bool fired = false;
    for (const AnimatorTransition& t : controller_->transitions) {
      bool anyState = t.from.empty();
      if ((pass == 0) != anyState || (!anyState && t.from != here)) continue;
      int to = stateIndex(t.to);
      if (to < 0 || (to == state_ && !t.canTransitionToSelf) || !holds(t)) continue;
      // Only the transition actually taken clears its triggers.
      for (const AnimatorCondition& c : t.conditions) {
        int i = parameterIndex(c.parameter);
        if (controller_->parameters[i].type == AnimatorParameterType::Trigger) values_[i] = false;
      }
      enter(to, t.duration);
      fired = true;
      break;
    }
    if (fired) break;
  }
  const AnimatorState& st = controller_->states[state_];
  stateTime_ += dt * st.speed * speed;
  // The fade runs on plain dt, unaffected by either speed factor: a 0.1 s fade at dt = 0.02 has
  // weight 0.2 after its first step.
  fade_ += dt;
  applyPose();
}

void Animator::applyPose() {
  const AnimatorState& st = controller_->states[state_];
  const AnimationClip* clip = st.clip.get();
  if (!clip) return;
  float t = stateTime_;
  // With length 0.6, a time of 0.75 samples 0.15 when looping and 0.6 when not.
  if (clip->length > 0)
    t = clip->loop ? std::fmod(stateTime_, clip->length) : std::min(stateTime_, clip->length);
  float w = fadeLength_ > 0 ? std::min(1.0f, fade_ / fadeLength_) : 1.0f;
  for (std::size_t i = 0; i < clip->curves.size(); ++i) {
    Transform* b = bone(i);
    // Also covers a bone list left empty by enter, before from_ is indexed.
    if (!b) continue;
    const AnimationCurve& c = clip->curves[i];
    Vector3 v = c.evaluate(t);
    const Snapshot& s = from_[i];
    switch (c.property) {
      case AnimatedProperty::LocalPosition:
        b->setLocalPosition(w < 1 ? Vector3::lerp(s.position, v, w) : v);
        break;
      case AnimatedProperty::LocalScale:
        b->setLocalScale(w < 1 ? Vector3::lerp(s.scale, v, w) : v);
        break;
      case AnimatedProperty::LocalEulerAngles: {
        // Keys interpolate as Euler angles; only the cross-fade between poses goes through
        // quaternions.
        Quaternion q = Quaternion::euler(v);
        b->setLocalRotation(w < 1 ? Quaternion::slerp(s.rotation, q, w) : q);
        break;
      }
    }
  }
}

// registered_ keeps repeated notifications from adding or removing twice.
void Animator::onActivationChanged(bool active) {
  if (!scene()) return;
  if (active && !registered_) {
    scene()->system<AnimatorSystem>().add(this);
    registered_ = true;
  } else if (!active && registered_) {
    scene()->system<AnimatorSystem>().remove(this);
    registered_ = false;
  }
}

void Animator::onRemoved() {
  if (registered_ && scene())
    if (auto* s = scene()->findSystem<AnimatorSystem>()) s->remove(this);
  registered_ = false;
}

// --- AnimatorSystem ---

void AnimatorSystem::add(Animator* a) {
  // A second entry would advance the animator twice per frame.
  for (auto& r : animators_)
    if (r.get() == a) return;
  animators_.emplace_back(a);
}

void AnimatorSystem::remove(Animator* a) {
  std::erase_if(animators_, [a](const Ref<Animator>& r) { return !r || r.get() == a; });
}

void AnimatorSystem::animate(float dt) {
  std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
  for (std::size_t i = 0; i < animators_.size(); ++i)
    if (Animator* a = animators_[i].get()) a->advance(dt);
}

}  // namespace platform
