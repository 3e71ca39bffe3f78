#include "uiFixture.h"

using namespace platform;
using uitest::UiScene;

namespace {
MeshPtr cube() {
  auto m = std::make_shared<Mesh>();
  m->setVertices({{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}});
  m->setTriangles({0, 2, 1, 0, 3, 2});
  return m;
}
}  // namespace

// A model under a camera-space element leaves the world's batches and is drawn with the UI,
// and goes back to the world when it leaves the canvas.
TEST_F(UiScene, ModelsUnderTheCanvasDrawWithTheUi) {
  makeScene();
  auto mat = std::make_shared<Material>(Shaders::toon());
  GameObject* world = scene->createObject("world");
  world->addComponent<MeshFilter>(cube());
  world->addComponent<MeshRenderer>(mat);
  GameObject* icon = element("icon", canvas->transform(), {0, 1}, {0, 1}, {0, 1}, {20, -20}, {100, 100});
  icon->addComponent<UIImage>();
  GameObject* model = scene->createObject("model", icon->transform());
  model->transform()->setLocalScale({80, 80, 80});
  model->addComponent<MeshFilter>(cube());
  model->addComponent<MeshRenderer>(mat);
  element("over", canvas->transform(), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10})->addComponent<UIImage>();
  frame();
  ASSERT_EQ(renderer->batchCount(), 1);
  EXPECT_EQ(renderer->batches()[0]->liveSlots(), 1) << "only the world object is batched";
  EXPECT_EQ(ui->stats().drawCalls, 3) << "image, model, then the image after it";
  model->transform()->setParent(nullptr, true);
  frame();
  frame();
  EXPECT_EQ(renderer->batches()[0]->liveSlots(), 2);
  EXPECT_EQ(ui->stats().drawCalls, 1);

  // Particles under the canvas draw with the UI too, in their place between its graphics.
  GameObject* fx = scene->createObject("burst", icon->transform());
  auto* ps = fx->addComponent<ParticleSystem>();
  ps->rateOverTime = 50;
  frame();
  frame();
  ASSERT_GT(ps->particleCount(), 0);
  EXPECT_EQ(renderer->stats().drawCalls, 1 + 3) << "the world batch, then image, particles, image";
  EXPECT_EQ(ui->stats().drawCalls, 3);
  fx->transform()->setParent(nullptr, true);
  frame();
  frame();
  EXPECT_EQ(ui->stats().drawCalls, 1);
  EXPECT_EQ(renderer->stats().drawCalls, 1 + 1 + 1)
      << "the world batch, the particles with the world, the UI";
}
