// The mask as the screen shows it: a model half out of its row, drawn by OpenGL under Xvfb.
#include "platform/render/glFixture.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"

using namespace platform;

namespace {

struct MaskPixels : test::GlTest {};

}  // namespace

TEST_F(MaskPixels, AModelHalfOutOfItsRowDrawsNothingOutsideTheRow) {
  OPEN_GL_OR_SKIP();
  for (bool masked : {true, false}) {
    SCOPED_TRACE(masked ? "masked" : "not masked");
    Scene scene;
    Renderer& r = scene.system<Renderer>();
    ASSERT_TRUE(r.useWindow(*window));
    Runtime loop(scene, /*headless=*/false);
    GameObject* camObj = scene.createObject("Main Camera");
    camObj->tag = "MainCamera";
    Camera* cam = camObj->addComponent<Camera>();
    cam->orthographic = true;
    cam->backgroundColor = Color(0, 0, 1);
    Canvas* canvas = scene.createObject("Canvas")->addComponent<Canvas>();
    // A 400 x 200 row hung 100 in and 200 down from the top-left corner: on the 540 x 960
    // screen (canvas scale 0.5) it covers x 50..250 and the top row of pixels below y 860.
    GameObject* row = createUiObject("row", canvas->transform());
    row->getComponent<RectTransform>()->set({0, 1}, {0, 1}, {0, 1}, {100, -200}, {400, 200});
    row->addComponent<UIImage>()->setColor(Color(0.2f, 0.2f, 0.2f));
    if (masked) row->addComponent<RectMask>();
    // A red square 150 across, centred on the row's top edge: half in, half out.
    GameObject* model = scene.createObject("model", row->transform());
    model->transform()->setLocalPosition({200, 0, 0});
    model->transform()->setLocalScale({150, 150, 150});
    auto square = std::make_shared<Mesh>();
    square->setVertices({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}});
    square->setTriangles({0, 2, 1, 0, 3, 2, 0, 1, 2, 0, 2, 3});  // both faces
    model->addComponent<MeshFilter>(square);
    model->addComponent<MeshRenderer>(test::flatMaterial(Color(1, 0, 0)));
    loop.frame(1.0f / 60);
    ASSERT_EQ(Screen::width(), 540);
    Image img = r.readFrame();
    ASSERT_FALSE(img.empty());
    auto red = [](Color32 c) { return c.r > 200 && c.g < 60 && c.b < 60; };
    // Inside the row, under the square; then above the row's top edge, and beside the square.
    EXPECT_TRUE(red(img.at(150, 840))) << test::str(img.at(150, 840));
    EXPECT_TRUE(red(img.at(150, 857))) << "right up to the edge: " << test::str(img.at(150, 857));
    int redAbove = 0;
    for (int y = 860; y < 900; ++y)
      for (int x = 110; x < 190; ++x) redAbove += red(img.at(x, y));
    if (masked) {
      EXPECT_EQ(redAbove, 0) << "nothing of the square shows above the row";
      EXPECT_TRUE(test::near(img.at(150, 880), Color32{0, 0, 255, 255})) << test::str(img.at(150, 880));
    } else {
      EXPECT_GT(redAbove, 70 * 30) << "without the mask its top half shows";
    }
    scene.shutdown();
  }
}
