/*
 * Lets the player drag the carousel along z and, on release, snaps the card nearest the marker
 * onto it. A press records the pointer's depth and grip, the drag applies them, and update watches
 * for the release. Snapping, SetSelected and glideTo all move the cards through moveOnto and then
 * announce the selection.
 */
#include "menu/zScrollController.h"

#include <limits>
#include <string>

#include "platform/core/format.h"
#include "platform/core/mathf.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/scene/gameObject.h"
#include "platform/tween/tween.h"

using namespace platform;

void zScrollController::start() { defaultPos = transform()->position(); }

void zScrollController::update() {
  // A release anywhere ends a drag, also one that wandered off the carousel.
  if (Input::getMouseButtonUp(0)) snapDraggedElement();
}

void zScrollController::onMouseDown() {
  if (!cam) return;
  // The finger takes the carousel over from a glide still under way.
  glide_.kill();
  mZCoord = cam->worldToScreenPoint(transform()->position()).z;
  // The grip offset lets the carousel follow the pointer from where it was caught instead of
  // jumping to it. GetMouseAsWorldPoint reads mZCoord, so the depth has to be set first.
  mOffset = transform()->position() - GetMouseAsWorldPoint();
}

void zScrollController::onMouseDrag() {
  if (!cam) return;
  Vector3 p = GetMouseAsWorldPoint() + mOffset;
  float z = Mathf::clamp(p.z, clampZ.x, clampZ.y);
  transform()->setPosition({defaultPos.x, defaultPos.y, z});
}

Vector3 zScrollController::GetMouseAsWorldPoint() const {
  Vector3 m = Input::mousePosition();
  return cam->screenToWorldPoint({m.x, m.y, mZCoord});
}

void zScrollController::moveOnto(const Transform& card, float duration) {
  // Shifts scroll by the gap between marker and card: scroll at 2, marker at 0 and card at 1.5
  // give 0.5.
  float z = scroll->position().z + (snapObject->position().z - card.position().z);
  glide_.kill();
  glide_ = Tween::moveZ(scroll.get(), z, duration);
}

void zScrollController::snapDraggedElement() {
  if (!scroll || !snapObject) return;
  Vector3 marker = snapObject->position();
  Transform* nearest = nullptr;
  int nearestIndex = 0;
  float best = std::numeric_limits<float>::max();
  for (Transform* card : scroll->children()) {
    // A card that cannot name its index could never be reported, so it is never the target.
    std::optional<int> index = Format::parseInt(card->gameObject()->name);
    if (!index) continue;
    float d = Vector3::distance(marker, card->position());
    if (d < best) {
      best = d;
      nearest = card;
      nearestIndex = *index;
    }
  }
  if (!nearest) return;
  moveOnto(*nearest, 0.2f);
  // The cards glide back even when the same one is still nearest, but subscribers hear only of a
  // change.
  if (Format::toString(selectedIndex) != nearest->gameObject()->name) {
    selectedIndex = nearestIndex;
    onSelectionChanged.raise(selectedIndex);
  }
}

void zScrollController::SetSelected(int _index) {
  if (!scroll || !snapObject) return;
  Transform* card = scroll->getChild(_index);
  if (!card) return;
  selectedIndex = _index;
  moveOnto(*card, 0);
  onSelectionChanged.raise(selectedIndex);
}

void zScrollController::glideTo(int _index) {
  if (!scroll || !snapObject || _index == selectedIndex) return;
  Transform* card = scroll->getChild(_index);
  if (!card) return;
  moveOnto(*card, 0.2f);
  // Set before the raise, so a subscriber that reads selectedIndex finds the new card there.
  selectedIndex = _index;
  onSelectionChanged.raise(selectedIndex);
}
