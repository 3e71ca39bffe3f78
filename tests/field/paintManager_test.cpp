// The paint canvas: stamp sizes, where texture coordinates land, and the pass that stops at the
// first brush over a foreign object.
#include "field/PaintManager.h"

#include <gtest/gtest.h>

#include "platform/physics/physics.h"
#include "platform/render/glFixture.h"

using namespace platform;

namespace {

// A 10 x 10 canvas quad at y = 0 over [0, 10] x [0, 10], texture coordinates (0, 0) at the
// origin corner and (1, 1) at the far one, with a renderer and a collider.
PaintManager* canvas(Scene& s, const std::string& name, float x0, int res, TexturePtr brush) {
  auto mesh = std::make_shared<Mesh>("canvas");
  mesh->setVertices({{x0, 0, 0}, {x0, 0, 10}, {x0 + 10, 0, 10}, {x0 + 10, 0, 0}});
  mesh->setTriangles({0, 1, 2, 0, 2, 3});
  mesh->setUv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  GameObject* go = s.createObject(name);
  go->addComponent<MeshFilter>(mesh);
  go->addComponent<MeshRenderer>(std::make_shared<Material>(Shaders::unlitTexture()));
  go->addComponent<MeshCollider>()->setSharedMesh(mesh);
  auto* p = go->addComponent<PaintManager>();
  p->resolution = res;
  p->baseColor = Color::black();
  p->PaintBrush = std::move(brush);
  p->paintRT = std::make_shared<RenderTexture>(res, res);
  p->paintRT->filterMode = FilterMode::Point;
  p->brushSize = 2;
  return p;
}

Transform* brushAt(Scene& s, Vector3 at) {
  GameObject* go = s.createObject("brush");
  go->transform()->setPosition(at);
  return go->transform();
}

}  // namespace

TEST(PaintCanvas, StampRectanglesScaleWithTheBrushSizeAroundTheMirroredPoint) {
  struct Case {
    float size;
    Rect expect;
  };
  // A 32 x 16 brush at (100, 50) in a 256-pixel texture: the centre is (100, 206) with y down.
  const Case cases[] = {
      {2, Rect(84, 198, 32, 16)},  // the brush's own size
      {1, Rect(68, 190, 64, 32)},  // twice its size
      {4, Rect(92, 202, 16, 8)},   // half
  };
  for (const Case& c : cases) {
    Rect r = PaintManager::stampRect({100, 50}, 32, 16, c.size, 256);
    EXPECT_EQ(r, c.expect) << "brush size " << c.size;
    EXPECT_FLOAT_EQ(r.center().x, 100);
    EXPECT_FLOAT_EQ(r.center().y, 206);
  }
}

TEST(PaintCanvas, APassStopsAtTheFirstBrushOverAnotherObject) {
  Time::reset();
  Scene scene;
  Renderer& renderer = scene.system<Renderer>();  // the null backend counts what is drawn
  auto brush = std::make_shared<Texture2D>(4, 4);
  PaintManager* paint = canvas(scene, "canvas", 0, 64, brush);
  GameObject* other = scene.createObject("table");
  other->transform()->setPosition({20, 0, 5});
  other->addComponent<BoxCollider>()->setSize({4, 1, 4});
  Physics::syncTransforms();
  const Vector3 overCanvas{5, 3, 5}, overCanvas2{2, 3, 7}, overOther{20, 3, 5}, overNothing{50, 3, 50};
  struct Case {
    const char* name;
    std::vector<Vector3> brushes;
    int stamps;
  };
  const Case cases[] = {
      {"all over the canvas", {overCanvas, overCanvas2}, 2},
      {"the first over another object", {overOther, overCanvas, overCanvas2}, 0},
      {"another object in the middle", {overCanvas, overOther, overCanvas2}, 1},
      {"over nothing is skipped", {overNothing, overCanvas}, 1},
  };
  for (const Case& c : cases) {
    paint->paintBrushes.clear();
    for (Vector3 at : c.brushes) paint->paintBrushes.push_back(brushAt(scene, at));
    const int before = renderer.currentStats().drawCalls;
    paint->doPaint();
    EXPECT_EQ(renderer.currentStats().drawCalls - before, c.stamps) << c.name;
  }
}

struct PaintPixels : test::GlTest {};

TEST_F(PaintPixels, BrushesPaintWhereTheyStandOnTheCanvas) {
  OPEN_GL_OR_SKIP();
  Scene scene;
  Renderer& r = scene.system<Renderer>();
  ASSERT_TRUE(r.useWindow(*window, &why)) << why;
  Runtime loop(scene, false);
  constexpr int res = 64;
  auto brush = std::make_shared<Texture2D>(4, 4, Color32{255, 255, 255, 255});
  brush->filterMode = FilterMode::Point;
  PaintManager* paint = canvas(scene, "canvas", 0, res, brush);
  Transform* b = brushAt(scene, {0.05f, 2, 0.05f});  // over texture coordinate (0.005, 0.005)
  paint->paintBrushes = {b};
  loop.frame(1.0f / 60);  // clears, then stamps the brush's own size at the bottom-left corner
  EXPECT_EQ(paint->getComponent<MeshRenderer>()->material()->getTexture("_PaintTex"), paint->paintRT);

  paint->brushSize = 1;  // twice the brush's size at the far corner
  b->setPosition({9.95f, 2, 9.95f});
  loop.frame(1.0f / 60);

  Image img = r.readPixels(paint->paintRT);
  ASSERT_EQ(img.width, res);
  const Color32 white{255, 255, 255, 255}, black{0, 0, 0, 255};
  struct Probe {
    int x, y;  // bottom-up rows, as the texture is sampled
    Color32 expect;
    const char* what;
  };
  const Probe probes[] = {
      {0, 0, white, "coordinate (0, 0) paints the bottom-left corner"},
      {1, 1, white, "a 4-pixel stamp centred there"},
      {3, 3, black, "no bigger"},
      {63, 63, white, "coordinate (1, 1) paints the top-right corner"},
      {61, 61, white, "an 8-pixel stamp centred there"},
      {58, 58, black, "no bigger"},
      {32, 32, black, "the base colour elsewhere"},
  };
  for (const Probe& p : probes)
    EXPECT_TRUE(test::near(img.at(p.x, p.y), p.expect)) << p.what << ": " << test::str(img.at(p.x, p.y));
}
