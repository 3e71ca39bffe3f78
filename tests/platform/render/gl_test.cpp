/*
 * Renders small scenes through a real OpenGL context and judges them by the pixels read back. The
 * tests open the fixture's window first, and those that use a scene then hand that window to its
 * Renderer with useWindow before drawing. A render or an immediate draw must come before the read
 * that checks it, and images are indexed with row 0 at the bottom. The later tests compare the
 * frame statistics of the OpenGL and null backends, and compile shaders directly on a GlBackend
 * for both context kinds.
 */
#include <cstdio>
#include <filesystem>

#include "glFixture.h"

using namespace platform;
using test::GlTest;
using test::str;

namespace {

// A smooth sphere: normals point out of the centre, as an animal model's would.
MeshPtr sphereMesh(float radius, int rings = 12, int segments = 16) {
  // Both loops below run to their upper bound inclusive, so the grid has (rings + 1) * (segments +
  // 1) vertices, 13 * 17 = 221 by default. The last column repeats the positions of the first,
  // which closes the seam without wrapping any index.
  auto m = std::make_shared<Mesh>("sphere");
  std::vector<Vector3> v, n;
  for (int r = 0; r <= rings; ++r) {
    float phi = Mathf::pi * r / rings;
    for (int s = 0; s <= segments; ++s) {
      float th = 2 * Mathf::pi * s / segments;
      // A unit direction from the centre: phi runs from the top pole (0) to the bottom pole (pi),
      // th goes around the vertical axis. Being of length 1 it serves as the normal unchanged, and
      // times radius as the position.
      Vector3 d{std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
      v.push_back(d * radius);
      n.push_back(d);
    }
  }
  std::vector<int> t;
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // A row holds segments + 1 vertices, so b is the vertex directly below a. With 16 segments,
      // r = 1 and s = 2 give a = 19 and b = 36. At the poles one triangle of each quad collapses
      // to zero area, which leaves no hole.
      int a = r * (segments + 1) + s, b = a + segments + 1;
      t.insert(t.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
  m->setVertices(v);
  m->setTriangles(t);
  m->setNormals(n);
  // Whichever winding the rings produce, the test only needs a closed, smooth hull.
  return m;
}

// One texel with point filtering gives the same colour wherever it is sampled, so a drawn
// rectangle can be compared with that exact colour.
Texture2DPtr solid(Color32 c) {
  auto t = std::make_shared<Texture2D>(1, 1, c);
  t->filterMode = FilterMode::Point;
  return t;
}

}  // namespace

using GlPixels = GlTest;

// Stamps a two-coloured brush into a render texture in y-down pixel space, then checks the texture
// twice: by reading it back directly, and by showing it on a quad in front of a camera. An error
// in flipping, scaling or texture coordinates would move or swap the red and green rows.
TEST_F(GlPixels, RenderTextureStampsLandWhereThePaintCanvasExpects) {
  OPEN_GL_OR_SKIP();
  Scene scene;
  Renderer& r = scene.system<Renderer>();
  ASSERT_TRUE(r.useWindow(*window));
  const int res = 64;
  auto rt = std::make_shared<RenderTexture>(res, res);
  // Point sampling keeps the stamp edges hard. Linear filtering would blend neighbouring texels
  // and blur the one-pixel limits probed below.
  rt->filterMode = FilterMode::Point;
  // The brush: top row red, bottom row green, so its orientation shows.
  auto brush = std::make_shared<Texture2D>(4, 2);
  brush->filterMode = FilterMode::Point;
  for (int x = 0; x < 4; ++x) {
    brush->setPixel(x, 1, {255, 0, 0, 255});
    brush->setPixel(x, 0, {0, 255, 0, 255});
  }
  brush->apply();

  // Clearing keeps the target that was active, as the canvas's clear does.
  RenderTexture::setActive(nullptr);
  RenderTexturePtr previous = RenderTexture::active();
  RenderTexture::setActive(rt);
  GL::clear(true, true, Color(0, 0, 1, 1));
  RenderTexture::setActive(previous);
  EXPECT_EQ(RenderTexture::active(), nullptr);

  // Stamps in the canvas's drawing space: 0..res on both axes, y running down.
  auto stamp = [&](Rect rect) {
    RenderTexture::setActive(rt);
    GL::pushMatrix();
    // The arguments are left, right, bottom, top. Passing res as the bottom and 0 as the top makes
    // y run down. The push and pop around it keep this matrix from leaking into later draws.
    GL::loadPixelMatrix(0, res, res, 0);
    Graphics::drawTexture(rect, brush);
    GL::popMatrix();
    RenderTexture::setActive(nullptr);
  };
  // Covers columns 16 to 23 and y-down rows 8 to 11, which are rows 52 to 55 counted from the
  // bottom (64 - 12 = 52). The brush's two rows are stretched over four pixels, so rows 54 and 55
  // are red and rows 52 and 53 green.
  stamp(Rect(16, 8, 8, 4));
  // The canvas's stamp for texture coordinate (0, 0) (point (0, res) in the y-down space) and
  // for (1, 1) (point (res, 0)), with brushSize 2: the brush's own size, centred there.
  auto canvasStamp = [&](Vector2 uv) {
    // For (0, 0) this gives Rect(-2, 63, 4, 2), of which columns 0 and 1 of the bottom row are on
    // the texture. For (1, 1) it gives Rect(62, -1, 4, 2), leaving columns 62 and 63 of the top
    // row.
    float ux = uv.x * res, uy = uv.y * res, s = 2, bw = 4, bh = 2;
    stamp(Rect(ux - bw / s, (res - uy) - bh / s, bw / (s * 0.5f), bh / (s * 0.5f)));
  };
  canvasStamp({0, 0});
  canvasStamp({1, 1});

  Image img = r.readPixels(rt);
  // Stops here if the read came back with another size, since the probes below assume a 64-pixel
  // grid.
  ASSERT_EQ(img.width, res);
  const Color32 red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
  struct Probe {
    int x, y;  // bottom-up pixel rows, as textures are sampled
    Color32 expect;
    const char* what;
  };
  // The probes come in pairs on either side of each edge, so a stamp that is shifted or resized by
  // a single pixel fails at least one of them.
  const std::vector<Probe> probes = {
      {20, 55, red, "top half of the stamp shows the brush's top row"},
      {20, 54, red, "top half of the stamp"},
      {20, 53, green, "bottom half shows the bottom row"},
      {20, 52, green, "bottom edge of the stamp"},
      {16, 54, red, "left edge is inside"},
      {23, 54, red, "right edge is inside"},
      {15, 54, blue, "left of the stamp"},
      {24, 54, blue, "right of the stamp"},
      {20, 56, blue, "above the stamp"},
      {20, 51, blue, "below the stamp"},
      // Centred on the corner, half of each corner stamp falls off the texture: at (0, 0) the
      // brush's top half remains, at (1, 1) its bottom half.
      {0, 0, red, "texture coordinate (0, 0) lands at the bottom-left corner"},
      {1, 0, red, "the (0, 0) stamp reaches 2 pixels right of the corner"},
      {2, 0, blue, "and no further"},
      {0, 1, blue, "and 1 pixel up"},
      {63, 63, green, "texture coordinate (1, 1) lands at the top-right corner"},
      {62, 63, green, "the (1, 1) stamp reaches 2 pixels left"},
      {61, 63, blue, "and no further"},
      {63, 62, blue, "and 1 pixel down"},
      {32, 32, blue, "untouched middle"},
  };
  for (const auto& p : probes)
    EXPECT_TRUE(test::near(img.at(p.x, p.y), p.expect))
        << p.what << " at (" << p.x << ", " << p.y << "): " << str(img.at(p.x, p.y));

  // The canvas shows its render texture through "_PaintTex": a quad with the unlit shader,
  // seen by a camera straight on, shows the stamp where its texture coordinates put it.
  GameObject* quad = scene.createObject("canvas");
  auto mesh = std::make_shared<Mesh>("quad");
  // The corners wind clockwise as seen from the camera at z = -5. The quad spans -1 to 1, exactly
  // what an orthographicSize of 1 shows in a square target, so pixel (x, y) of the 64 x 64 view
  // shows pixel (x, y) of the painted texture.
  mesh->setVertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
  mesh->setTriangles({0, 1, 2, 2, 3, 0});
  mesh->setUv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  quad->addComponent<MeshFilter>(mesh);
  auto* mr = quad->addComponent<MeshRenderer>(std::make_shared<Material>(Shaders::unlitTexture()));
  mr->material()->setTexture("_PaintTex", rt);
  GameObject* camObj = scene.createObject("cam");
  Camera* cam = camObj->addComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 1;
  cam->targetTexture = std::make_shared<RenderTexture>(64, 64);
  camObj->transform()->setPosition({0, 0, -5});
  r.render();
  Image seen = r.readPixels(cam->targetTexture);
  EXPECT_TRUE(test::near(seen.at(20, 54), red, 40)) << str(seen.at(20, 54));
  EXPECT_TRUE(test::near(seen.at(20, 52), green, 40)) << str(seen.at(20, 52));
  EXPECT_TRUE(test::near(seen.at(40, 20), blue, 40)) << str(seen.at(40, 20));
}

// Builds a field of grass cells and soil walls, draws one frame through the Runtime, and looks up
// the pixel for chosen world points with the camera's own projection. This ties
// worldToScreenPoint, the depth order and the batching to the same picture.
TEST_F(GlPixels, GrassWallsAndBackgroundShowWhereTheTiltedCameraLooks) {
  OPEN_GL_OR_SKIP();
  Scene scene;
  Renderer& r = scene.system<Renderer>();
  ASSERT_TRUE(r.useWindow(*window));
  auto grass = test::flatMaterial(Color(0.33f, 0.62f, 0.18f));
  auto soil = test::flatMaterial(Color(0.52f, 0.34f, 0.20f));
  // A 6 x 6 field with one cell grazed away at (3, 3).
  for (int z = 0; z < 6; ++z)
    for (int x = 0; x < 6; ++x) {
      if (x == 3 && z == 3) continue;
      GameObject* c = scene.createObject("chunk");
      // The mesh vertices already carry the cell's position, so the objects stay at the origin.
      // Moving their transforms as well would shift each cell twice.
      c->addComponent<MeshFilter>(test::cellMesh(static_cast<float>(x), static_cast<float>(z)));
      c->addComponent<MeshRenderer>(grass);
      GameObject* w = scene.createObject("bevel", c->transform());
      w->addComponent<MeshFilter>(test::wallMesh(static_cast<float>(x), static_cast<float>(z)));
      w->addComponent<MeshRenderer>(soil);
    }
  GameObject* camObj = scene.createObject("Main Camera");
  camObj->tag = "MainCamera";
  Camera* cam = camObj->addComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 6;
  cam->backgroundColor = Color(0.2f, 0.3f, 0.8f);
  // Looking down at 50 degrees, turned 45 degrees about the vertical.
  camObj->transform()->setRotation(Quaternion::euler(50, 45, 0));
  // Backs away from the middle of the field along the view direction, which keeps the point (3, 1,
  // 3) in the centre of the screen. With an orthographic camera the distance of 20 does not change
  // the scale, it only puts the field in front of the camera.
  camObj->transform()->setPosition(Vector3{3, 1, 3} - camObj->transform()->forward() * 20);
  Runtime loop(scene, /*headless=*/false);
  loop.frame(1.0f / 60);
  EXPECT_EQ(r.stats().drawCalls, 2) << "35 chunks, two materials";
  Image img = r.readFrame();
  ASSERT_EQ(img.width, Screen::width());
  auto at = [&](Vector3 world) {
    // The screen point has y running up, like the image rows, so it indexes the image without a
    // flip. Truncating picks the pixel that contains the point.
    Vector3 s = cam->worldToScreenPoint(world);
    EXPECT_TRUE(s.x >= 0 && s.y >= 0 && s.x < img.width && s.y < img.height) << world << " is off screen";
    return img.at(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  for (Vector3 p :
       {Vector3{0.5f, 1, 0.5f}, Vector3{5.5f, 1, 5.5f}, Vector3{1.5f, 1, 4.5f}, Vector3{3.5f, 1, 2.5f}})
    EXPECT_TRUE(test::grassy(at(p))) << "grass at " << p << ": " << str(at(p));
  Color32 hole = at({3.5f, 1, 3.5f});
  EXPECT_FALSE(test::grassy(hole)) << "the grazed cell shows soil or the ground below: " << str(hole);
  // Both points lie on the diagonal the camera looks along. (-2, 1, -2) is about 7.07 units from
  // the centre, foreshortened by sin 50 to about 5.4, inside the half height of 6. Its line of
  // sight drops about 3.4 units before reaching the field, so it passes under walls that end at
  // -1.
  for (Vector3 p : {Vector3{-2, 1, -2}, Vector3{7.5f, 1, 7.5f}})
    EXPECT_TRUE(test::near(at(p), Color32::from(cam->backgroundColor)))
        << "background at " << p << ": " << str(at(p));
  // The wall under the near edge of the field shows soil.
  Color32 wall = at({0.0f, 0.0f, 0.0f});
  // The point is the near corner of the field at height 0, halfway down a wall that runs from 1 to
  // -1. The test compares channels rather than an exact colour, because the sample sits on an
  // edge.
  EXPECT_TRUE(wall.r > wall.b && wall.r > wall.g - 10) << "soil under the field's edge: " << str(wall);
}

TEST_F(GlPixels, ScreenshotWritesTheFrameAsAnUprightPng) {
  OPEN_GL_OR_SKIP();
  Scene scene;
  Renderer& r = scene.system<Renderer>();
  ASSERT_TRUE(r.useWindow(*window));
  // The scene has no camera, so this colour fills whatever the overlay leaves uncovered.
  r.emptyColor = Color(0, 0, 1, 1);
  auto red = solid({255, 0, 0, 255});
  // An overlay fills the top-left quarter of the screen (y up: the upper half of the pixels).
  auto sub = r.onOverlay.subscribe([&] {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    r.drawTexture(Rect(0, h / 2, w / 2, h / 2), red);
  });
  std::string path =
      (std::filesystem::temp_directory_path() / ("grazers_shot_" + std::to_string(::getpid()) + ".png"))
          .string();
  bool reported = false;
  auto done = r.onScreenshot.subscribe([&](const std::string& p, bool ok) { reported = ok && p == path; });
  // The request is only queued; the following render draws the overlay, writes the file and raises
  // onScreenshot before it returns.
  r.requestScreenshot(path);
  r.render();
  EXPECT_TRUE(reported);
  std::string err;
  Image file = readImageFile(path, &err);
  std::filesystem::remove(path);
  ASSERT_FALSE(file.empty()) << err;
  EXPECT_EQ(file.width, Screen::width());
  EXPECT_EQ(file.height, Screen::height());
  EXPECT_TRUE(test::near(file.at(5, file.height - 5), {255, 0, 0, 255}))
      << "top-left is red: " << str(file.at(5, file.height - 5));
  EXPECT_TRUE(test::near(file.at(file.width - 5, 5), {0, 0, 255, 255})) << "bottom-right is the empty colour";
  Image frame = r.readFrame();
  // PNG is lossless, so the comparison is exact, with no colour tolerance.
  EXPECT_EQ(frame.pixels, file.pixels) << "the file holds exactly the frame";

  // Without pixels a screenshot reports failure rather than writing an empty file.
  r.useBackend(std::make_unique<NullBackend>());
  LogCapture log;
  bool failed = false;
  auto fail = r.onScreenshot.subscribe([&](const std::string&, bool ok) { failed = !ok; });
  r.requestScreenshot(path);
  r.render();
  EXPECT_TRUE(failed);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(log.contains("keeps no pixels"));
}

// Draws a white sphere hung on a bone and samples points just inside and outside its silhouette,
// first without an outline, then with one, then with the bone moved.
TEST_F(GlPixels, ToonOutlineRimsTheModelAndSkinnedPartsFollowTheirBones) {
  OPEN_GL_OR_SKIP();
  Scene scene;
  Renderer& r = scene.system<Renderer>();
  ASSERT_TRUE(r.useWindow(*window));
  GameObject* animal = scene.createObject("animal");
  GameObject* bone = scene.createObject("head", animal->transform());
  auto* skin = animal->addComponent<SkinnedMeshRenderer>();
  skin->addPart(sphereMesh(0.5f), bone->transform());
  auto toon = std::make_shared<Material>(Shaders::toon());
  toon->setColor(Color(1, 1, 1));
  skin->setSharedMaterial(toon);
  GameObject* camObj = scene.createObject("cam");
  Camera* cam = camObj->addComponent<Camera>();
  cam->orthographic = true;
  // Half the height is 1 unit and the target has 200 rows, so a unit is 100 pixels. The sphere's
  // edge lies 50 pixels from the centre and the later outline adds 6 more.
  cam->orthographicSize = 1;
  cam->backgroundColor = Color(0, 0, 1);
  cam->targetTexture = std::make_shared<RenderTexture>(200, 200);
  camObj->transform()->setPosition({0, 0, -5});
  // Reads the target again on each call, so a probe shows the latest render and not an earlier
  // one.
  auto px = [&](float worldX, float worldY) {
    Image img = r.readPixels(cam->targetTexture);
    Vector3 s = cam->worldToScreenPoint({worldX, worldY, 0});
    return img.at(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  const Color32 blue{0, 0, 255, 255}, black{0, 0, 0, 255};
  r.render();
  EXPECT_TRUE(test::near(px(0.53f, 0), blue)) << "no outline at width 0: " << str(px(0.53f, 0));
  Color32 centre = px(0, 0);
  // The background and the outline have no red at all, so a red value above 60 can only come from
  // the lit white model.
  EXPECT_GT(centre.r, 60) << "the model is drawn and lit: " << str(centre);

  // The rim then reaches from 0.5 to 0.56, so the probe at 0.53 falls inside it and the one at
  // 0.62 outside.
  skin->material()->setFloat("_Outline", 0.6f);  // 0.06 world units
  r.render();
  EXPECT_EQ(r.stats().drawCalls, 2) << "main pass and outline pass";
  EXPECT_TRUE(test::near(px(0.53f, 0), black)) << "the rim is the outline colour: " << str(px(0.53f, 0));
  EXPECT_TRUE(test::near(px(0, -0.53f), black)) << str(px(0, -0.53f));
  EXPECT_TRUE(test::near(px(0.62f, 0), blue)) << "and only as wide as asked: " << str(px(0.62f, 0));
  EXPECT_FALSE(test::near(px(0, 0), black)) << "the outline stays behind the model";

  // The old probe point (-0.3, -0.4) is now about 0.99 from the sphere's centre, well beyond its
  // rim at 0.56.
  bone->transform()->setLocalPosition({0.4f, 0.3f, 0});
  r.render();
  EXPECT_TRUE(test::near(px(-0.3f, -0.4f), blue)) << "the part left its old place: " << str(px(-0.3f, -0.4f));
  EXPECT_GT(px(0.4f, 0.3f).r, 60) << "and is drawn at the bone: " << str(px(0.4f, 0.3f));
}

// Builds the same scene twice and renders one frame on each backend. The null backend's statistics
// can stand in for the real ones in other tests only as long as these numbers agree.
TEST_F(GlPixels, BothBackendsCountTheSameFrame) {
  OPEN_GL_OR_SKIP();
  auto build = [](Scene& scene) {
    auto grass = test::flatMaterial(Color(0.33f, 0.62f, 0.18f));
    auto soil = test::flatMaterial(Color(0.52f, 0.34f, 0.20f));
    for (int i = 0; i < 50; ++i) {
      GameObject* c = scene.createObject("chunk");
      c->addComponent<MeshFilter>(test::cellMesh(static_cast<float>(i % 10), static_cast<float>(i / 10)));
      c->addComponent<MeshRenderer>(grass);
      GameObject* w = scene.createObject("bevel", c->transform());
      w->addComponent<MeshFilter>(test::wallMesh(static_cast<float>(i % 10), static_cast<float>(i / 10)));
      w->addComponent<MeshRenderer>(soil);
    }
    scene.createObject("cam")->addComponent<Camera>();
  };
  // Each backend gets a scene of its own, so both counts are taken from a first frame that has to
  // upload everything. The second scene does not call useWindow and stays on the null backend.
  RenderStats gl, null;
  {
    Scene scene;
    build(scene);
    ASSERT_TRUE(scene.system<Renderer>().useWindow(*window));
    scene.system<Renderer>().render();
    gl = scene.system<Renderer>().stats();
  }
  {
    Scene scene;
    build(scene);
    scene.system<Renderer>().render();
    null = scene.system<Renderer>().stats();
  }
  EXPECT_EQ(gl.drawCalls, null.drawCalls);
  EXPECT_EQ(gl.triangles, null.triangles);
  EXPECT_EQ(gl.bytesUploaded, null.bytesUploaded);
  // Fifty chunks and fifty bevels share two materials and so make two draws. The fixed number also
  // rules out agreement by both sides drawing nothing.
  EXPECT_EQ(gl.drawCalls, 2);
}

using GlShaders = GlTest;

// Compiles the registered shaders under a desktop context and then an ES one, using the backend
// without a scene or Renderer. Programs made this way have no cache to own them, so the test
// destroys each one itself.
TEST_F(GlShaders, EveryBuiltInShaderBuildsOnOpenGl33CoreAndOpenGlEs30) {
  for (bool gles : {false, true}) {
    WindowOptions o;
    o.gles = gles;
    OPEN_GL_OR_SKIP(o);
    GlBackend backend(*window);
    for (const ShaderPtr& s : Shaders::all()) {
      std::string err;
      GpuProgram p = backend.createProgram(*s, &err);
      EXPECT_TRUE(p) << backend.name() << ": " << err;
      backend.destroyProgram(p);
    }
    std::string err;
    // The fragment stage uses a name that is not declared, so the program cannot build. The
    // shader's own name must then appear in the error.
    Shader broken("broken", "void main() { gl_Position = vec4(0.0); }",
                  "void main() { o_color = undefined; }");
    EXPECT_FALSE(backend.createProgram(broken, &err));
    EXPECT_NE(err.find("broken"), std::string::npos) << "the failure names the shader: " << err;
    window.reset();
  }
}
