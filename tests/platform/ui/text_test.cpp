/*
 * Checks markup parsing and label layout at two levels. The first test hands strings straight to
 * the parser and inspects the styled runs it returns; the rest put labels on a canvas and read
 * back their line edges, preferred size, vertices or upload counters. Those need makeScene()
 * first, because the fixture's canvas, ui and loop pointers are null until it runs. Layout is read
 * straight after a setter with no frame in between, while the upload counters are read only after
 * frame().
 */
#include <algorithm>

#include "uiFixture.h"

using namespace platform;
using uitest::numbered;
using uitest::UiScene;

namespace {

// Joins the runs in order and drops their styles, so a case can compare text alone. Each char32_t
// is narrowed to a char, which keeps only ASCII intact, so inputs compared this way must stay
// ASCII.
std::string shown(const std::vector<TextRun>& runs) {
  std::string s;
  for (const auto& r : runs)
    for (char32_t c : r.text) s += static_cast<char>(c);
  return s;
}

}  // namespace

TEST(RichText, ParsesTagsAndShowsTheRestAsText) {
  TextStyle base;
  base.color = Color::white();
  base.size = 40;
  struct Case {
    const char* input;
    const char* shown;
    // Number of separately styled stretches. The nested case gives 5, since a, b, c, d and e each
    // differ in style from their neighbour; a tag kept as literal text starts no run of its own,
    // so "x</b>y" stays at 1.
    int runs;
  } cases[] = {
      {"You  <b>12.50%</b>", "You  12.50%", 2},
      {"a<b>b<i>c</i>d</b>e", "abcde", 5},
      {"name <b>bold to the end", "name bold to the end", 2},
      {"<u>under</u>", "<u>under</u>", 1},
      {"x</b>y", "x</b>y", 1},
      {"<color=#FF0000>red</color> <color=red>no</color>", "red <color=red>no</color>", 2},
      {"<size=20>small</size><size=abc>", "small<size=abc>", 2},
      {"a < b > c", "a < b > c", 1},
      {"<b", "<b", 1},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    auto runs = parseRichText(c.input, base);
    EXPECT_EQ(shown(runs), c.shown) << c.input;
    EXPECT_EQ(static_cast<int>(runs.size()), c.runs) << c.input;
  }
  // Indices follow the letters: 2 is c, inside both tags, and 3 is d, where closing the italic
  // must leave the enclosing bold on.
  auto nested = parseRichText("a<b>b<i>c</i>d</b>e", base);
  ASSERT_EQ(nested.size(), 5u);
  EXPECT_FALSE(nested[0].style.bold);
  EXPECT_TRUE(nested[2].style.bold && nested[2].style.italic);
  EXPECT_TRUE(nested[3].style.bold && !nested[3].style.italic);
  EXPECT_FALSE(nested[4].style.bold);

  // The eight-digit form carries alpha in its last two digits: hex 80 is 128, hence 128 / 255. The
  // runs are g, b, g, w, so index 2 is the text after the inner close and index 3 is back at the
  // base white.
  auto colours = parseRichText("<color=#00FF0080>g<color=#0000FF>b</color>g</color>w", base);
  ASSERT_EQ(colours.size(), 4u);
  EXPECT_NEAR(colours[0].style.color.g, 1, 1e-6f);
  EXPECT_NEAR(colours[0].style.color.a, 128 / 255.0f, 1e-6f);
  EXPECT_NEAR(colours[1].style.color.b, 1, 1e-6f);
  EXPECT_NEAR(colours[2].style.color.g, 1, 1e-6f) << "closing returns to the outer colour";
  EXPECT_TRUE(colours[3].style.color == Color::white());

  auto sizes = parseRichText("<size=20>s</size>n", base);
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0].style.size, 20);
  EXPECT_EQ(sizes[1].style.size, 40);
}

// Alignment measures what is shown: tags take no room, and the bold share is wider.
TEST_F(UiScene, LabelsAlignWhatIsShownAndBoldIsWider) {
  makeScene();
  // Anchors and pivot are all at the middle, so the 800 wide rect runs from -400 to 400 in the
  // label's own coordinates. The edge checks below depend on that.
  auto label = [&](const char* text, HorizontalAlign h) {
    auto* t = element("t", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 100})
                  ->addComponent<Text>();
    t->setFontSize(60);
    t->setAlignment(h, VerticalAlign::Middle);
    t->setText(text);
    return t;
  };
  auto* tagged = label("<b>42.00%</b>", HorizontalAlign::Center);
  // Bold comes from the label's own style here and from a tag above; equal edges show that both
  // routes measure alike and that the tag's characters add no width.
  auto* plainBold = label("42.00%", HorizontalAlign::Center);
  plainBold->setBold(true);
  auto* regular = label("42.00%", HorizontalAlign::Center);
  ASSERT_EQ(tagged->lines().size(), 1u);
  EXPECT_NEAR(tagged->lines()[0].left, plainBold->lines()[0].left, 1e-3f);
  EXPECT_NEAR(tagged->lines()[0].right, plainBold->lines()[0].right, 1e-3f);
  float boldW = plainBold->lines()[0].right - plainBold->lines()[0].left;
  float regW = regular->lines()[0].right - regular->lines()[0].left;
  // The 5% margin keeps a mere rounding difference from counting as wider.
  EXPECT_GT(boldW, regW * 1.05f);
  EXPECT_NEAR((tagged->lines()[0].left + tagged->lines()[0].right) * 0.5f, 0, 1e-3f) << "centred on the rect";

  auto* right = label("You  <b>12.50%</b>", HorizontalAlign::Right);
  EXPECT_NEAR(right->lines()[0].right, 400, 1e-3f);
  auto* left = label("You  <b>12.50%</b>", HorizontalAlign::Left);
  EXPECT_NEAR(left->lines()[0].left, -400, 1e-3f);
  // "You" gives 3 glyphs and "12.50%" gives 6, so 9 quads of 4 vertices make 36.
  EXPECT_EQ(left->vertices().size(), 4u * 9) << "one quad per shown glyph, none for spaces or tags";
}

TEST_F(UiScene, WrappingBreaksAtSpacesToFitTheWidth) {
  makeScene();
  auto* t = element("t", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 400})
                ->addComponent<Text>();
  t->setFontSize(40);
  t->setText("the quick brown fox jumps over the lazy dog");
  EXPECT_EQ(t->lines().size(), 1u) << "no wrapping by default";
  t->setWrapping(true);
  ASSERT_GT(t->lines().size(), 2u);
  for (const auto& l : t->lines()) EXPECT_LE(l.right - l.left, 300.01f);
  // Starts above any real baseline so the first line passes; y points up, so each later line must
  // have a smaller value.
  float lastBaseline = 1e9f;
  for (const auto& l : t->lines()) {
    EXPECT_LT(l.baseline, lastBaseline);
    lastBaseline = l.baseline;
  }
  float widest = 0;
  for (const auto& l : t->lines()) widest = std::max(widest, l.right - l.left);
  EXPECT_NEAR(t->preferredSize().x, widest, 1e-3f) << "the size it takes is its widest line";
  t->setText("a");
  // Taken by value before the text changes: the height of one line and the width of a lone "a" are
  // the units for the checks below.
  const Vector2 one = t->preferredSize();
  t->setText("a\nb\n\nc");
  EXPECT_EQ(t->lines().size(), 4u) << "explicit breaks, empty lines kept";
  EXPECT_NEAR(t->preferredSize().y, 4 * one.y, 1e-3f);
  t->setText("a   ");
  EXPECT_NEAR(t->preferredSize().x, one.x, 1e-3f) << "trailing spaces take no room";
}

// Whether a line breaks inside a word's reach or just after a space, every wrapped line starts
// at the left edge and fits: over many widths, some break right after a space has fitted.
TEST_F(UiScene, WrappedLinesStartAtTheLeftEdgeAndFitWhereverTheyBreak) {
  makeScene();
  GameObject* go =
      element("t", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 900});
  auto* t = go->addComponent<Text>();
  t->setFontSize(40);
  t->setWrapping(true);
  t->setText(
      "Graze the grass: every patch you cut first is yours.\n\nThe more grass you own, the more "
      "followers join your crowd.");
  // Whole-number steps from 200 to 419 give 74 widths, so the break points shift through the words
  // and spaces.
  for (float width = 200; width <= 420; width += 3) {
    // Only the rect changes, not the text, so the lines read next must already follow the new
    // width without a frame.
    go->getComponent<RectTransform>()->setSizeDelta({width, 900});
    SCOPED_TRACE(width);
    for (const auto& l : t->lines()) {
      if (l.right == l.left) continue;  // the empty line between the paragraphs
      EXPECT_NEAR(l.left, -width / 2, 1e-3f);
      EXPECT_LE(l.right - l.left, width + 0.01f);
    }
  }
}

// A label whose text is set again to the same value costs nothing: no rebuild, no upload.
TEST_F(UiScene, UnchangedLabelsCostNoUploadAndChangedOnesOnlyTheirOwn) {
  makeScene();
  std::vector<Text*> labels;
  for (int i = 0; i < 50; ++i) {
    // Rows hang from the canvas's top left corner, 30 high and 30 apart, so they touch without
    // overlapping; row 7 starts at y = -230.
    auto* t = element(numbered("l", i), canvas->transform(), {0, 1}, {0, 1}, {0, 1}, {20, -20.0f - i * 30},
                      {400, 30})
                  ->addComponent<Text>();
    t->setText("row " + std::to_string(i) + "  <b>0.00%</b>");
    labels.push_back(t);
  }
  frame();
  // Cost of drawing all fifty labels for the first time, kept as the yardstick for a single
  // changed label.
  std::int64_t first = ui->stats().bytesUploaded;
  EXPECT_GT(first, 0);
  for (Text* t : labels) t->setText(t->text());
  frame();
  EXPECT_EQ(ui->stats().bytesUploaded, 0);
  EXPECT_EQ(ui->stats().graphicsRebuilt, 0);
  labels[7]->setText("row 7  <b>99.99%</b>");
  frame();
  EXPECT_EQ(ui->stats().graphicsRebuilt, 1);
  EXPECT_GT(ui->stats().bytesUploaded, 0);
  // One label in fifty is about 1/50 of the first upload; the 1/20 limit leaves room for the extra
  // digit in 99.99%.
  EXPECT_LT(ui->stats().bytesUploaded, first / 20);
  EXPECT_EQ(ui->stats().drawCalls, 1) << "text and plain images share one texture";
}

// Outline width is clamped to [0, 1]; NaN and out-of-range font sizes are made safe.
TEST_F(UiScene, OutlineWidthAndSizesAreClamped) {
  makeScene();
  auto* t = element("t", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 100})
                ->addComponent<Text>();
  t->setOutlineWidth(3);
  EXPECT_EQ(t->outlineWidth(), 1);
  t->setOutlineWidth(-1);
  EXPECT_EQ(t->outlineWidth(), 0);
  // Ordered comparisons with NaN are all false, so a plain clamp would let it through; it has to
  // end up as 0.
  t->setOutlineWidth(std::nanf(""));
  EXPECT_EQ(t->outlineWidth(), 0);
  t->setFontSize(std::nanf(""));
  t->setText("x");
  // NaN is the one value unequal to itself, so comparing x with itself fails only for a NaN
  // position. Drawing nothing is accepted too.
  EXPECT_TRUE(t->vertices().empty() || t->vertices()[0].position.x == t->vertices()[0].position.x);
}
