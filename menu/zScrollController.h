#pragma once
// The level carousel of the start menu: the player drags its cards along world z with one finger,
// and on release it glides so that the card nearest the marker lines up with it, announcing the
// new selection. The selection and its subscribers are class-wide: they outlive a scene reload,
// so a subscriber must end its subscription itself (keep the Subscription, reset it on disable).
//
//   auto sub = zScrollController::onSelectionChanged.subscribe([](int selected) { ... });
//   carousel->SetSelected(2);   // lands on card "2" at once and raises, even if 2 was selected
//   carousel->glideTo(3);       // glides onto card "3" as a swipe would, raising the change
//
// The cards are the children of `scroll`, each named after its own index ("0", "1", ...). A card
// whose name is not a decimal number is never selected. The carousel's object needs a collider
// so that the pointer's press and drag reach it.
#include <functional>

#include "platform/core/callbacks.h"
#include "platform/core/vector.h"
#include "platform/input/pointerHandler.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/tween/tweenHandle.h"

namespace platform {
class Camera;
class Transform;
}  // namespace platform

// What a subscriber to the carousel's selection looks like.
using OnChanged = std::function<void(int selected)>;

class zScrollController : public platform::Behaviour, public platform::PointerHandler {
 public:
  // The selected card's index, shared by every carousel; 0 at program start.
  static inline int selectedIndex = 0;
  // The object's world position on its first frame: a drag keeps its x and y.
  platform::Vector3 defaultPos;
  // Object position minus the pointer's world point, taken at the press.
  platform::Vector3 mOffset;
  // Screen depth of the object at the press.
  float mZCoord = 0;
  // Lowest (x) and highest (y) world z of the object while dragged.
  platform::Vector2 clampZ;
  platform::Ref<platform::Camera> cam;
  // Parent of the cards and what the snap moves.
  platform::Ref<platform::Transform> scroll;
  // The marker the selected card lines up with.
  platform::Ref<platform::Transform> snapObject;
  // Called in subscription order with the selected index.
  static inline platform::CallbackList<int> onSelectionChanged;

  // Selects card _index, moves the carousel onto it at once and raises onSelectionChanged. An
  // index without a card changes nothing.
  void SetSelected(int _index = 0);
  // Glides onto card _index as a release of the finger over it would (the snap's 0.2 s), and
  // announces the new selection; the selected index, or one without a card, changes nothing. The
  // gamepad steps the cards with it.
  void glideTo(int _index);

  void start() override;
  void update() override;
  void onMouseDown() override;
  void onMouseDrag() override;

 private:
  void snapDraggedElement();
  platform::Vector3 GetMouseAsWorldPoint() const;
  // Glides scroll so that card's z becomes the marker's, replacing a glide still under way.
  void moveOnto(const platform::Transform& card, float duration);

  platform::Tween glide_;
};
