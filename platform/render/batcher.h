#pragma once
// Internal to the Renderer: batches of meshes that share a material and a layer, pre-transformed
// to world space and packed into a few large GPU buffers ("pages"), so thousands of renderers
// draw in one call per page. Each mesh owns a slot: a block of vertices and a block of indices
// whose sizes come from a ladder of size classes (4, 6, 8, 12, 16, 24, ...). A changed mesh is
// rewritten in place when it still fits its blocks, else moved to free blocks of a larger class;
// either way only the written ranges are uploaded. Unused index space holds zeros, which draw
// nothing (degenerate triangles), so the page is always drawn as one range.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/backend.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace platform {

struct RenderStats;

struct SlotRef {
  std::int32_t page = -1;
  std::uint32_t slot = 0;
  explicit operator bool() const { return page >= 0; }
};

class BatchPage {
 public:
  BatchPage(std::uint32_t maxVertices, std::uint32_t maxIndices)
      : maxVertices_(maxVertices), maxIndices_(maxIndices) {}

  struct Slot {
    std::uint32_t vOffset = 0, vCap = 0, vCount = 0;
    std::uint32_t iOffset = 0, iCap = 0, iCount = 0;
    bool live = false;
    bool fresh = false;  // not written yet: its whole index block still has to reach the GPU
  };

  // A slot with room for the counts, or false when the page is full.
  bool allocate(std::uint32_t vCount, std::uint32_t iCount, std::uint32_t& slotId);
  void release(std::uint32_t slotId);
  bool fits(std::uint32_t slotId, std::uint32_t vCount, std::uint32_t iCount) const;
  bool isLive(std::uint32_t slotId) const { return slotId < slots_.size() && slots_[slotId].live; }
  // Writes world-space vertices and page-relative indices into the slot; the counts must fit.
  void write(std::uint32_t slotId, const Vertex* vertices, std::uint32_t vCount,
             const std::uint32_t* localIndices, std::uint32_t iCount);
  // The same straight from a mesh whose indices are all valid, placed by `world`, with no copy
  // in between: the slot's range is rewritten in place.
  void writeMesh(std::uint32_t slotId, const Mesh& mesh, const Matrix4x4& world);
  // Moves live slots together when most of the page is holes; ids stay valid.
  void compactIfSparse();

  // Pushes what changed since the last call; returns the bytes sent.
  std::size_t upload(RenderBackend& backend);
  void releaseGpu(RenderBackend& backend);

  GpuBuffer vertexBuffer() const { return vbo_; }
  GpuBuffer indexBuffer() const { return ibo_; }
  std::uint32_t drawIndexCount() const { return static_cast<std::uint32_t>(indices_.size()); }
  std::uint64_t liveTriangles() const { return liveIndices_ / 3; }
  std::uint32_t liveSlots() const { return liveSlots_; }
  const Slot& slot(std::uint32_t id) const { return slots_[id]; }

  // Vertex blocks: 4, 6, 8, 12, 16, 24, ... Index blocks: 6, 9, 12, 18, 24, 36, ..., always whole
  // triangles, so every block starts on a triangle boundary and the page draws as one range.
  static std::uint32_t vertexClassSize(int c) {
    std::uint32_t base = 4u << (c / 2);
    return (c % 2 == 0) ? base : base + base / 2;
  }
  static std::uint32_t indexClassSize(int c) { return 3 * (vertexClassSize(c) / 2); }
  static int vertexClassFor(std::uint32_t n) {
    int c = 0;
    while (vertexClassSize(c) < n) ++c;
    return c;
  }
  static int indexClassFor(std::uint32_t n) {
    int c = 0;
    while (indexClassSize(c) < n) ++c;
    return c;
  }

 private:
  struct Range {
    std::uint32_t begin, end;
  };
  static void markDirty(std::vector<Range>& ranges, std::uint32_t begin, std::uint32_t end);
  // After the slot's first vCount vertices and iCount indices were written: zeros over what is
  // left of the old indices, the ranges to send, the live counts.
  void finishWrite(Slot& s, std::uint32_t vCount, std::uint32_t iCount);
  static std::size_t pushRanges(RenderBackend& backend, GpuBuffer buffer, std::vector<Range>& ranges,
                                const unsigned char* base, std::size_t elementSize, std::uint32_t gap);

  std::uint32_t maxVertices_, maxIndices_;
  std::vector<Vertex> vertices_;        // CPU mirror; its size is the top of the vertex space
  std::vector<std::uint32_t> indices_;  // likewise for indices
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> freeSlotIds_;
  std::array<std::vector<std::uint32_t>, 64> freeVertexBlocks_, freeIndexBlocks_;
  std::uint32_t liveSlots_ = 0;
  std::uint64_t liveVertices_ = 0, liveIndices_ = 0;

  GpuBuffer vbo_, ibo_;
  std::size_t vboVertices_ = 0, iboIndices_ = 0;  // GPU capacities
  std::vector<Range> vDirty_, iDirty_;
  bool fullVertices_ = true, fullIndices_ = true;
};

class Batch {
 public:
  Batch(MaterialPtr material, int layer) : material_(std::move(material)), layer_(layer) {}

  const MaterialPtr& material() const { return material_; }
  int layer() const { return layer_; }

  // Writes the mesh, placed by `world`, into its slot (moving it when it has outgrown it).
  // Returns the slot, or an empty one when the mesh has nothing to draw; *invalid is set when
  // that is because a triangle names a vertex the mesh does not have.
  SlotRef write(SlotRef slot, const Mesh& mesh, const Matrix4x4& world, bool* invalid = nullptr);
  void release(SlotRef slot);
  std::uint32_t liveSlots() const { return liveSlots_; }

  std::size_t upload(RenderBackend& backend);
  void releaseGpu(RenderBackend& backend);
  const std::vector<std::unique_ptr<BatchPage>>& pages() const { return pages_; }

  // Pages larger than this in vertices or indices are only made for single meshes that need it.
  static constexpr std::uint32_t kPageVertices = 1u << 19;
  static constexpr std::uint32_t kPageIndices = 1u << 21;

 private:
  MaterialPtr material_;
  int layer_;
  std::vector<std::unique_ptr<BatchPage>> pages_;
  std::uint32_t liveSlots_ = 0;
};

// Fills `out` with the mesh's vertices placed by `world` (normals by its inverse transpose);
// missing channels get defaults (normal zero, coordinates zero, the second coordinates copy the
// first, colour white). `indices` gets the triangle list when every index is valid; otherwise it
// is left empty and false is returned.
bool buildVertices(const Mesh& mesh, const Matrix4x4& world, std::vector<Vertex>& out,
                   std::vector<std::uint32_t>& indices);
// The parts of buildVertices, for writing into memory the caller has: whether every index of the
// whole triangles names a vertex; the vertices (vertexCount of them) into out; the whole
// triangles' indices plus base into out, their corners swapped where `world` mirrors.
bool indicesValid(const Mesh& mesh);
void placeVertices(const Mesh& mesh, const Matrix4x4& world, Vertex* out);
void placeIndices(const Mesh& mesh, const Matrix4x4& world, std::uint32_t base, std::uint32_t* out);
// The matrix that carries normals: inverse transpose of the upper 3x3 (identity when singular).
Matrix4x4 normalMatrixOf(const Matrix4x4& world);

}  // namespace platform
