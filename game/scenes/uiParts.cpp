#include "game/scenes/uiParts.h"

#include "platform/scene/gameObject.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rectTransform.h"

namespace grazers::ui {

using namespace platform;

RectTransform* rectOf(GameObject* go) { return go->getComponent<RectTransform>(); }

GameObject* node(const std::string& name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax,
                 Vector2 pivot, Vector2 position, Vector2 size) {
  GameObject* go = createUiObject(name, parent);
  rectOf(go)->set(anchorMin, anchorMax, pivot, position, size);
  return go;
}

GameObject* fill(const std::string& name, Transform* parent) { return createUiObject(name, parent, true); }

Text* label(GameObject* go, const std::string& text, float size, TextAnchor align, Color color) {
  auto* t = go->addComponent<Text>();
  t->setText(text);
  t->setFontSize(size);
  t->setAlignment(align);
  t->setColor(color);
  return t;
}

UIImage* panel(GameObject* go, Color color) {
  auto* img = go->addComponent<UIImage>();
  img->setSprite(UiAtlas::shared().roundedRect());
  img->setType(ImageType::Sliced);
  img->setColor(color);
  return img;
}

UIImage* image(GameObject* go, Color color, SpritePtr sprite) {
  auto* img = go->addComponent<UIImage>();
  if (sprite) img->setSprite(std::move(sprite));
  img->setColor(color);
  return img;
}

UIImage* filledBar(GameObject* go, Color color, float amount) {
  auto* img = go->addComponent<UIImage>();
  img->setColor(color);
  img->setType(ImageType::Filled);
  img->setFillMethod(FillMethod::Horizontal);
  img->setFillAmount(amount);
  return img;
}

}  // namespace grazers::ui
