/*
 * Checks the resources behind rendering without needing a display: image files, textures,
 * materials, the shader registry, immediate drawing and the release of GPU objects. The first
 * groups call the classes directly and watch return values, error strings and captured log
 * messages. The later ones run a scene's Renderer on a NullBackend, which counts draws and live
 * objects but keeps no pixels. Bad input is expected to be reported and to leave the earlier state
 * as it was.
 */
#include <filesystem>
#include <fstream>

#include "renderFixture.h"

using namespace platform;
using test::RenderTest;

namespace fs = std::filesystem;

namespace {
// The process id in the name keeps test processes that run at the same time from overwriting each
// other's files.
std::string tempPath(const std::string& name) {
  return (fs::temp_directory_path() / ("grazers_" + std::to_string(::getpid()) + "_" + name)).string();
}
}  // namespace

// Writes an image and reads it back, then goes through the ways that writing and reading can fail.
// Each failure must return false or an empty image and put its reason into err.
TEST(Images, PngRoundTripKeepsTheBottomRowFirstInMemory) {
  Image img;
  img.width = 3;
  img.height = 2;
  // The two rows differ, so a flip would show. The last pixel is white with alpha 0, so the
  // comparison also fails if colour is lost where the image is transparent.
  img.pixels = {{255, 0, 0, 255},  {0, 255, 0, 255},  {0, 0, 255, 255},     // bottom row
                {10, 20, 30, 255}, {40, 50, 60, 128}, {255, 255, 255, 0}};  // top row
  std::string path = tempPath("round.png");
  std::string err;
  ASSERT_TRUE(writePng(path, img, &err)) << err;
  Image back = readImageFile(path, &err);
  ASSERT_FALSE(back.empty()) << err;
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.pixels, img.pixels);
  fs::remove(path);

  EXPECT_FALSE(writePng(path, Image{}, &err));
  EXPECT_NE(err.find("no pixels"), std::string::npos) << err;
  EXPECT_FALSE(writePng("/no/such/dir/x.png", img, &err));
  EXPECT_NE(err.find("cannot write /no/such/dir/x.png: No such file or directory"), std::string::npos) << err;
  // The file opens, the writes fail.
  EXPECT_FALSE(writePng("/dev/full", img, &err));
  EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
  // The file was removed after the round trip, so this reads a path that does not exist.
  EXPECT_TRUE(readImageFile(path, &err).empty());
  {
    std::ofstream out(path);
    out << "not an image";
  }
  EXPECT_TRUE(readImageFile(path, &err).empty());
  EXPECT_NE(err.find(path), std::string::npos) << err;
  EXPECT_EQ(Texture2D::load(path, &err), nullptr);
  fs::remove(path);
  EXPECT_EQ(img.at(-1, 0), (Color32{0, 0, 0, 0})) << "reads outside the image are safe";
}

// Sizes outside the allowed range are clamped per axis, and a pixel list of the wrong length is
// refused whole, leaving the old pixels in place.
TEST(Textures, SizesAreClampedAndMisfitPixelsRefused) {
  LogCapture log;
  struct Case {
    int w, h, ew, eh;
  };
  for (const Case& c :
       std::vector<Case>{{4, 2, 4, 2}, {0, 5, 1, 5}, {-3, -3, 1, 1}, {9000, 1, Texture::maxSize, 1}}) {
    Texture2D t(c.w, c.h);
    EXPECT_EQ(t.width(), c.ew);
    EXPECT_EQ(t.height(), c.eh);
    EXPECT_EQ(t.pixels().size(), static_cast<std::size_t>(c.ew) * c.eh);
  }
  // Counts bad dimensions, not bad textures: one for 0 x 5, two for -3 x -3 and one for 9000 x 1
  // make four.
  EXPECT_EQ(log.count("out of range"), 4);
  Texture2D t(2, 2, {1, 2, 3, 4});
  auto v = t.version();
  t.setPixel(5, 5, {9, 9, 9, 9});  // ignored
  // A 2 x 2 texture needs four pixels, so three are refused.
  t.setPixels(std::vector<Color32>(3));
  EXPECT_TRUE(log.contains("3 pixels given for a 2x2 texture"));
  EXPECT_EQ(t.getPixel(1, 1), (Color32{1, 2, 3, 4}));
  t.setPixel(1, 1, {7, 7, 7, 7});
  t.apply();
  EXPECT_NE(t.version(), v);
  EXPECT_EQ(t.getPixel(1, 1), (Color32{7, 7, 7, 7}));
  // Both temporaries live until the end of the statement, so two textures that exist together and
  // look alike still have different ids.
  EXPECT_NE(Texture2D(1, 1).id(), Texture2D(1, 1).id());
}

// A material answers from its shader's defaults until a value is set. Values are stored by name,
// independent of the shader, which is why they outlast a change of shader and may have names no
// shader declares.
TEST(Materials, StartFromTheShadersDefaultsAndCopiesAreTheirOwn) {
  Material m(Shaders::toon());
  EXPECT_EQ(m.getFloat("_Outline"), 0);
  EXPECT_EQ(m.getColor("_OutlineColor"), Color::black());
  EXPECT_TRUE(m.hasProperty("_Outline"));
  EXPECT_FALSE(m.hasProperty("_PaintTex"));
  m.setFloat("_Outline", 0.25f);
  m.setFloat("_Custom", 3);  // any name can be stored
  EXPECT_TRUE(m.hasProperty("_Custom"));
  EXPECT_EQ(m.getFloat("_Custom"), 3);
  EXPECT_EQ(m.getFloat("_Missing"), 0);
  EXPECT_EQ(m.getTexture("_MainTex"), nullptr);
  Material copy(m);
  copy.setFloat("_Outline", 1);
  EXPECT_EQ(m.getFloat("_Outline"), 0.25f);
  EXPECT_EQ(copy.getFloat("_Custom"), 3);
  m.setShader(Shaders::unlitTexture());
  EXPECT_EQ(m.getFloat("_Outline"), 0.25f) << "values survive a shader change";
  EXPECT_TRUE(m.hasProperty("_PaintTex"));
  Material none(nullptr);
  EXPECT_EQ(none.shader(), Shaders::unlitTexture()) << "a material always has a shader";
  EXPECT_EQ(Shaders::find("Unlit/Texture"), Shaders::unlitTexture());
  EXPECT_EQ(Shaders::find("nope"), nullptr);
}

// Shaders::add returns whichever shader holds the name afterwards, so a caller must use the result
// and not assume its own was taken. The registry is shared by the process, so the name used here
// stays taken for later tests.
TEST(Shaders, AProgramAddsItsOwnAndTheFirstOfANameStays) {
  auto water =
      std::make_shared<Shader>("Test/Water", Shaders::litVertex(),
                               Shaders::litFragment("void main() { o_color = vec4(valueNoise(v_uv)); }"),
                               std::vector<ShaderProperty>{ShaderProperty::floatProperty("_Waves", 2)});
  EXPECT_EQ(Shaders::add(water), water);
  EXPECT_EQ(Shaders::find("Test/Water"), water);
  auto again =
      std::make_shared<Shader>("Test/Water", Shaders::litVertex(), Shaders::litFragment("void main() {}"));
  EXPECT_EQ(Shaders::add(again), water) << "a taken name keeps its shader";
  EXPECT_EQ(Shaders::add(Shaders::toon()), Shaders::toon()) << "built-in names are taken too";
  EXPECT_EQ(Shaders::add(nullptr), nullptr);
  auto all = Shaders::all();
  EXPECT_EQ(std::count(all.begin(), all.end(), water), 1);
  EXPECT_EQ(all.front(), Shaders::toon()) << "built-in shaders come first";
  EXPECT_NE(water->fragmentSource().find("float valueNoise(vec2 p)"), std::string::npos)
      << "the fragment helpers come with the stage";
  Material m(water);
  // The value comes from the default declared with floatProperty above.
  EXPECT_EQ(m.getFloat("_Waves"), 2);
}

using Immediate = RenderTest;

TEST_F(Immediate, MisuseIsReportedAndLeavesTheStateAsItWas) {
  {
    // No scene exists yet, so there is no renderer to draw with. Each of the two calls logs a
    // message and returns.
    LogCapture log;
    GL::pushMatrix();
    Graphics::drawTexture(Rect(0, 0, 1, 1), Texture2D::white());
    EXPECT_EQ(log.count("without a scene"), 2);
  }
  Scene scene;
  Renderer& r = scene.system<Renderer>();
  LogCapture log;
  GL::loadPixelMatrix(0, 100, 100, 0);
  Matrix4x4 m = r.drawingMatrix();
  GL::popMatrix();
  EXPECT_TRUE(log.contains("popMatrix without a matching pushMatrix"));
  EXPECT_EQ(r.drawingMatrix().v, m.v);
  // Left and right are both 5, a range of zero width that no projection can be made from, so the
  // previous matrix must stay.
  GL::loadPixelMatrix(5, 5, 0, 10);
  EXPECT_TRUE(log.contains("empty range"));
  EXPECT_EQ(r.drawingMatrix().v, m.v);
  GL::pushMatrix();
  GL::loadOrtho();
  GL::popMatrix();
  EXPECT_EQ(r.drawingMatrix().v, m.v) << "pop restores what push saved";
  Graphics::drawTexture(Rect(0, 0, 1, 1), nullptr);
  EXPECT_TRUE(log.contains("drawTexture without a texture"));

  auto rt = std::make_shared<RenderTexture>(32, 32);
  RenderTexture::setActive(rt);
  EXPECT_EQ(RenderTexture::active(), rt);
  GL::clear(true, true, Color::red());
  Graphics::drawTexture(Rect(0, 0, 8, 8), Texture2D::white());
  Graphics::drawTexture(Rect(8, 8, 8, 8), Texture2D::white());
  // Immediate draws are counted at once in currentStats. The next render closes the count into
  // stats, so the render after that reports 0.
  EXPECT_EQ(r.currentStats().drawCalls, 2);
  EXPECT_TRUE(r.readPixels(rt).empty()) << "the null backend keeps no pixels";
  RenderTexture::setActive(nullptr);
  r.render();
  EXPECT_EQ(r.stats().drawCalls, 2) << "immediate draws count towards the frame they precede";
  r.render();
  EXPECT_EQ(r.stats().drawCalls, 0);
  // A scene that was given no window runs on the null backend, which is what makes this cast
  // valid.
  EXPECT_EQ(static_cast<NullBackend&>(r.backend()).refusedCalls(), 0);
}

using GpuCaches = RenderTest;

// What the renderer made on the backend for a mesh, a texture and a render texture goes back
// once they are dropped: a long session that keeps making models and targets does not leak.
TEST_F(GpuCaches, WhatIsDroppedGivesItsBuffersTexturesAndTargetsBack) {
  Scene scene;
  auto owned = std::make_unique<NullBackend>();
  // Taken before the pointer is moved into the renderer, which owns the backend from then on. The
  // reference holds as long as the renderer keeps that backend.
  NullBackend& nb = *owned;
  Renderer& r = scene.system<Renderer>();
  r.useBackend(std::move(owned));
  GameObject* camObj = scene.createObject("Main Camera");
  camObj->tag = "MainCamera";
  Camera* cam = camObj->addComponent<Camera>();
  r.render();
  // The baseline is read after one render, so whatever the first frame sets up for good is not
  // mistaken for a leak.
  const std::size_t buffers = nb.liveBuffers(), textures = nb.liveTextures(), targets = nb.liveTargets();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    {
      // A skinned model draws its own meshes (not batched), here with a texture of its own,
      // seen by a camera that draws into a render texture.
      GameObject* model = scene.createObject("model");
      auto* skin = model->addComponent<SkinnedMeshRenderer>();
      auto mat = test::flatMaterial(Color::white());
      mat->setTexture("_MainTex", std::make_shared<Texture2D>(4, 4));
      skin->setSharedMaterial(mat);
      skin->addPart(test::polygonMesh(6, 0, 0, 1), model->transform());
      cam->targetTexture = std::make_shared<RenderTexture>(16, 16);
      r.render();
      EXPECT_GT(nb.liveBuffers(), buffers);
      EXPECT_GT(nb.liveTextures(), textures);
      EXPECT_GT(nb.liveTargets(), targets);
      // The camera must let go of its target, and the destroyed model is only removed by
      // flushDestroyed. The local material handle goes at the end of the block, so the sweep below
      // finds no owner left.
      cam->targetTexture = nullptr;
      scene.destroy(model);
      scene.flushDestroyed();
    }
    for (int frame = 0; frame < 60; ++frame) r.render();  // the caches are swept now and then
    EXPECT_EQ(nb.liveBuffers(), buffers);
    EXPECT_EQ(nb.liveTextures(), textures);
    EXPECT_EQ(nb.liveTargets(), targets);
  }
  EXPECT_EQ(nb.refusedCalls(), 0);
}
