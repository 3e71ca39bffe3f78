#pragma once
// Press and drag notifications for objects under the pointer. A component that wants them
// (usually a behaviour on an object with a collider) also derives from PointerHandler:
//
//   class carousel : public platform::Behaviour, public platform::PointerHandler {
//     void onMouseDown() override { ... }   // the press began over this object's collider
//     void onMouseDrag() override { ... }   // every later frame while the press is held
//   };
//
// The input system casts a ray from the main camera through the point where the primary
// pointer went down; the nearest collider it hits becomes the press's target, and every
// handler on that collider's object hears onMouseDown, then onMouseDrag each following frame
// the pointer stays down (wherever it moves), then onMouseUp when it is released, and
// onMouseUpAsButton when the release is over the same collider. Behaviours hear them only
// while live.
namespace platform {

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void onMouseDown() {}
  virtual void onMouseDrag() {}
  virtual void onMouseUp() {}
  virtual void onMouseUpAsButton() {}
};

}  // namespace platform
