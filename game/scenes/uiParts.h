#pragma once
// Small builders for the game's UI trees: an element with its rectangle, a label, a rounded
// panel, a filled bar. The scenes' builders (the match screen, the UI sandbox) lay their
// screens out with these.
//
//   GameObject* row = ui::node("Row", board, {0, 1}, {1, 1}, {0.5f, 1}, {0, -90}, {0, 84});
//   ui::panel(row, {0, 0, 0, 0.6f});
//   ui::label(ui::node("Name", row, ...), "You", 40, TextAnchor::MiddleLeft);
#include <string>

#include "platform/core/color.h"
#include "platform/core/vector.h"
#include "platform/ui/graphic.h"

namespace platform {
class GameObject;
class Transform;
class RectTransform;
}  // namespace platform

namespace grazers::ui {

platform::RectTransform* rectOf(platform::GameObject* go);

// An element under `parent` with its anchors, pivot, anchored position and size delta.
platform::GameObject* node(const std::string& name, platform::Transform* parent, platform::Vector2 anchorMin,
                           platform::Vector2 anchorMax, platform::Vector2 pivot, platform::Vector2 position,
                           platform::Vector2 size);
// The same, stretched over its parent.
platform::GameObject* fill(const std::string& name, platform::Transform* parent);

platform::Text* label(platform::GameObject* go, const std::string& text, float size,
                      platform::TextAnchor align, platform::Color color = platform::Color::white());

// A rounded rectangle of one colour.
platform::UIImage* panel(platform::GameObject* go, platform::Color color);

// A plain image with one of the atlas's sprites (white when null).
platform::UIImage* image(platform::GameObject* go, platform::Color color,
                         platform::SpritePtr sprite = nullptr);

// A bar that fills from the left, at `amount`.
platform::UIImage* filledBar(platform::GameObject* go, platform::Color color, float amount);

}  // namespace grazers::ui
