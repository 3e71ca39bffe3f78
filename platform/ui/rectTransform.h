#pragma once
// RectTransform: the rectangle of a UI element, laid out inside its parent's rectangle. It sits
// beside the object's Transform and writes the Transform's local position (x and y; z is left
// as it is), so UI elements have real world positions like any object.
//
//   auto* rt = go->addComponent<RectTransform>();
//   rt->setAnchors({0, 1}, {0, 1});        // the parent's top-left corner
//   rt->setPivot({0, 1});
//   rt->setSizeDelta({300, 80});           // with point anchors: the size itself
//   rt->setAnchoredPosition({40, -40});    // pivot 40 right of and 40 below the anchor
//
// Size = parent size x (anchorMax - anchorMin) + sizeDelta. The pivot lands at
// parent rect min + parent size x (anchorMin + (anchorMax - anchorMin) x pivot) + anchoredPosition,
// in the parent's local units. A rectangle without a rectangle above it (a canvas) is placed by
// its Transform and keeps its size as set. Children follow when a rectangle changes; the UI
// system also catches rectangles that were re-parented, once per frame.
#include <array>
#include <cstdint>

#include "platform/core/vector.h"
#include "platform/render/rect.h"
#include "platform/scene/component.h"

namespace platform {

class RectTransform final : public Component {
 public:
  RectTransform() = default;

  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  void setAnchorMin(Vector2 a);
  void setAnchorMax(Vector2 a);
  void setAnchors(Vector2 min, Vector2 max);
  Vector2 pivot() const { return pivot_; }
  void setPivot(Vector2 p);
  // Follows the Transform: a local position set on the Transform directly shows here too.
  Vector2 anchoredPosition() const;
  void setAnchoredPosition(Vector2 p);
  Vector2 sizeDelta() const { return sizeDelta_; }
  void setSizeDelta(Vector2 s);
  // The size whatever the anchors (sizeDelta is set to what gives it).
  void setSize(Vector2 size);
  // Anchors, pivot, position and size at once (one layout).
  void set(Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 anchoredPosition, Vector2 sizeDelta);
  // Stretches over the whole parent.
  void stretch();

  // The rectangle in its own local units: (-pivot x size, size).
  Rect rect() const;
  Vector2 size() const { return size_; }
  // Corners in world space: bottom-left, top-left, top-right, bottom-right.
  std::array<Vector3, 4> worldCorners() const;
  // The RectTransform of the parent object, or null.
  RectTransform* parentRect() const;

  // Lays this rectangle out again from its parent's (and its children after it).
  void refresh();
  // Changes when the rectangle's size changes; graphics rebuild on it.
  std::uint64_t version() const { return version_; }

 private:
  friend class UiSystem;
  void layout(bool force);
  Vector2 anchorReference(const RectTransform* parent) const;

  Vector2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
  mutable Vector2 anchored_;
  Vector2 sizeDelta_{100, 100};
  Vector2 size_{100, 100};
  mutable Vector2 written_;  // the local x, y last written, to notice outside writes
  mutable bool hasWritten_ = false;
  const void* laidOutUnder_ = nullptr;  // the parent rect this was last laid out in
  std::uint64_t parentVersion_ = 0;
  std::uint64_t version_ = 1;
};

}  // namespace platform
