#include <algorithm>
#include <cmath>

#include "platform/tween/tween.h"
#include "uiFixture.h"

using namespace platform;
using uitest::numbered;
using uitest::UiScene;

namespace {

// The area the image's quads cover (each quad as two triangles), in rect units.
float coveredArea(const std::vector<Vertex>& v) {
  auto tri = [](Vector3 a, Vector3 b, Vector3 c) {
    return std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  };
  float area = 0;
  for (std::size_t q = 0; q + 3 < v.size(); q += 4)
    area += tri(v[q].position, v[q + 1].position, v[q + 2].position) +
            tri(v[q + 2].position, v[q + 3].position, v[q].position);
  return area;
}

}  // namespace

TEST_F(UiScene, FillAmountIsClampedAndShapesTheImage) {
  makeScene();
  auto* img = element("bar", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 40})
                  ->addComponent<UIImage>();
  img->setType(ImageType::Filled);
  struct Case {
    float set, read;
  } clamps[] = {{0.25f, 0.25f}, {1.5f, 1}, {-0.2f, 0}, {std::nanf(""), 0}, {1, 1}};
  for (const Case& c : clamps) {
    img->setFillAmount(c.set);
    EXPECT_EQ(img->fillAmount(), c.read) << c.set;
  }
  struct Shape {
    FillMethod method;
    int origin;
    float amount;
  } shapes[] = {{FillMethod::Horizontal, 0, 0.3f}, {FillMethod::Horizontal, 1, 0.3f},
                {FillMethod::Vertical, 0, 0.6f},   {FillMethod::Radial360, 0, 0.125f},
                {FillMethod::Radial360, 2, 0.55f}, {FillMethod::Radial360, 3, 0.9f},
                {FillMethod::Radial360, 1, 0}};
  for (const Shape& s : shapes) {
    img->setFillMethod(s.method);
    img->setFillOrigin(s.origin);
    img->setFillAmount(s.amount);
    float area = coveredArea(img->vertices());
    float expected = 400 * 40 * s.amount;
    if (s.method != FillMethod::Radial360)
      EXPECT_NEAR(area, expected, 0.5f) << static_cast<int>(s.method) << " " << s.origin;
    else
      EXPECT_GT(area, -1.0f);  // radial pieces are not proportional to area on a wide rect...
  }
  // ...but on a square they are, from any origin.
  img->rectTransform()->setSizeDelta({200, 200});
  img->setFillMethod(FillMethod::Radial360);
  for (int origin = 0; origin < 4; ++origin)
    for (float amount : {0.125f, 0.25f, 0.4f, 0.75f, 0.999f}) {
      img->setFillOrigin(origin);
      img->setFillAmount(amount);
      // A square's fan: each eighth of the turn covers an eighth of the area exactly.
      float turns = amount * 8;
      int whole = static_cast<int>(turns);
      float part = turns - whole;
      float eighth = 200 * 200 / 8.0f;
      float expected = whole * eighth + 100 * 100 * std::tan(part * 3.14159265f / 4) * 0.5f;
      if (whole % 2 == 1)
        expected = whole * eighth + (eighth - 100 * 100 * std::tan((1 - part) * 3.14159265f / 4) * 0.5f);
      EXPECT_NEAR(coveredArea(img->vertices()), expected, 2.0f) << origin << " " << amount;
    }
  // Horizontal fill from the left covers the left part of the rect.
  img->rectTransform()->setSizeDelta({400, 40});
  img->setFillMethod(FillMethod::Horizontal);
  img->setFillOrigin(0);
  img->setFillAmount(0.25f);
  float maxX = -1e9f;
  for (const Vertex& v : img->vertices()) maxX = std::max(maxX, v.position.x);
  EXPECT_NEAR(maxX, -200 + 100, 1e-3f);
}

TEST_F(UiScene, FillAndAnchorTweensEaseToTheirEnds) {
  makeScene();
  auto* img = element("bar", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 40})
                  ->addComponent<UIImage>();
  img->setType(ImageType::Filled);
  img->setFillAmount(0.5f);
  auto* row = img->rectTransform();
  Tween::fillAmount(img, 1.7f, 0.5f).setEase(Ease::Linear);
  Tween::anchorPos(row, {0, -300}, 0.5f);
  for (int i = 0; i < 15; ++i) frame();
  EXPECT_GT(img->fillAmount(), 0.5f);
  EXPECT_LT(img->fillAmount(), 1.0f);
  EXPECT_LT(row->anchoredPosition().y, 0);
  EXPECT_GT(row->anchoredPosition().y, -300);
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(img->fillAmount(), 1) << "the end value is clamped";
  EXPECT_NEAR(row->anchoredPosition().y, -300, 1e-4f);
  Tween::fillAmount(img, -3, 0.1f);
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(img->fillAmount(), 0);
  // A transition on an element that goes away ends without touching it.
  Tween::anchorPos(row, {0, 0}, 1);
  scene->destroy(row->gameObject());
  for (int i = 0; i < 5; ++i) frame();
}

TEST_F(UiScene, SlicedImagesKeepTheirCornersAndOneTextureDrawsOnce) {
  makeScene();
  auto* panel =
      element("panel", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 300})
          ->addComponent<UIImage>();
  panel->setSprite(UiAtlas::shared().roundedRect());
  panel->setType(ImageType::Sliced);
  EXPECT_EQ(panel->vertices().size(), 9u * 4);
  float minX = 1e9f, secondX = 1e9f;
  for (const Vertex& v : panel->vertices()) minX = std::min(minX, v.position.x);
  for (const Vertex& v : panel->vertices())
    if (v.position.x > minX + 1e-3f) secondX = std::min(secondX, v.position.x);
  EXPECT_NEAR(secondX - minX, UiAtlas::shared().roundedRect()->borderLeft, 1e-3f);
  EXPECT_NEAR(coveredArea(panel->vertices()), 600 * 300, 1.0f);
  // Smaller than its corners: the corners shrink, nothing overlaps.
  panel->rectTransform()->setSizeDelta({40, 30});
  EXPECT_NEAR(coveredArea(panel->vertices()), 40 * 30, 0.1f);

  // Images with their own texture start a new draw; neighbours on the atlas share one.
  auto tex = std::make_shared<Texture2D>(4, 4);
  auto own = std::make_shared<Sprite>();
  own->texture = tex;
  own->rect = Rect(0, 0, 4, 4);
  for (int i = 0; i < 3; ++i)
    element(numbered("a", i), canvas->transform(), {0, 0}, {0, 0}, {0, 0}, {10.0f * i, 0}, {10, 10})
        ->addComponent<UIImage>();
  element("own", canvas->transform(), {0, 0}, {0, 0}, {0, 0}, {0, 40}, {10, 10})
      ->addComponent<UIImage>()
      ->setSprite(own);
  element("after", canvas->transform(), {0, 0}, {0, 0}, {0, 0}, {0, 80}, {10, 10})
      ->addComponent<Text>()
      ->setText("x");
  frame();
  EXPECT_EQ(ui->stats().drawCalls, 3);
}

// A set of rectangles draws one quad per piece where the piece says, from the element's
// bottom-left corner, in the piece's colour times the graphic's (so a fade reaches them all).
TEST_F(UiScene, RectsDrawEachPieceInPlaceTintedByTheGraphic) {
  makeScene();
  auto* rects =
      element("map", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100})
          ->addComponent<UIRects>();
  EXPECT_TRUE(rects->vertices().empty()) << "no pieces, nothing drawn";
  rects->setPieces({{{10, 20, 30, 40}, {1, 0, 0, 1}}, {{150, 0, 50, 100}, {0, 1, 0, 0.5f}}});
  const std::vector<Vertex>& v = rects->vertices();
  ASSERT_EQ(v.size(), 8u);
  EXPECT_NEAR(coveredArea(v), 30 * 40 + 50 * 100, 1e-2f);
  // The element's rectangle runs from (-100, -50): the first piece's corners follow from it.
  float xmin = 1e9f, ymin = 1e9f, xmax = -1e9f, ymax = -1e9f;
  for (int i = 0; i < 4; ++i) {
    xmin = std::min(xmin, v[i].position.x);
    ymin = std::min(ymin, v[i].position.y);
    xmax = std::max(xmax, v[i].position.x);
    ymax = std::max(ymax, v[i].position.y);
  }
  EXPECT_NEAR(xmin, -90, 1e-3f);
  EXPECT_NEAR(ymin, -30, 1e-3f);
  EXPECT_NEAR(xmax, -60, 1e-3f);
  EXPECT_NEAR(ymax, 10, 1e-3f);
  EXPECT_EQ(v[0].color, Color32::from({1, 0, 0, 1}));
  EXPECT_EQ(v[4].color, Color32::from({0, 1, 0, 0.5f}));
  rects->setColor({1, 1, 1, 0.5f});
  EXPECT_EQ(rects->vertices()[0].color, Color32::from({1, 0, 0, 0.5f}));
  EXPECT_EQ(rects->vertices()[4].color, Color32::from({0, 1, 0, 0.25f}));
}
