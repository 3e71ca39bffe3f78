#include <gtest/gtest.h>

#include "game/looks/fieldShaders.h"
#include "platform/render/glFixture.h"

using namespace platform;

using FieldShaders = test::GlTest;

// The field's shaders are the game's own: the engine lists them only once the game asks for them,
// and they must build wherever the engine's do.
TEST_F(FieldShaders, AreListedByNameAndBuildOnOpenGl33CoreAndOpenGlEs30) {
  const ShaderPtr grass = grazers::grassShader(), soil = grazers::soilShader();
  EXPECT_EQ(Shaders::find("Procedural/Grass"), grass);
  EXPECT_EQ(Shaders::find("Procedural/Soil"), soil);
  EXPECT_EQ(grazers::grassShader(), grass) << "one shared instance";
  for (bool gles : {false, true}) {
    WindowOptions o;
    o.gles = gles;
    OPEN_GL_OR_SKIP(o);
    GlBackend backend(*window);
    for (const ShaderPtr& s : {grass, soil}) {
      std::string err;
      GpuProgram p = backend.createProgram(*s, &err);
      EXPECT_TRUE(p) << s->name() << " on " << backend.name() << ": " << err;
      backend.destroyProgram(p);
    }
    window.reset();
  }
}
