// The renderer draws from its change journal: whatever changes between two frames (a move of an
// ancestor, a mesh rebuilt twice, an object switched off and on, a destroy) must show in the
// next frame exactly, and the journal must be empty after it.
#include <functional>

#include "renderFixture.h"

using namespace platform;
using test::RenderTest;

namespace {

// A small scene with a renderer whose output can be compared with what the scene itself says
// should be drawn. The counts in the tests below follow from its layout: six chunks with one bevel
// child each make 12 renderers.
struct World {
  Scene scene;
  // Not owned here: the renderer takes the backend over, so this pointer is good while that
  // backend stays in use.
  NullBackend* nb = nullptr;
  Renderer* renderer = nullptr;
  MaterialPtr grass = test::flatMaterial(Color(0.33f, 0.62f, 0.18f));
  MaterialPtr wall = test::flatMaterial(Color(0.52f, 0.34f, 0.20f));
  GameObject* field = nullptr;  // parent of every chunk
  std::vector<GameObject*> chunks;

  World() {
    auto backend = std::make_unique<NullBackend>(/*keepContents=*/true);
    // Keeps what is drawn, so that the tests can read the triangles back after a frame.
    nb = backend.get();
    // Taken before the move below, which leaves the local pointer empty.
    renderer = &scene.system<Renderer>();
    renderer->useBackend(std::move(backend));
    GameObject* cam = scene.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->addComponent<Camera>();
    field = scene.createObject("field");
    for (int i = 0; i < 6; ++i) {
      // Parented to the field, so one move of the field reaches the chunk and, through it, the
      // bevel.
      GameObject* c = scene.createObject("chunk", field->transform());
      c->addComponent<MeshFilter>(test::cellMesh(static_cast<float>(i), 0));
      c->addComponent<MeshRenderer>(grass);
      GameObject* w = scene.createObject("bevel", c->transform());
      w->addComponent<MeshFilter>(test::wallMesh(static_cast<float>(i), 0));
      w->addComponent<MeshRenderer>(wall);
      chunks.push_back(c);
    }
  }
  const MeshPtr& mesh(int i) { return chunks[i]->getComponent<MeshFilter>()->sharedMesh(); }
  // Works out the frame afresh from the scene's present state, without the journal, so a change
  // the renderer missed shows up as a difference.
  std::vector<test::Tri> expected() const {
    std::vector<test::Tri> out;
    for (MeshRenderer* r : scene.findObjectsOfType<MeshRenderer>()) {
      if (!r->isVisible() || !r->filter() || !r->filter()->sharedMesh()) continue;
      test::expectedTriangles(*r->filter()->sharedMesh(), r->transform()->localToWorldMatrix(), out);
    }
    // Draw order is not part of the comparison, so the triangles are put in a fixed order.
    std::sort(out.begin(), out.end());
    return out;
  }
};

// Changes the contents of the existing Mesh rather than swapping it, so whoever holds it must
// notice. The four channels are replaced together, which keeps their lengths matched when the
// point count changes, as from 40 to 7.
void rebuild(Mesh& m, int points, float x) {
  auto shape = test::polygonMesh(points, x + 0.5f, 0.5f, 0.4f);
  m.rebuild([&](Mesh::Channels& c) {
    c.vertices = shape->vertices();
    c.triangles = shape->triangles();
    c.normals = shape->normals();
    c.uv = shape->uv();
  });
}

}  // namespace

using RendererChanges = RenderTest;

TEST(MeshWatchers, ACopiedMeshIsFollowedByNoOne) {
  ChangeJournal j;
  Mesh original;
  // The number 3 is the key under which this mesh's changes appear in the journal.
  original.watchers().add(j, 3);
  original.watchers().add(j, 3);  // once is enough
  EXPECT_EQ(original.watchers().size(), 1u);
  // The copy takes the contents but not the watchers, so changing it below leaves the journal
  // empty.
  Mesh copy = original;
  copy.setVertices({{0, 0, 0}});
  EXPECT_TRUE(j.empty());
  original.rebuild([](Mesh::Channels& c) { c.vertices.assign({{1, 2, 3}, {4, 5, 6}}); });
  EXPECT_EQ(j.pending(3), Change::Content);
  // Drops the pending entry, so that the last check sees just what clear() would add after the
  // watcher is removed.
  j.forget(3);
  EXPECT_EQ(original.bounds().max(), (Vector3{4, 5, 6})) << "a rebuild updates the bounds";
  original.watchers().remove(j, 3);
  original.clear();
  EXPECT_TRUE(j.empty());
}

TEST_F(RendererChanges, EveryChangeBetweenTwoFramesShowsInTheSecond) {
  struct Case {
    const char* name;
    std::function<void(World&)> change;
  };
  const std::vector<Case> cases = {
      {"a moved parent moves its children's meshes",
       [](World& w) {
         w.field->transform()->setPosition({3, 0, 2});
         // Two moves in a row: the frame must show (5, 0, 1), and the chunks themselves are never
         // touched.
         w.field->transform()->setPosition({5, 0, 1});
       }},
      {"a rotated and scaled chunk carries its wall",
       [](World& w) {
         w.chunks[2]->transform()->setLocalRotation(Quaternion::euler(0, 30, 0));
         w.chunks[2]->transform()->setLocalScale({2, 1, 2});
       }},
      {"a mesh changed twice is drawn as its last state",
       [](World& w) {
         // Going from 40 points to 7 would show leftovers of the larger shape if the first rebuild
         // leaked into the frame.
         rebuild(*w.mesh(1), 40, 1);
         rebuild(*w.mesh(1), 7, 1);
       }},
      {"a mesh emptied and refilled",
       [](World& w) {
         w.mesh(3)->clear();
         rebuild(*w.mesh(3), 12, 3);
       }},
      {"another mesh handed over, then changed",
       [](World& w) {
         auto* f = w.chunks[0]->getComponent<MeshFilter>();
         f->setSharedMesh(test::cellMesh(9, 9));
         // The change goes to the new mesh, so the holder must already follow it before a frame
         // has been drawn.
         rebuild(*f->sharedMesh(), 20, 9);
       }},
      {"an object switched off and on",
       [](World& w) {
         w.chunks[4]->setActive(false);
         // The net state is unchanged, so the switch-off must not leave the chunk missing.
         w.chunks[4]->setActive(true);
       }},
      {"a parent switched off and on while its child moved",
       [](World& w) {
         w.field->setActive(false);
         // Moved while its parent is off, so the new pose has to be picked up when the parent
         // returns.
         w.chunks[5]->transform()->setPosition({0, 4, 0});
         w.field->setActive(true);
       }},
      {"a renderer disabled and enabled, its mesh changed meanwhile",
       [](World& w) {
         auto* r = w.chunks[2]->getComponent<MeshRenderer>();
         r->setEnabled(false);
         rebuild(*w.mesh(2), 9, 2);
         r->setEnabled(true);
       }},
      {"an object switched off", [](World& w) { w.chunks[1]->setActive(false); }},
      {"a layer changed", [](World& w) { w.chunks[0]->setLayer(5); }},
      {"a chunk re-parented under a moved one",
       [](World& w) {
         w.chunks[3]->transform()->setPosition({0, 0, 7});
         // No setter moves chunk 4 itself; its pose changes through its new parent. expected()
         // reads the resulting matrices, so the local pose needs no separate calculation.
         w.chunks[4]->transform()->setParent(w.chunks[3]->transform(), false);
       }},
      {"a chunk destroyed after it moved and changed",
       [](World& w) {
         w.chunks[2]->transform()->translate({1, 0, 0});
         rebuild(*w.mesh(2), 30, 2);
         // The chunk still has a move and a rebuild pending here; those entries must go with it.
         w.scene.destroy(w.chunks[2]);
         w.scene.flushDestroyed();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh world for each case, so that no change carries over to the next.
    World w;
    w.renderer->render();
    // Stops the test if the first frame is already wrong; a later mismatch then comes from the
    // change.
    ASSERT_EQ(test::drawnTriangles(*w.nb), w.expected());
    c.change(w);
    w.renderer->render();
    EXPECT_EQ(test::drawnTriangles(*w.nb), w.expected());
    EXPECT_TRUE(w.renderer->journal().empty());
    EXPECT_EQ(w.nb->refusedCalls(), 0);
  }
}

TEST_F(RendererChanges, AStillFrameLooksAtNothing) {
  World w;
  w.renderer->render();
  // The first frame takes in the 12 renderers: six chunks and six bevels.
  EXPECT_EQ(w.renderer->stats().changed, 12);
  w.renderer->render();
  EXPECT_EQ(w.renderer->stats().changed, 0);
  EXPECT_EQ(w.renderer->stats().meshesRebuilt, 0);
  // Reading poses and meshes changes nothing.
  (void)w.field->transform()->position();
  (void)w.mesh(0)->bounds();
  // The same position again, but set on the field, so its 12 descendants with renderers count as
  // moved.
  w.field->transform()->setPosition(w.field->transform()->position());
  w.renderer->render();
  EXPECT_EQ(w.renderer->stats().changed, 12) << "a set pose counts as a move, the same as the platform's";
}

TEST_F(RendererChanges, ADestroyedObjectLeavesNothingBehind) {
  World w;
  w.renderer->render();
  // Holding the pointer keeps the mesh alive after its chunk is gone, so its watchers can still be
  // inspected.
  MeshPtr kept = w.mesh(1);  // outlives its holder
  Transform* moved = w.chunks[1]->transform();
  moved->translate({0, 0, 1});
  rebuild(*kept, 10, 1);
  EXPECT_FALSE(w.renderer->journal().empty());
  w.scene.destroy(w.chunks[1]);
  w.scene.flushDestroyed();
  EXPECT_TRUE(w.renderer->journal().empty());
  EXPECT_TRUE(kept->watchers().empty()) << "the mesh tells no one any more";
  rebuild(*kept, 20, 1);
  EXPECT_TRUE(w.renderer->journal().empty());
  // 12 less the chunk and its bevel child.
  EXPECT_EQ(w.renderer->rendererCount(), 10);
  // A new object takes the freed places; nothing of the old one reaches it.
  GameObject* fresh = w.scene.createObject("fresh");
  fresh->addComponent<MeshFilter>(test::cellMesh(20, 20));
  fresh->addComponent<MeshRenderer>(w.grass);
  w.renderer->render();
  EXPECT_EQ(test::drawnTriangles(*w.nb), w.expected());
  // Just the new object: neither the destroy nor the old mesh's rebuild adds to the count.
  EXPECT_EQ(w.renderer->stats().changed, 1);
}

TEST_F(RendererChanges, AHolderThatLetsGoOfAMeshStopsFollowingIt) {
  World w;
  w.renderer->render();
  MeshPtr old = w.mesh(0);
  EXPECT_EQ(old->watchers().size(), 1u);
  w.chunks[0]->getComponent<MeshFilter>()->setSharedMesh(test::cellMesh(0, 3));
  EXPECT_TRUE(old->watchers().empty()) << "at once, not at the next frame";
  w.renderer->render();
  // The old mesh has no holder in the scene now, so changing it must not reach the journal.
  rebuild(*old, 16, 0);
  EXPECT_TRUE(w.renderer->journal().empty());
  w.renderer->render();
  EXPECT_EQ(test::drawnTriangles(*w.nb), w.expected());
}

TEST_F(RendererChanges, ARendererLentToAnOverlayLeavesTheWorldAndComesBack) {
  World w;
  w.renderer->render();
  const auto all = test::drawnTriangles(*w.nb);
  auto* r = w.chunks[2]->getComponent<MeshRenderer>();
  w.renderer->setOverlayDrawn(r, true);
  w.renderer->render();
  // The chunk's own two triangles leave; its bevel has a separate renderer and stays.
  EXPECT_EQ(test::drawnTriangles(*w.nb).size(), all.size() - 2);
  rebuild(*w.mesh(2), 9, 2);  // changed while away
  w.renderer->setOverlayDrawn(r, false);
  w.renderer->render();
  EXPECT_EQ(test::drawnTriangles(*w.nb), w.expected());
}
