#include <cmath>

#include "uiFixture.h"

using namespace platform;
using uitest::UiScene;

namespace {

struct Placement {
  const char* what;
  int screenW, screenH;
  float match;
  Vector2 amin, amax, pivot, pos, size;
  // Expected screen rectangle, in reference pixels scaled by the canvas (filled in below).
  float left, bottom, right, top;  // as fractions of the scaled reference
};

}  // namespace

// The element's corners land on screen where the anchors, pivot and scale factor put them, for
// portrait, wide and tall screens and for matching the width or the height.
TEST_F(UiScene, AnchorsAndPivotsPlaceRectsOnEveryScreen) {
  struct Case {
    int w, h;
    float match;
  } screens[] = {{1080, 1920, 0}, {540, 960, 0},   {540, 960, 1},
                 {1080, 2400, 0}, {1080, 2400, 1}, {1536, 2048, 0.5f}};
  for (const Case& sc : screens) {
    Screen::setSize(sc.w, sc.h);
    makeScene();
    canvas->matchWidthOrHeight = sc.match;
    float s = std::exp2(std::log2(sc.w / 1080.0f) * (1 - sc.match) + std::log2(sc.h / 1920.0f) * sc.match);
    Transform* root = canvas->transform();
    // Top-left corner, pivot at its own top-left, 40 in and 60 down, 200 x 100.
    auto* a =
        element("a", root, {0, 1}, {0, 1}, {0, 1}, {40, -60}, {200, 100})->getComponent<RectTransform>();
    // Stretched over the bottom half with a 10 inset on each side.
    auto* b = element("b", root, {0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-20, -20})
                  ->getComponent<RectTransform>();
    // Centred, pivot at its right edge, nested under b and moved 30 right of b's centre.
    auto* c = element("c", b->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {30, 0}, {100, 50})
                  ->getComponent<RectTransform>();
    ui->layoutNow();
    EXPECT_NEAR(canvas->scaleFactor(), s, 1e-4f);
    const float W = static_cast<float>(sc.w), H = static_cast<float>(sc.h);
    auto check = [&](RectTransform* rt, float l, float bt, float r, float t, const char* name) {
      auto k = rt->worldCorners();
      Vector2 bl = screenOf(k[0]), tr = screenOf(k[2]);
      SCOPED_TRACE(std::string(name) + " on " + std::to_string(sc.w) + "x" + std::to_string(sc.h) +
                   " match " + std::to_string(sc.match));
      EXPECT_NEAR(bl.x, l, 0.05f);
      EXPECT_NEAR(bl.y, bt, 0.05f);
      EXPECT_NEAR(tr.x, r, 0.05f);
      EXPECT_NEAR(tr.y, t, 0.05f);
    };
    check(a, 40 * s, H - 160 * s, 240 * s, H - 60 * s, "a");
    check(b, 10 * s, 10 * s, W - 10 * s, H * 0.5f - 10 * s, "b");
    float cx = W * 0.5f + 30 * s, cy = H * 0.25f;
    check(c, cx - 100 * s, cy - 25 * s, cx, cy + 25 * s, "c");
  }
}

// A camera-space element stays under its screen point while the camera zooms and moves.
TEST_F(UiScene, CameraSpaceElementsStayUnderTheirScreenPoint) {
  makeScene();
  auto* coin = element("coins", canvas->transform(), {1, 1}, {1, 1}, {1, 1}, {-30, -30}, {160, 80})
                   ->getComponent<RectTransform>();
  frame();
  Vector2 before = screenOf(coin->transform()->position());
  Vector3 worldBefore = coin->transform()->position();
  for (float size : {5.0f, 13.0f, 21.5f}) {
    cam->orthographicSize = size;
    cam->transform()->setPosition(cam->transform()->position() + Vector3{1.5f, 0, 2});
    frame();
    Vector2 now = screenOf(coin->transform()->position());
    EXPECT_NEAR(now.x, before.x, 0.01f) << size;
    EXPECT_NEAR(now.y, before.y, 0.01f) << size;
  }
  EXPECT_FALSE(coin->transform()->position() == worldBefore) << "the element really moved in the world";
  // A point on the screen maps back to the element's place on the canvas.
  Vector2 local;
  ASSERT_TRUE(canvas->screenToCanvasPoint(before, local));
  Vector3 back = canvas->transform()->transformPoint({local.x, local.y, 0});
  EXPECT_LT((back - coin->transform()->position()).magnitude(), 1e-3f);
}

// Children follow a parent that resizes; an outside write to the Transform shows as the
// anchored position; an element moved under another parent is laid out there by the next frame.
TEST_F(UiScene, RectsFollowParentsMovesAndReparenting) {
  makeScene();
  Transform* root = canvas->transform();
  auto* panel = element("panel", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200})
                    ->getComponent<RectTransform>();
  auto* fill = element("fill", panel->transform(), {0, 0}, {1, 1}, {0, 0.5f}, {0, 0}, {-20, -20})
                   ->getComponent<RectTransform>();
  EXPECT_NEAR(fill->size().x, 380, 1e-4f);
  EXPECT_NEAR(fill->transform()->localPosition().x, -200, 1e-4f) << "the pivot sits on the left anchor";
  panel->setSizeDelta({600, 300});
  EXPECT_NEAR(fill->size().x, 580, 1e-4f);
  EXPECT_NEAR(fill->size().y, 280, 1e-4f);
  EXPECT_NEAR(fill->transform()->localPosition().x, -300, 1e-4f);

  panel->transform()->setLocalPosition({25, -40, 0});
  EXPECT_NEAR(panel->anchoredPosition().x, 25, 1e-5f);
  EXPECT_NEAR(panel->anchoredPosition().y, -40, 1e-5f);

  auto* other =
      element("other", root, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100})->getComponent<RectTransform>();
  fill->transform()->setParent(other->transform(), false);
  frame();
  EXPECT_NEAR(fill->size().x, 80, 1e-4f) << "laid out in its new parent";
  EXPECT_NEAR(fill->transform()->localPosition().x, 0, 1e-4f);
}

// Changing an element's anchors keeps its anchored position and size delta: the rectangle is
// laid out afresh between the new anchors, and what is stretched inside it follows.
TEST_F(UiScene, NewAnchorsLayTheRectOutAgainAndItsChildrenFollow) {
  struct Case {
    const char* what;
    void (*change)(RectTransform&);
    Vector2 size, localPosition;
  } cases[] = {
      {"min only",
       [](RectTransform& r) {
         r.setAnchorMin({0.5f, 0});
       },
       {180, 240},
       {110, 5}},
      {"max only",
       [](RectTransform& r) {
         r.setAnchorMax({0.5f, 1});
       },
       {180, 240},
       {-90, 5}},
      {"both",
       [](RectTransform& r) {
         r.setAnchors({0.25f, 0.5f}, {0.75f, 0.5f});
       },
       {180, 40},
       {10, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeScene();
    Transform* panel =
        element("panel", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200})
            ->transform();
    auto* rt =
        element("rt", panel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {10, 5}, {-20, 40})->getComponent<RectTransform>();
    auto* inner = element("inner", rt->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})
                      ->getComponent<RectTransform>();
    ASSERT_NEAR(rt->size().x, 380, 1e-4f);
    c.change(*rt);
    EXPECT_NEAR(rt->size().x, c.size.x, 1e-4f);
    EXPECT_NEAR(rt->size().y, c.size.y, 1e-4f);
    EXPECT_NEAR(rt->transform()->localPosition().x, c.localPosition.x, 1e-4f);
    EXPECT_NEAR(rt->transform()->localPosition().y, c.localPosition.y, 1e-4f);
    EXPECT_NEAR(rt->anchoredPosition().x, 10, 1e-5f);
    EXPECT_NEAR(rt->sizeDelta().y, 40, 1e-5f);
    EXPECT_NEAR(inner->size().x, c.size.x, 1e-4f) << "a stretched child takes the new size at once";
    EXPECT_NEAR(inner->size().y, c.size.y, 1e-4f);
  }
}
