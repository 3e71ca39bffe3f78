/*
 * Computes a rectangle's size and pivot position from its parent's rectangle and writes the
 * position to the Transform. The setters store their values and end in layout(), which goes on to
 * the child rectangles when the size changed or it is forced. A move made directly on the
 * Transform is noticed by comparing it with the position last written, and anchoredPosition()
 * turns it into an offset.
 */
#include "platform/ui/rectTransform.h"

#include "platform/scene/gameObject.h"
#include "platform/scene/transform.h"

namespace platform {

RectTransform* RectTransform::parentRect() const {
  Transform* t = transform();
  Transform* p = t ? t->parent() : nullptr;
  return p ? p->gameObject()->getComponent<RectTransform>() : nullptr;
}

Vector2 RectTransform::anchorReference(const RectTransform* parent) const {
  if (!parent) return {};
  Rect pr = parent->rect();
  // Stretched anchors leave a span, and the pivot picks the point in it. A parent of 800 x 600
  // with pivot (0.5, 0.5) and both anchors at (0, 1) gives (-400, 300).
  Vector2 a{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
            anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
  return {pr.x + pr.width * a.x, pr.y + pr.height * a.y};
}

Vector2 RectTransform::anchoredPosition() const {
  Transform* t = transform();
  if (t && hasWritten_) {
    Vector3 lp = t->localPosition();
    if (lp.x != written_.x || lp.y != written_.y) {
      // Moved through the Transform: the anchored position follows.
      anchored_ = Vector2{lp.x, lp.y} - anchorReference(parentRect());
      written_ = {lp.x, lp.y};
    }
  }
  return anchored_;
}

void RectTransform::layout(bool force) {
  Transform* t = transform();
  if (!t) return;
  Vector2 anchored = anchoredPosition();
  RectTransform* parent = parentRect();
  Vector2 size = sizeDelta_;
  if (parent) {
    Vector2 ps = parent->size();
    size = {ps.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
            ps.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
  }
  laidOutUnder_ = parent;
  parentVersion_ = parent ? parent->version_ : 0;
  bool resized = !(size.x == size_.x && size.y == size_.y);
  if (resized) {
    size_ = size;
    ++version_;
  }
  // A root that was never given a position is left where its Transform puts it.
  if (parent || hasWritten_) {
    Vector2 p = anchorReference(parent) + anchored;
    Vector3 lp = t->localPosition();
    if (lp.x != p.x || lp.y != p.y) t->setLocalPosition({p.x, p.y, lp.z});
    written_ = p;
    hasWritten_ = true;
  }
  // Children are measured from this size and pivot. They get false, so the walk stops at a
  // rectangle whose own size stays the same.
  if (resized || force)
    for (Transform* c : t->children())
      if (auto* r = c->gameObject()->getComponent<RectTransform>()) r->layout(false);
}

void RectTransform::refresh() { layout(true); }

void RectTransform::setAnchorMin(Vector2 a) {
  // Absorbs an outside move while the old anchors still stand; afterwards the same local position
  // would be measured from the wrong reference point.
  anchoredPosition();
  anchorMin_ = a;
  layout(false);
}
void RectTransform::setAnchorMax(Vector2 a) {
  anchoredPosition();
  anchorMax_ = a;
  layout(false);
}
void RectTransform::setAnchors(Vector2 min, Vector2 max) {
  anchoredPosition();
  anchorMin_ = min;
  anchorMax_ = max;
  layout(false);
}
void RectTransform::setPivot(Vector2 p) {
  anchoredPosition();
  pivot_ = p;
  ++version_;  // the rect moves around the pivot even when its size stays
  layout(true);
}
void RectTransform::setAnchoredPosition(Vector2 p) {
  anchored_ = p;
  if (!parentRect() && !hasWritten_) {
    // A root rectangle takes the position once it is given one.
    hasWritten_ = true;
    // Taking the current position as written keeps layout() from reading it as an outside move and
    // replacing p.
    written_ = {transform()->localPosition().x, transform()->localPosition().y};
  }
  layout(false);
}
void RectTransform::setSizeDelta(Vector2 s) {
  anchoredPosition();
  sizeDelta_ = s;
  layout(false);
}
void RectTransform::setSize(Vector2 size) {
  RectTransform* parent = parentRect();
  Vector2 ps = parent ? parent->size() : Vector2{};
  // With anchors 0 to 1 in a parent 800 wide, a size of 300 gives sizeDelta 300 - 800 = -500.
  setSizeDelta(
      {size.x - ps.x * (anchorMax_.x - anchorMin_.x), size.y - ps.y * (anchorMax_.y - anchorMin_.y)});
}
void RectTransform::set(Vector2 amin, Vector2 amax, Vector2 pivot, Vector2 anchored, Vector2 sizeDelta) {
  anchorMin_ = amin;
  anchorMax_ = amax;
  if (!(pivot.x == pivot_.x && pivot.y == pivot_.y)) ++version_;
  pivot_ = pivot;
  sizeDelta_ = sizeDelta;
  setAnchoredPosition(anchored);
}
void RectTransform::stretch() { set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}); }

Rect RectTransform::rect() const { return Rect(-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y); }

std::array<Vector3, 4> RectTransform::worldCorners() const {
  Rect r = rect();
  Transform* t = transform();
  return {t->transformPoint({r.xMin(), r.yMin(), 0}), t->transformPoint({r.xMin(), r.yMax(), 0}),
          t->transformPoint({r.xMax(), r.yMax(), 0}), t->transformPoint({r.xMax(), r.yMin(), 0})};
}

}  // namespace platform
