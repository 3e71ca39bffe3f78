#pragma once
// field/core: the grass field as plain data, with no scene.
//
//   #include "field/core/fieldCore.h"
//   using namespace field;
//   auto cells = layoutCells("yz\noxy", 1.0f, 1.0f);          // cells in text order, with squares
//   Shape chunk{cells[0].outline, {}};
//   ShapeCutter cutter;
//   auto cut = cutter.subtract(chunk, getHolePos({0.5f, 0.5f}, {0.5f, 0.5f}, 0.2f, 100.0f));
//   // cut.shapes[0] is the chunk with a round hole; further shapes are split-off pieces.
//   float size = 0;                                            // texture scale, fixed on first build
//   ChunkMeshBuilder builder;  SurfaceMeshData surface;  WallMeshData walls;
//   builder.buildSurface(cut.shapes[0], size, surface);
//   ChunkMeshBuilder::buildWalls(builder.loops(), /*chunkDepth*/ 0.5f, walls);
//
// Every cut that changes a shape is the clipper's; ShapeCutter settles exactly the cuts that miss
// the shape or take all of it, and skips the clipper's simplifying pass where the contact checks
// (contactChecks.h) find nothing for it to do.
//
// Outline units are 100 per world unit; the outline point (X, Y) is the world point
// (X / 100, 1, Y / 100). Outer outlines run counter-clockwise, holes clockwise.
#include "field/core/chunkMesh.h"
#include "field/core/contactChecks.h"
#include "field/core/cutPolygons.h"
#include "field/core/levelLayout.h"
#include "field/core/outline.h"
#include "field/core/shapeDifference.h"
#include "field/core/triangulator.h"
