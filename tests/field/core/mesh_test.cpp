#include <gtest/gtest.h>

#include "field/core/chunkMesh.h"
#include "field/core/cutPolygons.h"
#include "field/core/levelLayout.h"
#include "field/core/shapeDifference.h"
#include "platform/core/random.h"

using namespace field;
using platform::Vector2;
using platform::Vector3;

namespace {

const Path unitSquare = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};

void expectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// The face direction of a triangle under the clockwise-front rule of the left-handed frame.
Vector3 faceNormal(const std::vector<Vector3>& v, const std::vector<int>& t, size_t i) {
  return Vector3::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
}

}  // namespace

TEST(SurfaceMesh, UnitSquareOnItsFirstBuild) {
  float size = 0;
  SurfaceMeshData s = buildSurfaceMesh(Shape{unitSquare, {}}, size);
  ASSERT_EQ(s.vertices.size(), 4u);
  const Vector3 expected[4] = {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(s.vertices[i].equals(expected[i])) << i;
  EXPECT_EQ(s.triangles, (std::vector<int>{3, 2, 1, 1, 0, 3}));
  EXPECT_FLOAT_EQ(s.area, 1.0f);
  EXPECT_FLOAT_EQ(size, 1.0f);
  const Vector2 uv[4] = {{0.5f, 1.5f}, {1.5f, 1.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(s.uv[i].equals(uv[i])) << i;
  for (auto n : s.normals) EXPECT_TRUE(n.equals({0, 0, -1}));
  // The clockwise triangles face up.
  for (size_t i = 0; i < s.triangles.size(); i += 3) EXPECT_GT(faceNormal(s.vertices, s.triangles, i).y, 0);
}

TEST(SurfaceMesh, TextureScaleComesFromTheFirstBuildOnly) {
  struct Case {
    const char* name;
    float c, r, w, h;
    float size;
  };
  const std::vector<Case> cases = {
      {"cell (3, 0): the box reaches back to x = 0", 3, 0, 1, 1, 4},
      {"W = 2", 0, 0, 2, 1, 2},
      {"W = 0.5: the height dominates", 0, 0, 0.5f, 1, 1},
  };
  for (const auto& c : cases) {
    float size = 0;
    buildSurfaceMesh(Shape{cellOutline(c.c, c.r, c.w, c.h), {}}, size);
    EXPECT_FLOAT_EQ(size, c.size) << c.name;
  }

  // A template square at (0, 0) fixes size 1; the chunk's own cell (2, 0) keeps it, so its texture
  // coordinates run on past 1.
  float size = 0;
  ChunkMeshBuilder builder;
  SurfaceMeshData s;
  builder.buildSurface(Shape{cellOutline(0, 0, 1, 1), {}}, size, s);
  builder.buildSurface(Shape{cellOutline(2, 0, 1, 1), {}}, size, s);
  EXPECT_FLOAT_EQ(size, 1.0f);
  EXPECT_FLOAT_EQ(s.uv[0].x, 2.5f);
  EXPECT_FLOAT_EQ(s.uv[1].x, 3.5f);
  for (auto uv : s.uv) EXPECT_FLOAT_EQ(uv.y, 1.5f);
}

TEST(SurfaceMesh, ClockwiseAndCollinearOutlines) {
  float size = 0;
  SurfaceMeshData cw = buildSurfaceMesh(Shape{{{0, 100}, {100, 100}, {100, 0}, {0, 0}}, {}}, size);
  EXPECT_EQ(cw.triangles, (std::vector<int>{0, 1, 2, 2, 3, 0}));
  EXPECT_FLOAT_EQ(cw.area, -1.0f);

  size = 0;
  SurfaceMeshData line = buildSurfaceMesh(Shape{{{0, 0}, {100, 0}, {200, 0}}, {}}, size);
  EXPECT_EQ(line.vertices.size(), 3u);
  EXPECT_TRUE(line.triangles.empty());
  EXPECT_EQ(line.area, 0.0f);
}

TEST(WallMesh, UnitSquareWalls) {
  WallMeshData w = buildWallMesh(toWorldPoints(unitSquare), 0.5f);
  ASSERT_EQ(w.vertices.size(), 8u);
  EXPECT_TRUE(w.vertices[0].equals({0, 1, 0}));
  EXPECT_TRUE(w.vertices[4].equals({0, -0.5f, 0}));
  EXPECT_TRUE(w.vertices[6].equals({1, -0.5f, 1}));
  EXPECT_EQ(w.triangles,
            (std::vector<int>{0, 1, 4, 1, 5, 4, 1, 2, 5, 2, 6, 5, 2, 3, 6, 3, 7, 6, 3, 0, 7, 0, 4, 7}));
  expectNear(w.normals[0], {0.2641f, 0.9110f, 0.3169f});
  EXPECT_NEAR(w.uv[0].x, 0.2784f, 1e-4);
  EXPECT_FLOAT_EQ(w.uv[0].y, 1.0f);
  EXPECT_FLOAT_EQ(w.uv[4].y, -0.5f);
  for (auto n : w.normals) EXPECT_NEAR(n.magnitude(), 1.0f, 1e-5);
  // Seen from outside the chunk every wall triangle runs clockwise: its face points away from the
  // square's centre.
  for (size_t i = 0; i < w.triangles.size(); i += 3) {
    Vector3 f = faceNormal(w.vertices, w.triangles, i);
    Vector3 mid = (w.vertices[w.triangles[i]] + w.vertices[w.triangles[i + 1]]) * 0.5f;
    EXPECT_GT(Vector3::dot(f, mid - Vector3{0.5f, mid.y, 0.5f}), 0) << "triangle " << i / 3;
  }
}

TEST(WallMesh, AVertexAtTheLightPointGetsZeroNormal) {
  WallMeshData w = buildWallMesh({{20, 24}, {21, 24}, {21, 25}}, 1.0f);
  // The top vertex (20, 1, 24) is 69 below the light point, not at it; the normal is straight up.
  expectNear(w.normals[0], {0, 1, 0});
  WallMeshData at = buildWallMesh({{20, 24}, {21, 24}, {21, 25}}, -70.0f);
  // The bottom vertex then sits exactly at (20, 70, 24): a zero normal and a coordinate of its height.
  EXPECT_TRUE(at.normals[3].equals({0, 0, 0}));
  EXPECT_TRUE(at.uv[3].equals({0, 70}));
}

TEST(ChunkShapeWithHole, SurfaceAndWallsLeaveTheHoleOpen) {
  // A square with a square hole 0.4 x 0.4 in the middle, the hole clockwise as the clipper gives it.
  Shape shape{unitSquare, {{{30, 30}, {30, 70}, {70, 70}, {70, 30}}}};
  float size = 0;
  ChunkMeshBuilder builder;
  SurfaceMeshData s;
  builder.buildSurface(shape, size, s);
  ASSERT_EQ(s.vertices.size(), 8u);
  EXPECT_NEAR(s.area, 1.0f - 0.16f, 1e-6);
  EXPECT_FLOAT_EQ(size, 1.0f);
  EXPECT_EQ(s.triangles.size(), 8u * 3);  // n + 2h - 2 triangles for n points and h holes
  for (size_t i = 0; i < s.triangles.size(); i += 3) EXPECT_GT(faceNormal(s.vertices, s.triangles, i).y, 0);

  WallMeshData w;
  ChunkMeshBuilder::buildWalls(builder.loops(), 0.5f, w);
  ASSERT_EQ(w.vertices.size(), 16u);
  ASSERT_EQ(w.triangles.size(), 6u * 8);
  // The hole's walls close on the hole's own points and face into the hole.
  EXPECT_EQ(std::vector<int>(w.triangles.begin() + 24, w.triangles.begin() + 30),
            (std::vector<int>{4, 5, 12, 5, 13, 12}));
  EXPECT_EQ(std::vector<int>(w.triangles.begin() + 42, w.triangles.end()),
            (std::vector<int>{7, 4, 15, 4, 12, 15}));
  for (size_t i = 24; i < w.triangles.size(); i += 3) {
    Vector3 f = faceNormal(w.vertices, w.triangles, i);
    Vector3 mid = (w.vertices[w.triangles[i]] + w.vertices[w.triangles[i + 1]]) * 0.5f;
    EXPECT_LT(Vector3::dot(f, mid - Vector3{0.5f, mid.y, 0.5f}), 0) << "hole wall " << i / 3;
  }
}

TEST(ChunkMeshes, ApplyingDataFillsTheMeshes) {
  float size = 0;
  platform::Mesh surface("Mesh"), walls;
  applySurface(buildSurfaceMesh(Shape{cellOutline(1, 2, 1, 1), {}}, size), surface);
  applyWalls(buildWallMesh(toWorldPoints(cellOutline(1, 2, 1, 1)), 0.25f), walls);
  EXPECT_EQ(surface.vertexCount(), 4);
  EXPECT_EQ(surface.triangles().size(), 6u);
  EXPECT_EQ(surface.uv().size(), 4u);
  expectNear(surface.bounds().min(), {1, 1, 2});
  expectNear(surface.bounds().max(), {2, 1, 3});
  EXPECT_EQ(walls.vertexCount(), 8);
  expectNear(walls.bounds().min(), {1, -0.25f, 2});
}

TEST(ChunkShapeWithHole, PiecesOfAGrazingSessionFillExactlyTheirGrass) {
  // Real clipper output: a seeded session of bites, walks and small stray cuts over a 2 x 2 block.
  // Every piece must fill with triangles facing up whose area is the piece's area.
  platform::Rng rng(99);
  std::vector<Shape> field;
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 2; ++c) field.push_back({cellOutline(c, r, 1, 1), {}});
  }
  ShapeCutter cutter;
  ChunkMeshBuilder builder;
  SurfaceMeshData s;
  Vector2 pos{0.5f, 0.5f};
  int holedBuilds = 0;
  for (int step = 0; step < 250; ++step) {
    pos = pos + Vector2{rng.range(-0.12f, 0.12f), rng.range(-0.12f, 0.12f)};
    pos = {std::fmin(std::fmax(pos.x, 0.0f), 2.0f), std::fmin(std::fmax(pos.y, 0.0f), 2.0f)};
    Path cut = step % 2 ? getHolePos(pos, pos, 0.1f, 100)
                        : getHolePos({rng.range(0.0f, 2.0f), rng.range(0.0f, 2.0f)},
                                     {rng.range(0.0f, 2.0f), rng.range(0.0f, 2.0f)}, 0.03f, 100);
    std::vector<Shape> next;
    for (const Shape& piece : field) {
      ShapeCutter::Result res = cutter.subtract(piece, cut);
      if (!res.changed) {
        next.push_back(piece);
        continue;
      }
      for (const Shape& out : res.shapes) {
        float size = 1;
        builder.buildSurface(out, size, s);
        double filled = 0;
        for (size_t i = 0; i < s.triangles.size(); i += 3) {
          Vector3 f = faceNormal(s.vertices, s.triangles, i);
          // Never facing down; single-precision tests may let an ear of three collinear points through,
          // which draws nothing.
          ASSERT_GE(f.y, 0) << "step " << step;
          filled += f.y / 2;
        }
        ASSERT_NEAR(filled, s.area, 1e-4) << "step " << step << " with " << out.holes.size() << " holes";
        ASSERT_NEAR(s.area, shapeArea(out) / 10000, 1e-4) << "step " << step;
        holedBuilds += !out.holes.empty();
        next.push_back(out);
      }
    }
    field = std::move(next);
  }
  EXPECT_GT(holedBuilds, 20);
}

// Walls rebuilt in place from the loops of the last build must be exactly the walls built afresh,
// whichever loops a cut kept, moved or changed; the kept ones are carried over, not worked out
// again.
TEST(WallMesh, RebuiltInPlaceTheyAreTheWallsBuiltAfresh) {
  const Path square = cellOutline(0, 0, 1, 1);
  const Path holeA{{20, 20}, {20, 40}, {40, 40}, {40, 20}};
  const Path holeB{{60, 60}, {60, 80}, {80, 80}, {80, 60}};
  const Path holeC{{60, 20}, {60, 30}, {75, 30}, {75, 20}};
  const Path bitten{{0, 0}, {100, 0}, {100, 100}, {50, 100}, {50, 90}, {0, 90}};
  struct Step {
    const char* name;
    Shape shape;
  };
  const std::vector<Step> steps = {
      {"a whole square", {square, {}}},
      {"a first hole", {square, {holeA}}},
      {"a second hole: the first keeps its walls", {square, {holeA, holeB}}},
      {"the outline bitten: both holes keep theirs, moved", {bitten, {holeA, holeB}}},
      {"the holes in the other order", {bitten, {holeB, holeA}}},
      {"one hole gone, another new", {bitten, {holeC, holeA}}},
      {"nothing but the outline again", {square, {}}},
  };
  ChunkMeshBuilder inPlace;
  std::vector<std::vector<Vector2>> previous;
  platform::Mesh walls;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    inPlace.triangulate(step.shape);
    const Vector3* storage = walls.vertices().data();
    const std::size_t room = walls.vertices().capacity();
    inPlace.rebuildWalls(previous, 0.5f, walls);
    previous = inPlace.loops();
    if (walls.vertices().size() <= room && room > 0) {
      EXPECT_EQ(walls.vertices().data(), storage) << "the mesh keeps its storage";
    }

    ChunkMeshBuilder fresh;
    fresh.triangulate(step.shape);
    WallMeshData expected;
    ChunkMeshBuilder::buildWalls(fresh.loops(), 0.5f, expected);
    EXPECT_EQ(walls.vertices(), expected.vertices);
    EXPECT_EQ(walls.triangles(), expected.triangles);
    EXPECT_EQ(walls.normals(), expected.normals);
    EXPECT_EQ(walls.uv(), expected.uv);
    EXPECT_TRUE(walls.uv2().empty());
  }
}

TEST(WallMesh, AKeptLoopsWallsAreCarriedOverNotWorkedOutAgain) {
  const Path square = cellOutline(0, 0, 1, 1);
  const Path hole{{20, 20}, {20, 40}, {40, 40}, {40, 20}};
  const Path bitten{{0, 0}, {100, 0}, {100, 100}, {50, 100}, {50, 90}, {0, 90}};
  ChunkMeshBuilder builder;
  platform::Mesh walls;
  builder.triangulate(Shape{square, {hole}});
  builder.rebuildWalls({}, 0.5f, walls);
  std::vector<std::vector<Vector2>> previous = builder.loops();
  // Mark the hole's walls (tops at 4..7, bottoms at 12..15), then bite the outline.
  std::vector<Vector3> normals = walls.normals();
  for (int i : {4, 5, 6, 7, 12, 13, 14, 15}) normals[i] = {0, 0, 7};
  walls.setNormals(normals);
  builder.triangulate(Shape{bitten, {hole}});
  builder.rebuildWalls(previous, 0.5f, walls);
  // Six outline points now: the hole's tops at 6..9, its bottoms at 16..19.
  ASSERT_EQ(walls.vertexCount(), 20);
  for (int i : {6, 7, 8, 9, 16, 17, 18, 19}) EXPECT_TRUE(walls.normals()[i].equals({0, 0, 7})) << i;
  for (int i : {0, 5, 10, 15}) EXPECT_FALSE(walls.normals()[i].equals({0, 0, 7})) << i;
}
