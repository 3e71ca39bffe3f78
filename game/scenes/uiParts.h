#pragma once
// The one way the game builds its UI trees: every element is placed by a Placement, a record of
// named fields (anchors, pivot, position, size), and made with its look in one call: a plain
// element, a label, a rounded panel, a disc, an image, a filled bar, a button with a caption.
// The screens (match screen, start menu) and the sandboxes lay themselves out with these.
//
//   GameObject* bar = ui::element("TopBar", root, {.anchorMin = {0, 1}, .anchorMax = {1, 1},
//                                                  .pivot = {0.5f, 1}, .position = {0, -24},
//                                                  .size = {0, 96}});
//   ui::panel("Timer", bar->transform(), {.size = {360, 88}}, glass);
//   ui::label("Name", row, ui::Placement{.position = {32, 0}, .size = {280, 96}}.pinnedTo({0, 0.5f}),
//             "You", 40, TextAnchor::MiddleLeft);
//   ui::label("Text", panel->transform(), ui::stretched(), "Loading...", 80);
//   Button* play = ui::button("Play", root, {.size = {620, 190}}, green, "PLAY", 104);
//   ui::captionOf(play)->setBold(true);
#include <string>

#include "platform/core/color.h"
#include "platform/core/vector.h"
#include "platform/ui/graphic.h"

namespace platform {
class Button;
class GameObject;
class Transform;
class RectTransform;
}  // namespace platform

namespace grazers::ui {

// Where an element lies in its parent, as its RectTransform takes it: the anchors are fractions
// of the parent's rectangle, the pivot a fraction of the element's own; the position is the
// pivot's offset from the anchors, the size what the element adds to the anchors' span (its
// whole size when both anchors are one point). The defaults: centred, of no size.
struct Placement {
  platform::Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
  platform::Vector2 position{}, size{};

  // The same with both anchors at one point of the parent.
  constexpr Placement anchoredTo(platform::Vector2 point) const {
    Placement p = *this;
    p.anchorMin = p.anchorMax = point;
    return p;
  }
  // The same with both anchors and the pivot at one point: an element that hangs from a corner
  // or an edge of its parent by the same point of its own.
  constexpr Placement pinnedTo(platform::Vector2 point) const {
    Placement p = anchoredTo(point);
    p.pivot = point;
    return p;
  }
};

// Over the whole parent, `shrink` smaller (half of it off each side).
constexpr Placement stretched(platform::Vector2 shrink = {}) {
  return {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .position = {}, .size = {-shrink.x, -shrink.y}};
}

platform::RectTransform* rectOf(platform::GameObject* go);

// An element under `parent`, of nothing but its rectangle.
platform::GameObject* element(const std::string& name, platform::Transform* parent, const Placement& at);

platform::Text* label(const std::string& name, platform::Transform* parent, const Placement& at,
                      const std::string& text, float size,
                      platform::TextAnchor align = platform::TextAnchor::MiddleCenter,
                      platform::Color color = platform::Color::white());

// A rounded rectangle of one colour; `border` scales its rounded corners.
platform::UIImage* panel(const std::string& name, platform::Transform* parent, const Placement& at,
                         platform::Color color, float border = 1);

// A circle of one colour.
platform::UIImage* disc(const std::string& name, platform::Transform* parent, const Placement& at,
                        platform::Color color);

// A plain image with one of the atlas's sprites (white when null).
platform::UIImage* image(const std::string& name, platform::Transform* parent, const Placement& at,
                         platform::Color color, platform::SpritePtr sprite = nullptr);

// A bar that fills from the left, at `amount`.
platform::UIImage* filledBar(const std::string& name, platform::Transform* parent, const Placement& at,
                             platform::Color color, float amount);

// A button: a rounded panel (or a disc) of `face` colour with a white caption "Label" over it.
enum class ButtonShape { Rounded, Round };
platform::Button* button(const std::string& name, platform::Transform* parent, const Placement& at,
                         platform::Color face, const std::string& caption, float captionSize,
                         ButtonShape shape = ButtonShape::Rounded);
platform::Text* captionOf(platform::Button* button);

}  // namespace grazers::ui
