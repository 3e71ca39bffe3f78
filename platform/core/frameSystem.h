#pragma once
// FrameSystem: an engine system (physics, tweens, input, navigation, rendering) that the frame
// loop calls at its phases. A system overrides only the phases it takes part in. Systems are
// owned by their Scene (Scene::system<T>() makes one on first use) and called in the order they
// were made.
namespace platform {

class FrameSystem {
 public:
  virtual ~FrameSystem() = default;
  // 1. Once per frame, before anything else reads input.
  virtual void sampleInput() {}
  // 3. Each fixed step, after every fixedUpdate: move bodies; then report contacts.
  virtual void physicsStep(float /*fixedDeltaTime*/) {}
  virtual void triggerContacts() {}
  // 5. After routines and delayed calls: eased transitions and other per-frame advances.
  virtual void advance(float /*deltaTime*/) {}
  // 5b. Navigation agents and animation, after the routine pass and before lateUpdate.
  virtual void agents(float /*deltaTime*/) {}
  virtual void animate(float /*deltaTime*/) {}
  // 7. After deferred destruction; skipped headless.
  virtual void render() {}
  // Before a scene reload destroys the scene's objects.
  virtual void onSceneUnload() {}
};

}  // namespace platform
