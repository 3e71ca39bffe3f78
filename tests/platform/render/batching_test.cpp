/*
 * Drives the renderer against a backend that records its draws, and checks that batching many
 * meshes into shared buffers never changes what is drawn. A Field builds the scene, a test changes
 * it and calls render, and the triangles read back from the backend are compared with a list
 * worked out directly from the scene's renderers. Other checks read the renderer's counters and
 * pages to bound draw calls, uploads and wasted space. Changes reach the backend through render,
 * so results are read after it.
 */
#include <random>

#include "renderFixture.h"

using namespace platform;
using test::RenderTest;

namespace {

// The test with twenty thousand chunks passes false for keepContents and reads counters alone; the
// tests that read triangles back keep the default. The two materials are shared by all chunks,
// which is what lets their meshes batch together.
struct Field {
  Scene scene;
  NullBackend* nb = nullptr;
  Renderer* renderer = nullptr;
  MaterialPtr grass = test::flatMaterial(Color(0.33f, 0.62f, 0.18f));
  MaterialPtr wall = test::flatMaterial(Color(0.52f, 0.34f, 0.20f));

  explicit Field(bool keepContents = true) {
    auto backend = std::make_unique<NullBackend>(keepContents);
    // The pointer is taken before ownership moves to the renderer, and is good for as long as the
    // renderer keeps this backend.
    nb = backend.get();
    renderer = &scene.system<Renderer>();
    renderer->useBackend(std::move(backend));
    GameObject* cam = scene.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->addComponent<Camera>();
  }
  // A chunk as the field lays it out: the surface on the chunk, the wall on a child.
  GameObject* chunk(float x, float z, Transform* parent = nullptr) {
    GameObject* c = scene.createObject("chunk", parent);
    c->addComponent<MeshFilter>(test::cellMesh(x, z));
    c->addComponent<MeshRenderer>(grass);
    // As a child, the wall is hidden along with the chunk when that is deactivated, but it has its
    // own mesh and its own layer: cutting the chunk or moving it to another layer leaves the wall
    // as it was.
    GameObject* w = scene.createObject("bevel", c->transform());
    w->addComponent<MeshFilter>(test::wallMesh(x, z));
    w->addComponent<MeshRenderer>(wall);
    return c;
  }
  // The reference answer, built without batches: one copy of the mesh for each material that is
  // not null, in world space. It does not look at the camera's culling mask, so it is no match for
  // a frame that masks a layer out.
  std::vector<test::Tri> expected() const {
    std::vector<test::Tri> out;
    for (MeshRenderer* r : scene.findObjectsOfType<MeshRenderer>()) {
      if (!r->isVisible() || !r->filter() || !r->filter()->sharedMesh()) continue;
      for (const auto& m : r->sharedMaterials())
        if (m) test::expectedTriangles(*r->filter()->sharedMesh(), r->transform()->localToWorldMatrix(), out);
    }
    // Batches draw in an order of their own, so the triangles are sorted to compare as sets that
    // still count duplicates.
    std::sort(out.begin(), out.end());
    return out;
  }
};

}  // namespace

using Batching = RenderTest;

TEST_F(Batching, TwentyThousandChunksDrawInAFewCallsAndAChangeUploadsOnlyItself) {
  Field f(/*keepContents=*/false);
  const int cols = 200, rows = 100;
  std::vector<GameObject*> chunks;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) chunks.push_back(f.chunk(static_cast<float>(c), static_cast<float>(r)));

  f.renderer->render();
  // A copy, because later renders change the stats and this first frame is the yardstick for the
  // cuts below.
  const RenderStats first = f.renderer->stats();
  EXPECT_LE(first.drawCalls, 50);
  EXPECT_EQ(first.triangles, 20000 * 2 + 20000 * 8);
  // Two meshes for each of the 20000 chunks, the surface and the wall.
  EXPECT_EQ(first.meshesRebuilt, 40000);
  EXPECT_GT(first.bytesUploaded, 20000 * 12 * 44);

  f.renderer->render();
  EXPECT_EQ(f.renderer->stats().bytesUploaded, 0) << "an unchanged field uploads nothing";
  EXPECT_EQ(f.renderer->stats().meshesRebuilt, 0);

  // 200 cuts: each chunk's surface grows from 4 to 40 points, as a hole cut into it would.
  std::mt19937 rng(7);
  std::vector<std::size_t> order(chunks.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (int frame = 0; frame < 5; ++frame) {
    // Taking the first 200 of a shuffled order gives 200 different chunks. Random picks could
    // repeat one, and the exact count of rebuilt meshes below would fail.
    std::shuffle(order.begin(), order.end(), rng);
    for (int k = 0; k < 200; ++k) {
      GameObject* c = chunks[order[k]];
      // The chunk's transform is never moved; its place in the field is in the mesh's vertices, so
      // it is read from there.
      Vector3 p = c->getComponent<MeshFilter>()->sharedMesh()->vertices()[0];
      auto cut = test::polygonMesh(40, p.x + 0.5f, p.z + 0.5f, 0.5f);
      c->getComponent<MeshFilter>()->sharedMesh()->setVertices(cut->vertices());
      c->getComponent<MeshFilter>()->sharedMesh()->setTriangles(cut->triangles());
    }
    f.renderer->render();
    const RenderStats& s = f.renderer->stats();
    EXPECT_LE(s.drawCalls, 50);
    // Setting vertices and then triangles on one mesh must count as one rebuild, and the untouched
    // walls must not count at all.
    EXPECT_EQ(s.meshesRebuilt, 200) << "frame " << frame;
    EXPECT_GT(s.bytesUploaded, 0);
    EXPECT_LT(s.bytesUploaded, first.bytesUploaded / 20) << "frame " << frame;
  }
}

TEST_F(Batching, DrawnTrianglesMatchTheVisibleRenderersThroughEveryKindOfChange) {
  LogCapture log;
  Field f;
  MaterialPtr other = std::make_shared<Material>(Shaders::toon());
  // The null entry comes last so that pick(3) gives a new renderer a real material, while pick(4)
  // in the material change below can also take it away.
  std::vector<MaterialPtr> materials = {f.grass, f.wall, other, nullptr};
  std::mt19937 rng(42);
  // Gives 0 to n - 1, so n must be above zero. The fixed seed repeats the same changes on each
  // run, which makes a failing frame reproducible.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  GameObject* parent = f.scene.createObject("parent");
  // Destroyed objects stay in this list and read as null through Ref, so the loop skips them. Each
  // destroyed object is replaced, which keeps 60 alive.
  std::vector<Ref<GameObject>> objects;
  std::vector<MeshPtr> meshes;
  auto make = [&] {
    GameObject* o = f.scene.createObject("r", pick(3) == 0 ? parent->transform() : nullptr);
    meshes.push_back(
        test::polygonMesh(3 + pick(30), static_cast<float>(pick(20)), static_cast<float>(pick(20)), 1.0f));
    o->addComponent<MeshFilter>(meshes.back());
    o->addComponent<MeshRenderer>(materials[pick(3)]);
    objects.push_back(o);
  };
  for (int i = 0; i < 60; ++i) make();

  for (int frame = 0; frame < 40; ++frame) {
    for (int op = 0; op < 12; ++op) {
      GameObject* o = objects[pick(static_cast<int>(objects.size()))].get();
      if (!o) continue;
      auto* mf = o->getComponent<MeshFilter>();
      auto* mr = o->getComponent<MeshRenderer>();
      int kind = pick(13);
      // Kinds 0 and 1 work on the mesh filter, which kind 11 may have removed; they then give the
      // object a new one instead.
      if (!mf && kind <= 1) kind = 12;
      switch (kind) {
        case 0: {  // the mesh is rebuilt with a different size, sometimes to nothing drawable
          auto fresh =
              test::polygonMesh(pick(45), static_cast<float>(pick(20)), static_cast<float>(pick(20)), 0.7f);
          // After kind 1 several filters can hold this mesh, so one rebuild may have to show up in
          // more than one renderer.
          mf->sharedMesh()->clear();
          mf->sharedMesh()->setVertices(fresh->vertices());
          mf->sharedMesh()->setTriangles(fresh->triangles());
          break;
        }
        case 1:
          mf->setSharedMesh(meshes[pick(static_cast<int>(meshes.size()))]);
          break;  // shared mesh
        case 2:
          o->transform()->setPosition({static_cast<float>(pick(10)), 0, static_cast<float>(pick(10))});
          break;
        case 3:
          o->transform()->setRotation(Quaternion::euler(0, static_cast<float>(pick(360)), 0));
          break;
        case 4:
          o->setActive(!o->activeSelf());
          break;
        case 5:
          mr->setEnabled(!mr->enabled());
          break;
        case 6:
          mr->setSharedMaterial(materials[pick(4)]);
          break;
        case 7:
          o->setLayer(pick(2) ? 0 : 3);
          break;
        case 8:
          parent->transform()->setPosition({static_cast<float>(pick(5)), static_cast<float>(pick(3)), 0});
          break;
        case 9:
          parent->setActive(!parent->activeSelf());
          break;
        case 10:
          f.scene.destroy(o);
          // Carries out the destruction now, so that neither the render nor the expected list of
          // this frame still meets the object.
          f.scene.flushDestroyed();
          make();
          break;
        case 11:  // the mesh holder goes; the renderer is left with nothing to draw
          if (mf) {
            f.scene.destroy(mf);
            f.scene.flushDestroyed();
          }
          break;
        case 12:  // and comes back, after the renderer
          if (!mf) o->addComponent<MeshFilter>(meshes[pick(static_cast<int>(meshes.size()))]);
          break;
      }
    }
    f.renderer->render();
    // Stops at the first wrong frame, since later frames build on the same state and would bury
    // the cause.
    ASSERT_EQ(test::drawnTriangles(*f.nb), f.expected()) << "frame " << frame;
  }
  EXPECT_EQ(f.nb->refusedCalls(), 0);
  EXPECT_TRUE(log.lines().empty()) << (log.lines().empty() ? "" : log.texts()[0]);
}

TEST_F(Batching, AMostlyEmptiedPageIsCompactedAndStillDrawsExactlyTheLiveMeshes) {
  Field f;
  std::vector<GameObject*> chunks;
  for (int i = 0; i < 4000; ++i)
    chunks.push_back(f.chunk(static_cast<float>(i % 100), static_cast<float>(i / 100)));
  f.renderer->render();
  const std::size_t before = f.nb->liveBufferBytes();
  // Deactivate nine in ten, as a field mostly grazed away; then grow a few survivors.
  for (std::size_t i = 0; i < chunks.size(); ++i)
    if (i % 10) chunks[i]->setActive(false);
  // Each multiple of 50 is also a multiple of 10, so the 80 chunks that grow are all among the 400
  // still active.
  for (std::size_t i = 0; i < chunks.size(); i += 50) {
    auto* mf = chunks[i]->getComponent<MeshFilter>();
    auto cut = test::polygonMesh(30, static_cast<float>(i % 100), static_cast<float>(i / 100), 0.4f);
    mf->sharedMesh()->setVertices(cut->vertices());
    mf->sharedMesh()->setTriangles(cut->triangles());
  }
  f.renderer->render();
  EXPECT_EQ(test::drawnTriangles(*f.nb), f.expected());
  // Rendering again without a change checks that the packed pages are also right when nothing new
  // is uploaded.
  f.renderer->render();
  EXPECT_EQ(test::drawnTriangles(*f.nb), f.expected());
  EXPECT_EQ(f.nb->refusedCalls(), 0);
  std::uint32_t drawnIndices = 0;
  for (const auto& d : f.nb->draws()) drawnIndices += d.indexCount;
  // A chunk has 2 + 8 triangles, or 30 indices, so the full field took 120000. The 400 survivors
  // need 12000 at their first size; the limit of 30000 leaves room for the cuts but not for the
  // old holes.
  EXPECT_LT(drawnIndices, 4000u * 30 / 4) << "the sparse pages were packed, not drawn with their holes";
  // Everything gone: the batches give their buffers back.
  for (GameObject* c : chunks) c->setActive(false);
  f.renderer->render();
  EXPECT_EQ(f.renderer->batchCount(), 0);
  EXPECT_LT(f.nb->liveBufferBytes(), before / 100);
}

// Grazing makes chunks' meshes grow through the size classes, and pieces come and go: the blocks
// they leave behind must be reused or packed away, so that a long session draws (and keeps) little
// more than the live meshes, and still draws exactly them.
TEST_F(Batching, ALongSessionOfCutsKeepsThePagesCloseToTheLiveMeshes) {
  Field f;
  struct Live {
    GameObject* chunk;
    int sides;
  };
  std::vector<Live> live;
  // Counts every chunk ever made, so a replacement gets a cell of its own instead of an earlier
  // one.
  int made = 0;
  auto add = [&] {
    float x = static_cast<float>(made % 100), z = static_cast<float>(made / 100);
    live.push_back({f.chunk(x, z), 4});
    ++made;
  };
  for (int i = 0; i < 1500; ++i) add();
  f.renderer->render();
  std::mt19937 rng(7);
  double worst = 0;
  for (int round = 0; round < 400; ++round) {
    // A few chunks are cut each frame; a chunk cut often enough is grazed away and a new piece
    // takes its place.
    for (int k = 0; k < 40; ++k) {
      Live& l = live[rng() % live.size()];
      l.sides += 1 + static_cast<int>(rng() % 3);
      if (l.sides > 120) {
        l.chunk->setActive(false);
        // Removal by moving the last entry into this place. The reference l may dangle after the
        // pop and the add, so the loop goes on without touching it. The number of live chunks
        // stays at 1500.
        l = live.back();
        live.pop_back();
        add();
        continue;
      }
      auto* mf = l.chunk->getComponent<MeshFilter>();
      Vector3 at = l.chunk->transform()->position();
      auto cut = test::polygonMesh(l.sides, at.x + 0.5f, at.z + 0.5f, 0.4f);
      mf->sharedMesh()->setVertices(cut->vertices());
      mf->sharedMesh()->setTriangles(cut->triangles());
    }
    f.renderer->render();
    std::uint64_t drawn = 0, liveIndices = 0;
    for (Batch* b : f.renderer->batches())
      for (const auto& page : b->pages()) {
        drawn += page->drawIndexCount();
        liveIndices += page->liveTriangles() * 3;
      }
    // Taken every round, so pages that swell for a while and are packed later still count. The
    // divisor is not zero, because there are always live chunks.
    worst = std::max(worst, static_cast<double>(drawn) / static_cast<double>(liveIndices));
  }
  EXPECT_EQ(test::drawnTriangles(*f.nb), f.expected());
  EXPECT_EQ(f.nb->refusedCalls(), 0);
  EXPECT_LE(worst, 1.5) << "pages held far more than their live meshes";
}

TEST_F(Batching, MeshesWithNothingValidToDrawAreSkippedAndBadIndicesReported) {
  Field f;
  struct Case {
    const char* name;
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    bool reported;
  };
  const std::vector<Case> cases = {
      {"no vertices", {}, {}, false},
      {"two points", {{0, 0, 0}, {1, 0, 0}}, {}, false},
      {"vertices without triangles", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, {}, false},
      {"index past the end", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, {0, 1, 3}, true},
      {"negative index", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, {0, -1, 2}, true},
      {"trailing partial triangle", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, {0, 2, 1, 0, 1}, false},
  };
  for (const auto& c : cases) {
    // A fresh capture for each case, so a report from an earlier bad mesh is not counted again.
    LogCapture log;
    auto m = std::make_shared<Mesh>(c.name);
    m->setVertices(c.vertices);
    m->setTriangles(c.triangles);
    GameObject* o = f.scene.createObject(c.name);
    o->addComponent<MeshFilter>(m);
    o->addComponent<MeshRenderer>(f.grass);
    f.renderer->render();
    std::vector<test::Tri> drawn = test::drawnTriangles(*f.nb);
    // Five indices make one whole triangle and two left over.
    if (std::string(c.name) == "trailing partial triangle")
      EXPECT_EQ(drawn.size(), 1u) << c.name << ": the whole triangle draws, the partial one does not";
    else
      EXPECT_TRUE(drawn.empty()) << c.name;
    EXPECT_EQ(log.count("outside its"), c.reported ? 1 : 0) << c.name;
    EXPECT_EQ(f.nb->refusedCalls(), 0) << c.name;
    // Each case must leave the scene empty, or its mesh would turn up among the triangles drawn
    // for the next.
    f.scene.destroy(o);
    f.scene.flushDestroyed();
  }
}

// A scale with an odd number of negative axes reverses the winding. For corners (0,0,0), (0,0,1),
// (1,0,0) the normal is (0,1,0); mirrored in x with the same order it becomes (0,-1,0), so the
// renderer has to swap the order. With y negated the front itself turns down as well.
TEST_F(Batching, MirroredAndScaledTransformsKeepFacesTowardsTheirFront) {
  Field f;
  struct Case {
    Vector3 scale;
    Vector3 front;  // where the floor quad's front should face after the transform
  };
  const std::vector<Case> cases = {
      {{1, 1, 1}, {0, 1, 0}}, {{-1, 1, 1}, {0, 1, 0}}, {{2, 3, -1}, {0, 1, 0}}, {{1, -1, 1}, {0, -1, 0}}};
  for (const auto& c : cases) {
    GameObject* o = f.scene.createObject("floor");
    o->transform()->setLocalScale(c.scale);
    o->addComponent<MeshFilter>(test::cellMesh(0, 0));
    o->addComponent<MeshRenderer>(f.grass);
    f.renderer->render();
    auto drawn = test::drawnTriangles(*f.nb);
    ASSERT_EQ(drawn.size(), 2u);
    for (const auto& t : drawn) {
      Vector3 a(t[0], t[1], t[2]), b(t[3], t[4], t[5]), cc(t[6], t[7], t[8]);
      // Clockwise front faces in a left-handed frame: (b - a) x (c - a) points out of the front.
      Vector3 n = Vector3::cross(b - a, cc - a).normalized();
      EXPECT_NEAR(Vector3::dot(n, c.front), 1.0f, 1e-3f) << "scale " << c.scale;
    }
    f.scene.destroy(o);
    f.scene.flushDestroyed();
  }
}

TEST_F(Batching, SharedMaterialsBatchTogetherAndAnOwnMaterialDrawsApart) {
  Field f;
  std::vector<GameObject*> cells;
  for (int i = 0; i < 10; ++i) cells.push_back(f.chunk(static_cast<float>(i), 0));
  f.renderer->render();
  EXPECT_EQ(f.renderer->stats().drawCalls, 2);

  // Asking for material() gives this renderer a copy of its own, so the surfaces split into two
  // batches and the walls make the third draw call.
  auto own = cells[3]->getComponent<MeshRenderer>()->material();
  own->setColor({1, 0, 0});
  EXPECT_NE(own, f.grass);
  EXPECT_EQ(f.grass->color(), Color(0.33f, 0.62f, 0.18f)) << "the shared material is untouched";
  EXPECT_EQ(cells[3]->getComponent<MeshRenderer>()->material(), own) << "the copy is made once";
  f.renderer->render();
  EXPECT_EQ(f.renderer->stats().drawCalls, 3);
  EXPECT_EQ(test::drawnTriangles(*f.nb), f.expected());

  // Layers split batches too, and a camera draws only the layers in its mask.
  cells[5]->setLayer(8);
  f.renderer->render();
  EXPECT_EQ(f.renderer->stats().drawCalls, 4);
  f.scene.findObjectOfType<Camera>()->cullingMask = ~(1 << 8);
  f.renderer->render();
  // The masked layer loses its draw call, and its surface goes from the count: the wall of that
  // chunk stays on its old layer, so 10 walls and 9 surfaces make 98 triangles.
  EXPECT_EQ(f.renderer->stats().drawCalls, 3);
  EXPECT_EQ(f.renderer->stats().triangles, 10 * 8 + 9 * 2);
}
