#pragma once
// TweenLayer: the frame system that runs a scene's transitions in the frame's advance phase,
// after routines and delayed calls. One per scene (scene.system<TweenLayer>()); the static
// Tween and Sequence API reaches it through the target's scene, or Scene::current().
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/core/frameSystem.h"
#include "platform/tween/tweenCore.h"

namespace platform {

class Scene;
class Object;

class TweenLayer final : public FrameSystem {
 public:
  explicit TweenLayer(Scene& scene) : scene_(scene) {}
  ~TweenLayer() override;

  // The layer of the scene that holds target (a GameObject or Component), else of
  // Scene::current(); null when there is no scene at all.
  static TweenLayer* forTarget(const Object* target);
  static TweenLayer* current();

  // Each running transition moves on by the frame's duration (the real one when it ignores
  // the time scale). Transitions made during this pass wait for the next one.
  void advance(float deltaTime) override;
  // A reload discards the scene's objects, so transitions die with it unless they are tied to
  // an object that survives the reload. None of their callbacks run.
  void onSceneUnload() override;

  // Takes ownership of a new transition and runs it from the next advance.
  void add(std::shared_ptr<detail::TweenCore> core);
  // Top-level transitions still running (nested ones count as part of their sequence).
  int activeCount() const;
  // Kills the running top-level transitions tied to target; returns how many.
  int kill(const Object* target, bool complete = false);
  int killAll(bool complete = false);

  Scene& scene() { return scene_; }

 private:
  void step(detail::TweenCore& core, float dt);
  void compact();

  Scene& scene_;
  std::vector<std::shared_ptr<detail::TweenCore>> active_;  // creation order
  int iterating_ = 0;
};

}  // namespace platform
