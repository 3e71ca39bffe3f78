/*
 * Builds UI elements in layers: the object gets its rectangle first, then a text or image
 * component, then its shape settings. Panels, discs and filled bars all go through the one image
 * builder, and a button lays a caption label over a panel or a disc. Builders return the component
 * they added, or the bare object, for further adjusting.
 */
#include "game/scenes/uiParts.h"

#include "platform/scene/gameObject.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rectTransform.h"

namespace grazers::ui {

using namespace platform;

RectTransform* rectOf(GameObject* go) { return go->getComponent<RectTransform>(); }

GameObject* element(const std::string& name, Transform* parent, const Placement& at) {
  GameObject* go = createUiObject(name, parent);
  // The result of rectOf is used unchecked, so createUiObject has to supply the RectTransform.
  rectOf(go)->set(at.anchorMin, at.anchorMax, at.pivot, at.position, at.size);
  return go;
}

Text* label(const std::string& name, Transform* parent, const Placement& at, const std::string& text,
            float size, TextAnchor align, Color color) {
  auto* t = element(name, parent, at)->addComponent<Text>();
  t->setText(text);
  t->setFontSize(size);
  t->setAlignment(align);
  t->setColor(color);
  return t;
}

UIImage* image(const std::string& name, Transform* parent, const Placement& at, Color color,
               SpritePtr sprite) {
  auto* img = element(name, parent, at)->addComponent<UIImage>();
  // A null sprite skips this call, which is the path filledBar takes.
  if (sprite) img->setSprite(std::move(sprite));
  img->setColor(color);
  return img;
}

UIImage* panel(const std::string& name, Transform* parent, const Placement& at, Color color, float border) {
  UIImage* img = image(name, parent, at, color, UiAtlas::shared().roundedRect());
  img->setType(ImageType::Sliced);
  img->setBorderScale(border);
  return img;
}

UIImage* disc(const std::string& name, Transform* parent, const Placement& at, Color color) {
  return image(name, parent, at, color, UiAtlas::shared().circle());
}

UIImage* filledBar(const std::string& name, Transform* parent, const Placement& at, Color color,
                   float amount) {
  UIImage* img = image(name, parent, at, color);
  img->setType(ImageType::Filled);  // from the left, the fill's default direction
  // An amount of 0.25 shows the left quarter; nothing here clamps the value.
  img->setFillAmount(amount);
  return img;
}

Button* button(const std::string& name, Transform* parent, const Placement& at, Color face,
               const std::string& caption, float captionSize, ButtonShape shape) {
  UIImage* look = shape == ButtonShape::Round ? disc(name, parent, at, face) : panel(name, parent, at, face);
  auto* b = look->gameObject()->addComponent<Button>();
  b->targetGraphic = look;
  // Stretched with no shrink, the caption matches the face: 620 by 190 on a button of that size.
  label("Label", look->transform(), stretched(), caption, captionSize);
  return b;
}

// Searches by component type, not by the name "Label", so it relies on the caption being the
// button's only Text.
Text* captionOf(Button* button) { return button->gameObject()->getComponentInChildren<Text>(); }

}  // namespace grazers::ui
