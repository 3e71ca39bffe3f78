#pragma once
// platform/ui: canvases, rect transforms, text labels, images, buttons, the on-screen joystick.
//
//   GameObject* root = scene.createObject("Canvas");
//   root->addComponent<Canvas>();                             // camera space, 1080 x 1920
//   GameObject* row = createUiObject("Row", root->transform());
//   row->getComponent<RectTransform>()->set({0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -60}, {900, 120});
//   auto* label = createUiObject("Score-Text", row->transform(), true)->addComponent<Text>();
//   label->setText("Score  <b>120</b>");
//   label->setOutline(Color::yellow(), 0.2f);
//   Tween::anchorPos(row->getComponent<RectTransform>(), {0, -200}, 0.5f);
//   Tween::fillAmount(bar, 0.75f, 0.5f);                       // clamped to [0, 1]
//   button->onClick.add([&] { ++clicks; });
//   UiAtlas::shared().useCache(dataDir / UiAtlas::cacheFileName);   // at start; saveCache() at exit
//
// Files: canvas.h (Canvas, createUiObject), rectTransform.h, graphic.h (Graphic, Text,
// UIImage, UIRects), atlas.h (glyphs from a chain of fonts, made when first drawn, and the
// built-in sprites, Sprite), fontFace.h (one font file read through FreeType; its distance
// fields), atlasCache.h (the glyph cache file kept between runs), richText.h, button.h, padStop.h
// (a gamepad focus place that is not a button), joystick.h (OnScreenJoystick), rectMask.h (cuts an
// element's drawing to its rectangle), uiSystem.h (layout, presses, the gamepad's focus, drawing;
// UiStats). The tween shortcuts Tween::anchorPos and Tween::fillAmount are declared in
// platform/tween and made here. Units: canvas units (reference pixels) for sizes and positions; y up;
// the canvas's centre at its pivot (0.5, 0.5).
#include "platform/ui/atlas.h"
#include "platform/ui/atlasCache.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/fontFace.h"
#include "platform/ui/graphic.h"
#include "platform/ui/joystick.h"
#include "platform/ui/padStop.h"
#include "platform/ui/rectMask.h"
#include "platform/ui/rectTransform.h"
#include "platform/ui/richText.h"
#include "platform/ui/uiSystem.h"
