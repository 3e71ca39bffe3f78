#include <optional>

#include "uiFixture.h"

using namespace platform;
using uitest::UiScene;

namespace {

// On 540 x 960 the canvas scale is 0.5: the outer mask, 200 x 100 hung 100 in and 200 down
// from the top-left corner, covers screen x 50..150, y 810..860.
struct Masks : UiScene {
  void SetUp() override {
    UiScene::SetUp();
    makeScene();
  }
  NullBackend& backend() { return dynamic_cast<NullBackend&>(renderer->backend()); }
  GameObject* pinned(const std::string& name, Transform* parent, Vector2 pos, Vector2 size) {
    return element(name, parent, {0, 1}, {0, 1}, {0, 1}, pos, size);
  }
};

}  // namespace

// What under a mask draws is cut to the mask's box on the screen, within every mask above it;
// where the boxes do not overlap (an edge in common is no overlap), nothing under them draws.
TEST_F(Masks, DrawsUnderNestedMasksAreCutToWhereTheyAllOverlap) {
  struct Case {
    const char* name;
    Vector2 outerSize;
    bool inner;        // a second mask inside the first
    Vector2 innerPos;  // within the outer one, from its top-left corner
    bool outerEnabled;
    std::size_t draws;            // 1: the free image alone (the probe hidden, or uncut and in its run)
    std::optional<PixelBox> cut;  // the box the probe draws in
  } const cases[] = {
      {"one mask", {200, 100}, false, {}, true, 2, PixelBox{50, 810, 100, 50}},
      {"nested masks overlap", {200, 100}, true, {100, -50}, true, 2, PixelBox{100, 810, 50, 25}},
      {"nested masks apart", {200, 100}, true, {300, 0}, true, 1, std::nullopt},
      {"nested masks share an edge", {200, 100}, true, {200, 0}, true, 1, std::nullopt},
      {"a mask of no width", {0, 100}, false, {}, true, 1, std::nullopt},
      {"a switched-off mask", {200, 100}, false, {}, false, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeScene();
    // An image outside any mask first, drawn uncut whatever the masks do.
    pinned("free", canvas->transform(), {600, -600}, {50, 50})->addComponent<UIImage>();
    GameObject* outer = pinned("outer", canvas->transform(), {100, -200}, c.outerSize);
    outer->addComponent<RectMask>()->enabled = c.outerEnabled;
    Transform* holder = outer->transform();
    if (c.inner) {
      GameObject* inner = pinned("inner", holder, c.innerPos, {200, 100});
      inner->addComponent<RectMask>();
      holder = inner->transform();
    }
    // Larger than both masks, so any cut shows.
    element("probe", holder, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 900})
        ->addComponent<UIImage>()
        ->setSprite(UiAtlas::shared().roundedRect());
    frame();
    const auto& draws = backend().draws();
    ASSERT_EQ(draws.size(), c.draws);
    EXPECT_FALSE(draws[0].scissor) << "the free image";
    if (c.draws == 2) {
      EXPECT_EQ(draws[1].scissor, c.cut);
    }
    EXPECT_EQ(ui->stats().drawCalls, static_cast<int>(draws.size()));
    EXPECT_EQ(backend().refusedCalls(), 0);
  }
}

// A model drawn in its place under a mask is cut like the graphics, and what follows the mask
// draws uncut again.
TEST_F(Masks, AModelUnderAMaskIsCutAndTheCutEndsWithTheMask) {
  GameObject* row = pinned("row", canvas->transform(), {100, -200}, {200, 100});
  row->addComponent<UIImage>();
  row->addComponent<RectMask>();
  GameObject* model = scene->createObject("model", row->transform());
  model->transform()->setLocalScale({80, 80, 80});
  model->transform()->setLocalPosition({0, 60, 0});  // half out of the row
  auto mesh = std::make_shared<Mesh>();
  mesh->setVertices({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}});
  mesh->setTriangles({0, 2, 1, 0, 3, 2});
  model->addComponent<MeshFilter>(mesh);
  model->addComponent<MeshRenderer>(std::make_shared<Material>(Shaders::unlitTexture()));
  pinned("after", canvas->transform(), {600, -600}, {50, 50})->addComponent<UIImage>();
  frame();
  const auto& draws = backend().draws();
  ASSERT_EQ(draws.size(), 3u) << "the row, its model, the image after it";
  const PixelBox rowBox{50, 810, 100, 50};
  EXPECT_EQ(draws[0].scissor, rowBox);
  EXPECT_EQ(draws[1].scissor, rowBox);
  EXPECT_FALSE(draws[2].scissor);
  EXPECT_FALSE(renderer->scissor()) << "nothing stays cut after the UI";
}

// A button half out of its mask takes presses only where it shows.
TEST_F(Masks, APressWhereTheMaskHidesAButtonMissesIt) {
  GameObject* row = pinned("row", canvas->transform(), {100, -200}, {200, 100});
  row->addComponent<RectMask>();
  GameObject* b = pinned("button", row->transform(), {0, 100}, {200, 200});  // its top half out
  b->addComponent<UIImage>();
  auto* button = b->addComponent<Button>();
  frame();
  EXPECT_EQ(ui->raycast({100, 830}).button, button) << "inside the row";
  EXPECT_FALSE(ui->raycast({100, 880})) << "above the row, where the button is hidden";
  row->getComponent<RectMask>()->enabled = false;
  EXPECT_EQ(ui->raycast({100, 880}).button, button);
}

// The scissor keeps the pixels whose centres lie inside the rectangle; one that keeps none
// draws nothing at all.
TEST_F(Masks, TheScissorKeepsThePixelsWhoseCentresLieInside) {
  struct Case {
    Rect pixels;
    std::optional<PixelBox> box;  // none: nothing drawn
  } const cases[] = {
      {{10.2f, 20.4f, 0.4f, 9.2f}, PixelBox{10, 20, 1, 10}},  // covers the centres 10.5 and 20.5..29.5
      {{10.6f, 20, 0.3f, 5}, std::nullopt},                   // between two centres
      {{30, 40, -10, -5}, PixelBox{20, 35, 10, 5}},           // a rectangle given from its far corner
      {{0, 0, std::nanf(""), 5}, std::nullopt},
  };
  auto material = std::make_shared<Material>(Shaders::unlitTexture());
  for (const Case& c : cases) {
    renderer->setScissor(c.pixels);
    const std::size_t before = backend().draws().size();
    GpuBuffer vb = renderer->backend().createBuffer(BufferKind::Vertex, 4 * sizeof(Vertex));
    GpuBuffer ib = renderer->backend().createBuffer(BufferKind::Index, 6 * sizeof(std::uint32_t));
    renderer->drawBuffers(material, vb, ib, 0, 6, Matrix4x4::identity(), Matrix4x4::identity());
    const auto& draws = backend().draws();
    ASSERT_EQ(draws.size(), before + (c.box ? 1 : 0)) << c.pixels.x << " " << c.pixels.width;
    if (c.box) {
      EXPECT_EQ(draws.back().scissor, c.box);
    }
    EXPECT_EQ(renderer->scissor().has_value(), true);
  }
  renderer->setScissor(std::nullopt);
  EXPECT_FALSE(renderer->scissor());
}
