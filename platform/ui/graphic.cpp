/*
 * Builds the vertices of UI graphics: text, images and plain rectangles. Setters that change what
 * is drawn mark the graphic dirty, and vertices() calls the subclass's build() only when it is
 * dirty or its rectangle has changed, else it returns the kept list. Text goes from rich-text runs
 * to lines of placed characters and then to one quad per visible glyph. Images and rectangles emit
 * quads marked by a negative outline width, and those without a texture sample the white spot of
 * the shared atlas, which also holds the glyphs.
 */
#include "platform/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/gameObject.h"
#include "platform/ui/rectTransform.h"

namespace platform {

namespace {

// UI vertices carry the outline colour in the normal and (outline alpha, outline width) in the
// second coordinate; a negative width marks an image quad, sampled as a plain texture.
Vertex uiVertex(float x, float y, Vector2 uv, Color32 c, const Color& outline, float outlineWidth) {
  Vertex v;
  v.position = {x, y, 0};
  v.normal = {outline.r, outline.g, outline.b};
  v.uv = uv;
  v.uv2 = {outline.a, outlineWidth};
  v.color = c;
  return v;
}

// Corners go lower left, upper left, upper right, lower right, the order glyphQuad uses too.
void imageQuad(std::vector<Vertex>& out, float x0, float y0, float x1, float y1, Vector2 uv0, Vector2 uv1,
               Color32 c) {
  const Color none = Color::clear();
  out.push_back(uiVertex(x0, y0, {uv0.x, uv0.y}, c, none, -1));
  out.push_back(uiVertex(x0, y1, {uv0.x, uv1.y}, c, none, -1));
  out.push_back(uiVertex(x1, y1, {uv1.x, uv1.y}, c, none, -1));
  out.push_back(uiVertex(x1, y0, {uv1.x, uv0.y}, c, none, -1));
}

}  // namespace

// --- Graphic ---

RectTransform* Graphic::rectTransform() const {
  return gameObject() ? gameObject()->getComponent<RectTransform>() : nullptr;
}

void Graphic::setColor(Color c) {
  if (c == color_) return;
  color_ = c;
  setDirty();
}

// Kept apart from color_, so setting white again ends a press's tint without having to remember
// the colour.
void Graphic::setTint(Color c) {
  if (c == tint_) return;
  tint_ = c;
  setDirty();
}

void Graphic::setEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  // The vertices themselves do not change, so only the version moves and nothing is rebuilt.
  ++version_;
}

void Graphic::setDirty() {
  dirty_ = true;
  ++version_;
}

const std::vector<Vertex>& Graphic::vertices() {
  RectTransform* rt = rectTransform();
  std::uint64_t rv = rt ? rt->version() : 0;
  // The transform is compared as well as its version, since a different RectTransform could happen
  // to carry the same number.
  if (dirty_ || rv != rectVersion_ || rt != builtFor_) {
    vertices_.clear();
    build(vertices_, rt ? rt->rect() : Rect());
    dirty_ = false;
    rectVersion_ = rv;
    builtFor_ = rt;
    // Counts again after the setter's own step, because a rectangle change reaches this point
    // without any setter.
    ++version_;
  }
  return vertices_;
}

// --- Text ---

void Text::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  setDirty();
}
void Text::setFontSize(float s) {
  // A NaN kept here would differ from itself at each call and mark the text dirty every time; it
  // becomes 0 instead.
  s = std::isfinite(s) ? std::clamp(s, 0.0f, 10000.0f) : 0.0f;
  if (s == fontSize_) return;
  fontSize_ = s;
  setDirty();
}
void Text::setBold(bool b) {
  if (b == bold_) return;
  bold_ = b;
  setDirty();
}
void Text::setAlignment(HorizontalAlign h, VerticalAlign v) {
  if (h == hAlign_ && v == vAlign_) return;
  hAlign_ = h;
  vAlign_ = v;
  setDirty();
}
void Text::setAlignment(TextAnchor a) {
  int i = static_cast<int>(a);
  // Anchors count along rows of three: value 5 gives horizontal 5 % 3 = 2 and vertical 5 / 3 = 1.
  setAlignment(static_cast<HorizontalAlign>(i % 3), static_cast<VerticalAlign>(i / 3));
}
void Text::setWrapping(bool w) {
  if (w == wrap_) return;
  wrap_ = w;
  setDirty();
}
void Text::setOutline(Color c, float w) {
  setOutlineColor(c);
  setOutlineWidth(w);
}
void Text::setOutlineColor(Color c) {
  if (c == outlineColor_) return;
  outlineColor_ = c;
  setDirty();
}
void Text::setOutlineWidth(float w) {
  w = std::isfinite(w) ? std::clamp(w, 0.0f, 1.0f) : 0.0f;
  if (w == outlineWidth_) return;
  outlineWidth_ = w;
  setDirty();
}
void Text::setLineSpacing(float s) {
  // Unlike the font size, a value that is not finite is ignored and the old spacing stays.
  if (!std::isfinite(s) || s == lineSpacing_) return;
  lineSpacing_ = s;
  setDirty();
}

Vector2 Text::preferredSize() {
  // extent_ is filled by build(), so the vertices are brought up to date first. With wrapping on,
  // the answer depends on the rectangle's current width.
  vertices();
  return extent_;
}

namespace {

// A character placed on a line of text, at its pen position along the line.
struct PlacedChar {
  char32_t cp;
  // Points into the runs that build() holds, which must outlive the lines.
  const TextStyle* style;
  float x;
};
struct TextLine {
  std::vector<PlacedChar> chars;
  // While characters are being added, width is the pen position after the last one, spaces
  // included; layOutLines trims it at the end.
  float width = 0, maxSize = 0;
};

float advanceOf(UiAtlas& atlas, char32_t cp, const TextStyle& s) {
  // Atlas measures are for baseSize: an advance of 10 becomes 5 at half that size.
  return atlas.glyph(cp, s.bold).advance * s.size / UiAtlas::baseSize;
}

// Where cp goes on the line: after its last character, kerned against it when both share a weight.
float penFor(UiAtlas& atlas, const TextLine& line, char32_t cp, const TextStyle& s) {
  float pen = line.width;
  if (!line.chars.empty() && line.chars.back().style->bold == s.bold)
    pen += atlas.kerning(line.chars.back().cp, cp, s.bold) * s.size / UiAtlas::baseSize;
  return pen;
}

// Breaks the last line at its last space: the word after it goes on to a new line, the space is
// dropped. False when the line has no space to break at.
bool breakAtLastSpace(UiAtlas& atlas, std::vector<TextLine>& lines) {
  // This reference dies when next is pushed onto the vector, so all work on the old line comes
  // before that.
  TextLine& line = lines.back();
  auto sp =
      std::find_if(line.chars.rbegin(), line.chars.rend(), [](const PlacedChar& c) { return c.cp == U' '; });
  if (sp == line.chars.rend()) return false;
  // In "ab cd" the space is 3 steps from rend, which gives index 2.
  std::size_t at = static_cast<std::size_t>(line.chars.rend() - sp) - 1;  // index of the space
  TextLine next;
  // The word carried over, if any (a break just after a space carries nothing).
  const bool carried = at + 1 < line.chars.size();
  // The first carried character moves to x = 0 and the rest keep their distances. With letters 10
  // wide and a space of 5, "ab cd" has c at 25 and width 45: the new line gets c at 0, d at 10 and
  // width 20.
  float shift = carried ? line.chars[at + 1].x : 0;
  for (std::size_t k = at + 1; k < line.chars.size(); ++k) {
    PlacedChar c = line.chars[k];
    c.x -= shift;
    next.chars.push_back(c);
  }
  next.width = carried ? line.width - shift : 0;
  line.chars.resize(at);
  // Measured again from the last character left, which removes the dropped space and any kerning
  // around it; in the example, 10 + 10 = 20.
  line.width = line.chars.empty()
                   ? 0
                   : line.chars.back().x + advanceOf(atlas, line.chars.back().cp, *line.chars.back().style);
  lines.push_back(std::move(next));
  return true;
}

// Lays the characters out in lines: explicit breaks, then (with wrapping) the last space that
// lets the line fit.
std::vector<TextLine> layOutLines(UiAtlas& atlas, const std::vector<TextRun>& runs, bool wrap, float width) {
  std::vector<TextLine> lines(1);
  for (const TextRun& run : runs) {
    for (char32_t cp : run.text) {
      if (cp == U'\n') {
        // A break at the very end of the text thus adds an empty line, and an empty text still has
        // one.
        lines.emplace_back();
        continue;
      }
      if (cp == U'\r') continue;
      float pen = penFor(atlas, lines.back(), cp, run.style);
      float adv = advanceOf(atlas, cp, run.style);
      // A space never causes a break and may hang past the edge. A word with no space before it on
      // its line is not split but runs over the width. After a break the pen is taken again, now
      // from the end of the carried word.
      if (wrap && cp != U' ' && pen + adv > width && !lines.back().chars.empty() &&
          breakAtLastSpace(atlas, lines))
        pen = penFor(atlas, lines.back(), cp, run.style);
      // Fetched only now, since a break may have moved the lines in memory.
      TextLine& line = lines.back();
      line.chars.push_back({cp, &run.style, pen});
      line.width = pen + adv;
      line.maxSize = std::max(line.maxSize, run.style.size);
    }
  }
  // Trailing spaces take no room for alignment.
  for (TextLine& l : lines) {
    // Ends at the right edge of the last character that is not a space, so a line of spaces has
    // width 0.
    float w = 0;
    for (const PlacedChar& c : l.chars)
      if (c.cp != U' ') w = c.x + advanceOf(atlas, c.cp, *c.style);
    l.width = w;
  }
  return lines;
}

// What every glyph of a text is drawn with besides its own style.
struct Ink {
  Color tint, outline;
  float outlineWidth;
};

void glyphQuad(std::vector<Vertex>& out, UiAtlas& atlas, const PlacedChar& c, float px, float baseline,
               const Ink& ink) {
  const Glyph& g = atlas.glyph(c.cp, c.style->bold);
  if (g.empty) return;
  float s = c.style->size / UiAtlas::baseSize;
  float gx0 = px + g.x0 * s, gx1 = px + g.x1 * s;
  float gy0 = baseline + g.y0 * s, gy1 = baseline + g.y1 * s;
  // Italic: sheared about the baseline.
  float k = c.style->italic ? 0.21f : 0;
  // The tint multiplies the run's own colour, so coloured rich text darkens with the rest; the
  // outline colour is passed on untinted.
  Color32 col = Color32::from(c.style->color * ink.tint);
  const Color& outline = ink.outline;
  float w = ink.outlineWidth;
  // Each corner shifts by 0.21 of its height over the baseline: 10 units above it moves 2.1 to the
  // right, and corners below it move left.
  out.push_back(uiVertex(gx0 + k * (gy0 - baseline), gy0, g.uv0, col, outline, w));
  out.push_back(uiVertex(gx0 + k * (gy1 - baseline), gy1, {g.uv0.x, g.uv1.y}, col, outline, w));
  out.push_back(uiVertex(gx1 + k * (gy1 - baseline), gy1, g.uv1, col, outline, w));
  out.push_back(uiVertex(gx1 + k * (gy0 - baseline), gy0, {g.uv1.x, g.uv0.y}, col, outline, w));
}

}  // namespace

void Text::build(std::vector<Vertex>& out, const Rect& rect) {
  // Cleared here and refilled line by line, so both describe the same layout as the vertices.
  lines_.clear();
  extent_ = {};
  UiAtlas& atlas = UiAtlas::shared();
  TextStyle base;
  base.bold = bold_;
  base.color = color();
  base.size = fontSize_;
  std::vector<TextRun> runs = parseRichText(text_, base);
  std::vector<TextLine> lines = layOutLines(atlas, runs, wrap_, rect.width);

  const float b = UiAtlas::baseSize;
  // Line height per unit of font size: with a lineHeight to baseSize ratio of 1.2 and a spacing of
  // 1.5, text of size 20 takes 36 per line.
  float lineScale = atlas.lineHeight() / b * lineSpacing_;
  float total = 0;
  for (TextLine& l : lines) {
    // A line without characters has no size of its own and takes the text's.
    if (l.maxSize == 0) l.maxSize = fontSize_;
    total += l.maxSize * lineScale;
  }
  float top = rect.yMax();
  // Centres the block: in a rectangle from 0 to 100, a total of 40 puts the top at 70 and the
  // bottom at 30. Text taller than the rectangle sticks out equally at both ends.
  if (vAlign_ == VerticalAlign::Middle) top = rect.y + (rect.height + total) * 0.5f;
  if (vAlign_ == VerticalAlign::Bottom) top = rect.yMin() + total;

  const Ink ink{tint(), Color32::from(outlineColor_).toColor(), outlineWidth_};
  float y = top;
  for (const TextLine& l : lines) {
    float h = l.maxSize * lineScale;
    // Half of the room added by the line spacing goes above the glyphs. With the 36 from above, a
    // natural height of 24 and an ascent ratio of 0.9, the baseline lies 18 + 6 = 24 below the
    // line's top.
    float baseline = y - l.maxSize * atlas.ascent() / b - (h - l.maxSize * atlas.lineHeight() / b) * 0.5f;
    y -= h;
    float x0 = rect.xMin();
    // Uses the trimmed width, so trailing spaces do not pull a line off centre.
    if (hAlign_ == HorizontalAlign::Center) x0 = rect.x + (rect.width - l.width) * 0.5f;
    if (hAlign_ == HorizontalAlign::Right) x0 = rect.xMax() - l.width;
    lines_.push_back({x0, x0 + l.width, baseline});
    extent_.x = std::max(extent_.x, l.width);
    for (const PlacedChar& c : l.chars) glyphQuad(out, atlas, c, x0 + c.x, baseline, ink);
  }
  extent_.y = total;
}

// --- UIImage ---

void UIImage::setSprite(SpritePtr s) {
  if (s == sprite_) return;
  sprite_ = std::move(s);
  setDirty();
}
void UIImage::setType(ImageType t) {
  if (t == type_) return;
  type_ = t;
  setDirty();
}
void UIImage::setFillMethod(FillMethod m) {
  if (m == fillMethod_) return;
  fillMethod_ = m;
  setDirty();
}
void UIImage::setFillAmount(float f) {
  // Infinities clamp to 0 or 1, but NaN passes through clamp unchanged and needs its own case.
  f = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
  if (f == fillAmount_) return;
  fillAmount_ = f;
  setDirty();
}
void UIImage::setFillOrigin(int o) {
  if (o == fillOrigin_) return;
  fillOrigin_ = o;
  setDirty();
}
void UIImage::setBorderScale(float s) {
  // Written as a negated comparison so that NaN is refused along with negative scales.
  if (!(s >= 0) || s == borderScale_) return;
  borderScale_ = s;
  setDirty();
}

TexturePtr UIImage::texture() const {
  // Null stands for the shared atlas, whether the sprite lies in it or there is no sprite texture
  // and build() samples its white spot.
  if (!sprite_ || !sprite_->texture || sprite_->texture == UiAtlas::shared().texture()) return nullptr;
  return sprite_->texture;
}

void UIImage::build(std::vector<Vertex>& out, const Rect& r) {
  Color32 col = Color32::from(drawnColor());
  Vector2 uv0, uv1;
  if (sprite_ && sprite_->texture) {
    float tw = static_cast<float>(sprite_->texture->width()),
          th = static_cast<float>(sprite_->texture->height());
    uv0 = {sprite_->rect.x / tw, sprite_->rect.y / th};
    uv1 = {(sprite_->rect.x + sprite_->rect.width) / tw, (sprite_->rect.y + sprite_->rect.height) / th};
  } else {
    // Both corners share one point, so the whole quad has the flat colour.
    uv0 = uv1 = UiAtlas::shared().whiteUv();
  }
  auto uvAt = [&](float x, float y) {
    // Maps a point of the rectangle to its place in the sprite, so a partial fill crops the
    // picture and does not squeeze it. A side of zero length maps to the sprite's low edge and
    // avoids a division by zero.
    float u = r.width != 0 ? (x - r.x) / r.width : 0, v = r.height != 0 ? (y - r.y) / r.height : 0;
    return Vector2{uv0.x + (uv1.x - uv0.x) * u, uv0.y + (uv1.y - uv0.y) * v};
  };
  const float x0 = r.xMin(), x1 = r.xMax(), y0 = r.yMin(), y1 = r.yMax();

  if (type_ == ImageType::Sliced && sprite_ && sprite_->texture) {
    float tw = static_cast<float>(sprite_->texture->width()),
          th = static_cast<float>(sprite_->texture->height());
    // Turns border pixels into canvas units: 20 pixels at 200 pixels per unit and a border scale
    // of 1 become 10.
    float k = 100.0f / (sprite_->pixelsPerUnit > 0 ? sprite_->pixelsPerUnit : 100.0f) * borderScale_;
    float bl = sprite_->borderLeft * k, br = sprite_->borderRight * k;
    float bb = sprite_->borderBottom * k, bt = sprite_->borderTop * k;
    // Borders wider than the rectangle shrink together, keeping their proportions.
    if (bl + br > r.width && bl + br > 0) {
      // Borders of 20 and 40 in a width of 30 give f = 0.5, so 10 and 20.
      float f = r.width / (bl + br);
      bl *= f;
      br *= f;
    }
    if (bb + bt > r.height && bb + bt > 0) {
      float f = r.height / (bb + bt);
      bb *= f;
      bt *= f;
    }
    const float xs[4] = {x0, x0 + bl, x1 - br, x1};
    const float ys[4] = {y0, y0 + bb, y1 - bt, y1};
    const Rect& sr = sprite_->rect;
    // Texture cuts use the sprite's full borders even where the drawn ones shrank, so a corner is
    // scaled down and not cropped.
    const float us[4] = {sr.x / tw, (sr.x + sprite_->borderLeft) / tw,
                         (sr.x + sr.width - sprite_->borderRight) / tw, (sr.x + sr.width) / tw};
    const float vs[4] = {sr.y / th, (sr.y + sprite_->borderBottom) / th,
                         (sr.y + sr.height - sprite_->borderTop) / th, (sr.y + sr.height) / th};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        // Drops cells with no area: those of a missing border, or the middle when the borders take
        // up the whole side.
        if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
        imageQuad(out, xs[i], ys[j], xs[i + 1], ys[j + 1], {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, col);
      }
    return;
  }
  // Also takes a sliced image without a texture, and a full fill, which needs no cutting.
  if (type_ != ImageType::Filled || fillAmount_ >= 1) {
    imageQuad(out, x0, y0, x1, y1, uv0, uv1, col);
    return;
  }
  if (fillAmount_ <= 0) return;
  if (fillMethod_ == FillMethod::Horizontal) {
    float w = (x1 - x0) * fillAmount_;
    // Origin 1 fills from the right, any other value from the left: a quarter of 0 to 200 covers
    // 150 to 200 or 0 to 50.
    float a = fillOrigin_ == 1 ? x1 - w : x0, b = fillOrigin_ == 1 ? x1 : x0 + w;
    imageQuad(out, a, y0, b, y1, uvAt(a, y0), uvAt(b, y1), col);
    return;
  }
  if (fillMethod_ == FillMethod::Vertical) {
    float h = (y1 - y0) * fillAmount_;
    // Origin 1 fills from the top, any other value from the bottom.
    float a = fillOrigin_ == 1 ? y1 - h : y0, b = fillOrigin_ == 1 ? y1 : y0 + h;
    imageQuad(out, x0, a, x1, b, uvAt(x0, a), uvAt(x1, b), col);
    return;
  }
  // Radial: a fan from the centre to the rectangle's edge, cut at the corners so every piece is
  // a triangle with a straight outer side (drawn as a quad with its last corner doubled).
  const float pi = 3.14159265f;
  Vector2 c{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
  float hw = (x1 - x0) * 0.5f, hh = (y1 - y0) * 0.5f;
  if (hw <= 0 || hh <= 0) return;
  // Origins 0 to 3 start at the bottom, right, top and left.
  const float originAngle[4] = {-pi / 2, 0, pi / 2, pi};
  // The double modulo keeps negative origins in range: -1 becomes 3.
  float start = originAngle[((fillOrigin_ % 4) + 4) % 4];
  float sweep = 2 * pi * fillAmount_;
  // Angles grow counterclockwise, so the arc ends at start and reaches back from it. Origin 2 with
  // an amount of 0.25 runs from 0 to pi/2, the upper right quarter.
  float a = start - sweep, b = start;  // clockwise
  std::vector<float> cuts{a, b};
  float corner = std::atan2(hh, hw);
  // The arc may reach down to -5/2 pi, so the four corner angles are tried in several turns.
  for (int turn = -2; turn <= 2; ++turn)
    for (float q : {corner, pi - corner, pi + corner, 2 * pi - corner}) {
      float t = q + turn * 2 * pi;
      // Strictly inside only: a corner on the arc's end would add a piece with no area. The
      // quarter above gets one cut, at the upper right corner, and so two pieces.
      if (t > a && t < b) cuts.push_back(t);
    }
  std::sort(cuts.begin(), cuts.end());
  auto edge = [&](float t) {
    float dx = std::cos(t), dy = std::sin(t);
    // The ray stops at whichever side it meets first; one nearly parallel to a side gets a huge
    // distance there, so the other side decides.
    float s = std::min(std::abs(dx) > 1e-6f ? hw / std::abs(dx) : 1e30f,
                       std::abs(dy) > 1e-6f ? hh / std::abs(dy) : 1e30f);
    return Vector2{c.x + dx * s, c.y + dy * s};
  };
  const Color none = Color::clear();
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    Vector2 p = edge(cuts[i]), q = edge(cuts[i + 1]);
    out.push_back(uiVertex(c.x, c.y, uvAt(c.x, c.y), col, none, -1));
    out.push_back(uiVertex(p.x, p.y, uvAt(p.x, p.y), col, none, -1));
    out.push_back(uiVertex(q.x, q.y, uvAt(q.x, q.y), col, none, -1));
    out.push_back(uiVertex(q.x, q.y, uvAt(q.x, q.y), col, none, -1));
  }
}

// --- UIRects ---

void UIRects::setPieces(std::vector<Piece> pieces) {
  pieces_ = std::move(pieces);
  // The pieces are not compared with the old ones, so each call causes a rebuild.
  setDirty();
}

void UIRects::build(std::vector<Vertex>& out, const Rect& rect) {
  const Vector2 uv = UiAtlas::shared().whiteUv();
  const Color tint = drawnColor();
  for (const Piece& p : pieces_) {
    // Pieces are placed from the rectangle's lower left corner: one at 10 in a rectangle starting
    // at 100 is drawn at 110. Nothing clips them to the rectangle.
    float x0 = rect.xMin() + p.rect.xMin(), y0 = rect.yMin() + p.rect.yMin();
    imageQuad(out, x0, y0, x0 + std::abs(p.rect.width), y0 + std::abs(p.rect.height), uv, uv,
              Color32::from(p.color * tint));
  }
}

}  // namespace platform
