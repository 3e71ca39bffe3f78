#pragma once
// Graphics: what a UI element shows. Each is a component beside a RectTransform and makes its
// quads in the rectangle's local units; the canvas packs them into one buffer and draws runs
// that share a texture in one call. A graphic rebuilds its quads only when something it shows
// changes (text, colour, size, fill): an unchanged label costs nothing per frame.
//
//   auto* label = go->addComponent<Text>();
//   label->setText("Score  <b>120</b>");           // with rich-text tags (richText.h)
//   label->setFontSize(48);  label->setAlignment(TextAnchor::MiddleLeft);
//   label->setOutline(Color::black(), 0.2f);
//   auto* bar = go->addComponent<UIImage>();
//   bar->setType(ImageType::Filled);  bar->setFillAmount(0.4f);   // clamped to [0, 1]
//   auto* map = go->addComponent<UIRects>();                        // many rectangles, one element
//   map->setPieces({{{0, 0, 40, 10}, Color::green()}, {{0, 10, 40, 10}, Color::blue()}});
//   bar->setSprite(UiAtlas::shared().roundedRect());  bar->setType(ImageType::Sliced);
//
// raycastTarget marks an element as blocking: a press that starts on it is the UI's and does
// not reach the game's pointer (see uiSystem.h). Buttons block whatever this says.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/render/backend.h"
#include "platform/scene/component.h"
#include "platform/ui/atlas.h"
#include "platform/ui/richText.h"

namespace platform {

class RectTransform;

class Graphic : public Component {
 public:
  Graphic() = default;

  Color color() const { return color_; }
  void setColor(Color c);
  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  // Blocks presses that start on it.
  bool raycastTarget = false;

  RectTransform* rectTransform() const;
  // The texture its quads sample (null: the UI atlas).
  virtual TexturePtr texture() const { return nullptr; }

  // The quads (4 vertices each, in rectangle-local units), rebuilt when stale.
  const std::vector<Vertex>& vertices();
  // Changes whenever the quads may have changed.
  std::uint64_t version() const { return version_; }
  // The quads must be made again (a setting changed).
  void setDirty();

  // A multiplier on the colour that buttons use for their pressed look.
  void setTint(Color c);

 protected:
  virtual void build(std::vector<Vertex>& out, const Rect& rect) = 0;
  Color drawnColor() const { return color_ * tint_; }
  Color tint() const { return tint_; }

 private:
  Color color_ = Color::white();
  Color tint_ = Color::white();
  bool enabled_ = true;
  bool dirty_ = true;
  std::uint64_t rectVersion_ = 0;
  const void* builtFor_ = nullptr;
  std::vector<Vertex> vertices_;
  std::uint64_t version_ = 1;
};

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// A text label: DejaVu Sans (regular and bold) drawn from distance-field glyphs, crisp at any
// scale, with an optional outline centred on the glyph edge.
class Text final : public Graphic {
 public:
  Text() = default;

  const std::string& text() const { return text_; }
  // Setting the same text again does nothing.
  void setText(std::string text);
  void setFontSize(float size);
  bool bold() const { return bold_; }
  void setBold(bool b);
  void setAlignment(HorizontalAlign h, VerticalAlign v);
  void setAlignment(TextAnchor a);
  // On: lines break at spaces to fit the width (a word longer than the width stays whole).
  void setWrapping(bool w);
  // Width 0..1 (clamped): 0 none, 1 as wide as the glyph padding allows.
  void setOutline(Color color, float width);
  void setOutlineColor(Color c);
  void setOutlineWidth(float w);
  Color outlineColor() const { return outlineColor_; }
  float outlineWidth() const { return outlineWidth_; }
  // Line height as a multiple of the font's.
  void setLineSpacing(float s);

  // Width and height the text takes (after wrapping), in canvas units.
  Vector2 preferredSize();
  // Lines as laid out last: the x extent of each line's shown glyphs (for tests and tools).
  struct Line {
    float left = 0, right = 0, baseline = 0;
  };
  const std::vector<Line>& lines() {
    vertices();
    return lines_;
  }

 protected:
  void build(std::vector<Vertex>& out, const Rect& rect) override;

 private:
  std::string text_;
  float fontSize_ = 36;
  bool bold_ = false;
  HorizontalAlign hAlign_ = HorizontalAlign::Left;
  VerticalAlign vAlign_ = VerticalAlign::Top;
  bool wrap_ = false;
  Color outlineColor_ = Color::black();
  float outlineWidth_ = 0;
  float lineSpacing_ = 1;
  std::vector<Line> lines_;
  Vector2 extent_;
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

// An image: a plain colour, or a sprite (a region of a texture) stretched, nine-sliced or
// filled part of the way.
class UIImage final : public Graphic {
 public:
  UIImage() = default;

  const SpritePtr& sprite() const { return sprite_; }
  void setSprite(SpritePtr s);
  ImageType type() const { return type_; }
  void setType(ImageType t);
  void setFillMethod(FillMethod m);
  // 0 empty .. 1 full; values outside are clamped and NaN reads as 0.
  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float f);
  // Horizontal: 0 fills from the left, 1 from the right; vertical: 0 from the bottom, 1 from
  // the top; radial (clockwise): 0 starts at the bottom, 1 right, 2 top, 3 left.
  void setFillOrigin(int o);
  // Scales a sliced sprite's borders (rounder or sharper corners).
  void setBorderScale(float s);

  TexturePtr texture() const override;

 protected:
  void build(std::vector<Vertex>& out, const Rect& rect) override;

 private:
  SpritePtr sprite_;
  ImageType type_ = ImageType::Simple;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  float fillAmount_ = 1;
  int fillOrigin_ = 0;
  float borderScale_ = 1;
};

// Many plain rectangles in one graphic (a small map, a chart), each with its own colour, tinted
// by the graphic's: one element and one block of quads however many there are. Pieces are in
// the element's units from its rectangle's bottom-left corner.
class UIRects final : public Graphic {
 public:
  struct Piece {
    Rect rect;
    Color color = Color::white();
  };

  UIRects() = default;
  const std::vector<Piece>& pieces() const { return pieces_; }
  void setPieces(std::vector<Piece> pieces);

 protected:
  void build(std::vector<Vertex>& out, const Rect& rect) override;

 private:
  std::vector<Piece> pieces_;
};

}  // namespace platform
