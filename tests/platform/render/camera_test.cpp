/*
 * Checks how a camera converts between screen, world and GPU coordinates, and which camera counts
 * as the main one. The tests build their own Scene and compare the camera's answers with values
 * worked out by hand or with its own matrices. They expect the screen to be 540 by 960 when they
 * start. That size is static state on Screen, so a change to it reaches a camera that already
 * exists.
 */
#include "renderFixture.h"

using namespace platform;
using test::RenderTest;

namespace {
// The tolerance is absolute and in the operands' own units: world units for positions, pixels for
// screen points. EXPECT_NEAR does not return on failure, so one call can report several axes.
void expectNear(Vector3 a, Vector3 b, float eps, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
}
}  // namespace

using CameraConversions = RenderTest;

TEST_F(CameraConversions, ScreenCornersAndCentreMapToTheViewEdgesForBothProjections) {
  Scene scene;
  Camera* cam = scene.createObject("cam")->addComponent<Camera>();
  cam->transform()->setPosition({1, 2, 3});
  const float w = 540, h = 960, a = w / h, d = 10;
  // Half the field of view, because the extent is measured from the view axis to one edge.
  const float t = std::tan(30.0f * Mathf::deg2Rad);  // fov 60
  struct Case {
    bool ortho;
    Vector3 screen;
    Vector3 world;
  };
  // With a = 0.5625 and t about 0.577, px is about 3.25 and py about 5.77, so the perspective
  // corner (0, 0, 10) lands near (-2.25, -3.77, 13). The camera is not rotated, so depth adds
  // straight to z.
  const float px = d * t * a, py = d * t;  // perspective half extents at depth d
  // Orthographic extents do not depend on depth, so the last case can use depth 2 with the same x
  // and y.
  const float ox = 5 * a, oy = 5;          // orthographic size 5
  const std::vector<Case> cases = {
      {false, {w / 2, h / 2, d}, {1, 2, 3 + d}},   {false, {0, 0, d}, {1 - px, 2 - py, 3 + d}},
      {false, {w, 0, d}, {1 + px, 2 - py, 3 + d}}, {false, {0, h, d}, {1 - px, 2 + py, 3 + d}},
      {false, {w, h, d}, {1 + px, 2 + py, 3 + d}}, {true, {w / 2, h / 2, d}, {1, 2, 3 + d}},
      {true, {0, 0, d}, {1 - ox, 2 - oy, 3 + d}},  {true, {w, 0, d}, {1 + ox, 2 - oy, 3 + d}},
      {true, {0, h, d}, {1 - ox, 2 + oy, 3 + d}},  {true, {w, h, 2}, {1 + ox, 2 + oy, 3 + 2}},
  };
  for (const auto& c : cases) {
    cam->orthographic = c.ortho;
    std::string what = std::string(c.ortho ? "ortho " : "persp ") + "(" + std::to_string(c.screen.x) + ", " +
                       std::to_string(c.screen.y) + ")";
    expectNear(cam->screenToWorldPoint(c.screen), c.world, 1e-3f, what + " to world");
    expectNear(cam->worldToScreenPoint(c.world), c.screen, 1e-2f, what + " to screen");
  }
}

TEST_F(CameraConversions, ConversionsAgreeWithWhatTheGpuProjectionDraws) {
  Scene scene;
  Camera* cam = scene.createObject("cam")->addComponent<Camera>();
  cam->transform()->setPosition({4, 12, -7});
  cam->transform()->setRotation(Quaternion::euler(50, 45, 0));  // a tilted view down at a field
  for (bool ortho : {false, true}) {
    cam->orthographic = ortho;
    cam->orthographicSize = 7;
    // The camera matrix applies first, then the projection. The product is rebuilt for both modes
    // because the projection depends on the mode and size just set.
    Matrix4x4 vp = cam->projectionMatrix() * cam->worldToCameraMatrix();
    for (Vector3 s :
         {Vector3{0, 0, 5}, Vector3{540, 960, 20}, Vector3{100, 700, 13.5f}, Vector3{270, 480, 1}}) {
      Vector3 world = cam->screenToWorldPoint(s);
      Vector3 back = cam->worldToScreenPoint(world);
      expectNear(back, s, 2e-2f, ortho ? "ortho round trip" : "persp round trip");
      Vector3 ndc = vp.multiplyPoint(world);
      // Maps -1..1 onto the pixel range: screen x 100 corresponds to an ndc.x of about -0.63.
      EXPECT_NEAR((ndc.x + 1) * 0.5f * 540, s.x, 0.05f) << "the GPU puts the point where the conversion says";
      EXPECT_NEAR((ndc.y + 1) * 0.5f * 960, s.y, 0.05f);
      EXPECT_GT(ndc.z, -1.0f);
      EXPECT_LT(ndc.z, 1.0f);
    }
    // The ray through a screen point passes through that point's world position at any depth.
    CameraRay ray = cam->screenPointToRay({100, 700, 0});
    Vector3 far = cam->screenToWorldPoint({100, 700, 25});
    // Measured from the ray's own origin, so the check holds wherever along the line the ray
    // starts.
    Vector3 toFar = (far - ray.origin).normalized();
    expectNear(toFar, ray.direction, 1e-3f, "ray direction");
    if (ortho) expectNear(ray.direction, cam->transform()->forward(), 1e-4f, "ortho rays run along forward");
  }
}

TEST_F(CameraConversions, AspectAndPixelSizeFollowTheScreenOrTheTargetTexture) {
  Scene scene;
  Camera* cam = scene.createObject("cam")->addComponent<Camera>();
  EXPECT_EQ(cam->pixelWidth(), 540);
  EXPECT_EQ(cam->pixelHeight(), 960);
  Screen::setSize(1080, 1920);
  EXPECT_EQ(cam->pixelWidth(), 1080);
  // A point straight ahead lands at half the new width, 1080 / 2.
  EXPECT_NEAR(cam->worldToScreenPoint(cam->transform()->position() + Vector3{0, 0, 5}).x, 540, 1e-3f);
  cam->targetTexture = std::make_shared<RenderTexture>(200, 100);
  EXPECT_EQ(cam->pixelWidth(), 200);
  EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
  Screen::setSize(0, -5);
  EXPECT_EQ(Screen::width(), 1) << "a degenerate screen size is raised to one pixel";
}

TEST_F(CameraConversions, MainIsTheEnabledActiveCameraTaggedMainCamera) {
  Scene scene;
  EXPECT_EQ(Camera::main(), nullptr);
  GameObject* plain = scene.createObject("plain");
  plain->addComponent<Camera>();
  EXPECT_EQ(Camera::main(), nullptr) << "an untagged camera is not the main one";
  GameObject* a = scene.createObject("a");
  a->tag = "MainCamera";
  Camera* ca = a->addComponent<Camera>();
  GameObject* b = scene.createObject("b");
  b->tag = "MainCamera";
  Camera* cb = b->addComponent<Camera>();
  // Both cameras qualify here, and the one added first wins.
  EXPECT_EQ(Camera::main(), ca);
  ca->setEnabled(false);
  EXPECT_EQ(Camera::main(), cb);
  // An inactive object rules its camera out even though the component itself is still enabled.
  b->setActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  ca->setEnabled(true);
  EXPECT_EQ(Camera::main(), ca);
  scene.destroy(a);
  scene.flushDestroyed();
  EXPECT_EQ(Camera::main(), nullptr);
  b->setActive(true);
  EXPECT_EQ(Camera::main(), cb);
}
