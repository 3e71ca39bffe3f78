// The field laid out in a scene: one chunk per grass cell, under the cutter, with its meshes.
#include <gtest/gtest.h>

#include <tuple>

#include "fieldScene.h"
#include "platform/core/log.h"

using namespace fieldtest;

namespace {

// One expected chunk; templateIndex is the position in FieldOptions::prefabs, which chunkTemplate
// also stores as the copy's ID.
struct CellWant {
  int column, row, templateIndex;
};

}  // namespace

TEST(FieldLayout, OneChunkPerGrassCellInTextOrderUnderTheCutter) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<CellWant> cells;
  };
  // Cells are listed row by row. In "ooo\n\nyx" the o row and the empty row yield no chunk but
  // still advance the row, so y lands at (0, 2) with template 1 and x at (1, 2) with template 0.
  const std::vector<Case> cases = {
      {"empty text", "", {}},
      {"rows of o and empty rows still count", "ooo\n\nyx", {{0, 2, 1}, {1, 2, 0}}},
      {"o y z space x", "oyz x", {{1, 0, 1}, {2, 0, 2}, {3, 0, 0}, {4, 0, 0}}},
      {"capitals are template 0", "OY", {{0, 0, 0}, {1, 0, 0}}},
      {"CR LF is one break, a final break adds no row",
       "ab\r\ncd\n",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}},
  };
  for (const Case& c : cases) {
    // The constructor's scene build already lays out the field, so the checks need no frame to
    // run.
    FieldScene f(FieldOptions{.level = c.text});
    EXPECT_TRUE(f.field->levelGenerated) << c.name;
    auto chunks = f.chunks();
    // Must stop here on a mismatch, since the loop below indexes the expected cells by chunk
    // number.
    ASSERT_EQ(chunks.size(), c.cells.size()) << c.name;
    for (size_t i = 0; i < chunks.size(); ++i) {
      const CellWant& want = c.cells[i];
      soilChunk* chunk = chunks[i];
      EXPECT_EQ(chunk->gameObject()->name, "SoilChunk") << c.name;
      EXPECT_EQ(chunk->ID, want.templateIndex) << c.name << " chunk " << i;
      EXPECT_EQ(chunk->transform()->getChild(0)->gameObject()->name, numbered("Bevel", want.templateIndex))
          << c.name << ": copied from the template of its character";
      EXPECT_EQ(chunk->px, want.column) << c.name;
      EXPECT_EQ(chunk->py, want.row) << c.name;
      EXPECT_EQ(chunk->path, field::cellOutline(want.column, want.row, 1, 1)) << c.name;
      EXPECT_FALSE(chunk->claimed) << c.name;
    }
  }
}

TEST(FieldLayout, ChunkMeshesHoldersAndCollider) {
  // Cell (2, 0) of a template whose own square is cell (0, 0): the texture scale comes from the
  // template's square, so the coordinates run on from cell to cell.
  FieldScene f(FieldOptions{.level = "oox", .chunkDepth = 0.5f});
  auto chunks = f.chunks();
  ASSERT_EQ(chunks.size(), 1u);
  soilChunk* chunk = chunks[0];
  EXPECT_EQ(chunk->textureScale(), 1.0f);
  EXPECT_EQ(chunk->area, 1.0f);
  EXPECT_TRUE(chunk->holes.empty());

  const Mesh& surface = *chunk->mesh;
  EXPECT_EQ(surface.name, "Mesh");
  // Column 2 at width 1 spans x from 2 to 3, and the grass surface lies at y = 1.
  EXPECT_EQ(surface.vertices(), (std::vector<Vector3>{{2, 1, 0}, {3, 1, 0}, {3, 1, 1}, {2, 1, 1}}));
  EXPECT_EQ(surface.triangles(), (std::vector<int>{3, 2, 1, 1, 0, 3}));
  ASSERT_EQ(surface.uv().size(), 4u);
  // At texture scale 1 the u coordinate is x + 0.5, so a neighbour starting at x = 3 would begin
  // at the 3.5 where this cell ends.
  EXPECT_FLOAT_EQ(surface.uv()[0].x, 2.5f);
  EXPECT_FLOAT_EQ(surface.uv()[1].x, 3.5f);
  EXPECT_FLOAT_EQ(surface.uv()[0].y, 1.5f);

  EXPECT_EQ(chunk->getComponent<MeshFilter>()->sharedMesh(), chunk->mesh);
  EXPECT_EQ(chunk->getComponent<MeshCollider>()->sharedMesh(), chunk->mesh);
  EXPECT_EQ(chunk->bevelObject->getComponent<MeshFilter>()->sharedMesh(), chunk->bevelMesh);
  const Mesh& walls = *chunk->bevelMesh;
  // Four outline corners in a top and a bottom ring make 8 vertices; four sides of two triangles
  // each make 24 indices.
  EXPECT_EQ(walls.vertices().size(), 8u);
  EXPECT_EQ(walls.triangles().size(), 24u);
  EXPECT_EQ(walls.vertices()[4], (Vector3{2, -0.5f, 0})) << "bottom edge at -chunkDepth";

  // The surface faces up: a ray from above meets it, one from below does not.
  RaycastHit hit;
  EXPECT_TRUE(Physics::raycast({2.5f, 5, 0.5f}, Vector3::down(), hit, 10, 1 << kChunkLayer));
  EXPECT_EQ(hit.collider->gameObject(), chunk->gameObject());
  EXPECT_NEAR(hit.point.y, 1, 1e-5);
  // The ray reaches y = 5 and so crosses the surface at y = 1; only the facing of the triangles
  // can make it miss.
  EXPECT_FALSE(Physics::raycast({2.5f, -5, 0.5f}, Vector3::up(), 10, 1 << kChunkLayer));
  EXPECT_FALSE(Physics::raycast({0.5f, 5, 0.5f}, Vector3::down(), 10, 1 << kChunkLayer))
      << "no chunk in an o cell";
}

TEST(FieldLayout, BrokenSceneDataLaysOutWhatItCan) {
  {
    // The capture has to exist before the field, because the layout logs during construction.
    LogCapture log;
    // Only template 0 is supplied, so the z in the middle, which asks for template 2, gets no
    // chunk while both x cells do.
    FieldScene f(FieldOptions{.level = "xzx", .prefabs = {chunkTemplate(0)}});
    EXPECT_EQ(f.chunks().size(), 2u) << "cells of a missing template stay empty";
    EXPECT_TRUE(f.field->levelGenerated);
    EXPECT_EQ(log.count("no chunk template 2"), 1);
  }
  {
    LogCapture log;
    FieldScene f(FieldOptions{.noLevelText = true});
    EXPECT_TRUE(f.chunks().empty());
    // The flag is set even with nothing laid out; the flower trail stands still until it is.
    EXPECT_TRUE(f.field->levelGenerated);
    EXPECT_TRUE(log.contains("no level text"));
  }
}

TEST(FieldLayout, AChunkWithoutACutterWarnsOncePerScene) {
  // Each scene is told once, however many chunks it copies; a later scene is told again.
  for (int scene = 0; scene < 2; ++scene) {
    // A fresh capture for each scene keeps the first scene's warning out of the second count.
    LogCapture log;
    Scene s;
    for (int i = 0; i < 3; ++i) s.instantiate(chunkTemplate(0));
    EXPECT_EQ(log.count("no cutter on an object tagged"), 1) << "scene " << scene;
    EXPECT_EQ(s.findObjectsOfType<soilChunk>().size(), 3u);
  }
}
