/*
 * Packs many meshes, already transformed to world space, into shared vertex and index pages and
 * keeps GPU copies of them up to date. Batch::write puts a mesh into a slot of some page and
 * returns the reference to keep; the page changes its CPU arrays and notes dirty ranges, and
 * nothing reaches the GPU until upload. The CPU arrays are the master copy, so GPU buffers can be
 * dropped and rebuilt from them. Stored indices are absolute within the page, and index entries
 * outside a slot's used part are kept at zero so that they draw nothing.
 */
#include "platform/render/batcher.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// A free block of class `cls`, else of a larger class up to four times the size: meshes that
// grow as they are cut leave blocks behind in classes nobody asks for again, and taking those
// keeps the page from growing at its top while most of it lies free. Sets `cls` to the class of
// the block taken.
template <class T>
bool takeBlock(std::array<std::vector<std::uint32_t>, 64>& freeLists, std::vector<T>& data, std::uint32_t max,
               int& cls, std::uint32_t size, std::uint32_t& offset) {
  if (cls < 0 || cls >= 64) return false;
  for (int c = cls; c < std::min(cls + 5, 64); ++c) {
    auto& fl = freeLists[c];
    if (fl.empty()) continue;
    offset = fl.back();
    fl.pop_back();
    cls = c;
    return true;
  }
  // A refusal leaves data and cls as they were. Growing value-initializes the new elements, so a
  // new index block starts as zeros.
  if (data.size() + size > max) return false;
  offset = static_cast<std::uint32_t>(data.size());
  data.resize(data.size() + size);
  return true;
}

// Doubles from 4096 until a quarter of headroom fits, then caps at max but not below needed: 7000
// asks for 8750 and gets 16384, or 10000 if that is max.
std::size_t gpuCapacity(std::size_t needed, std::size_t max) {
  // Headroom, so the first edits after a scene is built do not regrow (and resend) the buffer.
  std::size_t c = 4096;
  while (c < needed + needed / 4) c *= 2;
  return std::max(needed, std::min(c, max));
}

}  // namespace

bool BatchPage::allocate(std::uint32_t vCount, std::uint32_t iCount, std::uint32_t& slotId) {
  int vc = vertexClassFor(std::max<std::uint32_t>(vCount, 1)),
      ic = indexClassFor(std::max<std::uint32_t>(iCount, 1));
  std::uint32_t vo = 0, io = 0;
  if (!takeBlock(freeVertexBlocks_, vertices_, maxVertices_, vc, vertexClassSize(vc), vo)) return false;
  if (!takeBlock(freeIndexBlocks_, indices_, maxIndices_, ic, indexClassSize(ic), io)) {
    // Hand the vertex block back, or the page would lose it. vc is by now the class of the block
    // taken, so it goes to the right list.
    freeVertexBlocks_[vc].push_back(vo);
    return false;
  }
  if (!freeSlotIds_.empty()) {
    slotId = freeSlotIds_.back();
    freeSlotIds_.pop_back();
  } else {
    slotId = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  // Capacities come from vc and ic as takeBlock left them, since the block may be of a larger
  // class than asked for. release finds the free list again from the capacity, so
  // vertexClassFor(vertexClassSize(c)) must give back c, and likewise for indices.
  slots_[slotId] = Slot{vo, vertexClassSize(vc), 0, io, indexClassSize(ic), 0, true, true};
  ++liveSlots_;
  return true;
}

void BatchPage::release(std::uint32_t id) {
  if (id >= slots_.size() || !slots_[id].live) return;
  Slot& s = slots_[id];
  // Zeroed indices name vertex 0 three times: a triangle with no area, which draws nothing.
  std::fill(indices_.begin() + s.iOffset, indices_.begin() + s.iOffset + s.iCount, 0u);
  if (s.iCount) markDirty(iDirty_, s.iOffset, s.iOffset + s.iCount);
  freeVertexBlocks_[vertexClassFor(s.vCap)].push_back(s.vOffset);
  freeIndexBlocks_[indexClassFor(s.iCap)].push_back(s.iOffset);
  liveVertices_ -= s.vCount;
  liveIndices_ -= s.iCount;
  s = Slot{};
  // Ids are reused, so a caller must drop its reference once the slot is released.
  freeSlotIds_.push_back(id);
  --liveSlots_;
  if (liveSlots_ == 0) {
    // Nothing left: start the page over rather than keep drawing a range of holes.
    vertices_.clear();
    indices_.clear();
    slots_.clear();
    freeSlotIds_.clear();
    for (auto& f : freeVertexBlocks_) f.clear();
    for (auto& f : freeIndexBlocks_) f.clear();
    // Old ranges would point past the end of the emptied arrays.
    vDirty_.clear();
    iDirty_.clear();
  }
}

bool BatchPage::fits(std::uint32_t id, std::uint32_t vCount, std::uint32_t iCount) const {
  return id < slots_.size() && slots_[id].live && vCount <= slots_[id].vCap && iCount <= slots_[id].iCap;
}

void BatchPage::write(std::uint32_t id, const Vertex* vertices, std::uint32_t vCount,
                      const std::uint32_t* local, std::uint32_t iCount) {
  // The caller must have checked fits: nothing here tests the id or the counts, and too large a
  // mesh would run into the next block. local counts from the mesh's own first vertex; adding
  // vOffset makes it absolute.
  Slot& s = slots_[id];
  std::copy(vertices, vertices + vCount, vertices_.begin() + s.vOffset);
  for (std::uint32_t k = 0; k < iCount; ++k) indices_[s.iOffset + k] = s.vOffset + local[k];
  finishWrite(s, vCount, iCount);
}

void BatchPage::writeMesh(std::uint32_t id, const Mesh& mesh, const Matrix4x4& world) {
  Slot& s = slots_[id];
  const auto vCount = static_cast<std::uint32_t>(mesh.vertexCount());
  const auto iCount = static_cast<std::uint32_t>(mesh.triangles().size() - mesh.triangles().size() % 3);
  // Both calls write straight into the block without checks, so the mesh must have passed
  // indicesValid and fits.
  placeVertices(mesh, world, vertices_.data() + s.vOffset);
  placeIndices(mesh, world, s.vOffset, indices_.data() + s.iOffset);
  finishWrite(s, vCount, iCount);
}

void BatchPage::finishWrite(Slot& s, std::uint32_t vCount, std::uint32_t iCount) {
  std::uint32_t oldI = s.iCount;
  // Wipes what a longer previous mesh left behind. Going from 36 to 30 indices zeroes the last 6,
  // and the range marked below covers all 36 so that the GPU drops them too.
  if (oldI > iCount)
    std::fill(indices_.begin() + s.iOffset + iCount, indices_.begin() + s.iOffset + oldI, 0u);
  if (vCount) markDirty(vDirty_, s.vOffset, s.vOffset + vCount);
  // A new block's unused tail must reach the GPU as zeros too: a fresh GPU buffer holds
  // anything, and a reused range holds what was drawn there before.
  std::uint32_t end = s.fresh ? s.iCap : std::max(iCount, oldI);
  if (end) markDirty(iDirty_, s.iOffset, s.iOffset + end);
  s.fresh = false;
  // Adding the new count before subtracting the old keeps the running total from dipping below
  // zero.
  liveVertices_ += vCount;
  liveVertices_ -= s.vCount;
  liveIndices_ += iCount;
  liveIndices_ -= oldI;
  s.vCount = vCount;
  s.iCount = iCount;
}

// Unused room inside live blocks counts as holes too. With 9000 index entries, 5000 live ones
// trigger packing (15000 < 18000) and 6000 do not. Arrays of 4096 entries or fewer do not trigger
// it.
void BatchPage::compactIfSparse() {
  // Packed once a third of the page is holes: cutting keeps moving meshes to larger blocks, and
  // letting the holes reach two thirds let a long session's pages (and their GPU copies) grow to
  // three times what they draw. A packing costs one full upload of the page.
  bool sparseI = indices_.size() > 4096 && liveIndices_ * 3 < indices_.size() * 2;
  bool sparseV = vertices_.size() > 4096 && liveVertices_ * 3 < vertices_.size() * 2;
  if (!sparseI && !sparseV) return;
  std::vector<Vertex> nv;
  std::vector<std::uint32_t> ni;
  nv.reserve(static_cast<std::size_t>(liveVertices_) * 2);
  ni.reserve(static_cast<std::size_t>(liveIndices_) * 2);
  for (auto& f : freeVertexBlocks_) f.clear();
  for (auto& f : freeIndexBlocks_) f.clear();
  // Slots keep their ids and only their offsets and capacities change, so references held by
  // callers survive the packing.
  for (Slot& s : slots_) {
    if (!s.live) continue;
    // Shrink each block to the class its contents need now.
    std::uint32_t vCap = vertexClassSize(vertexClassFor(std::max<std::uint32_t>(s.vCount, 1)));
    std::uint32_t iCap = indexClassSize(indexClassFor(std::max<std::uint32_t>(s.iCount, 1)));
    auto vo = static_cast<std::uint32_t>(nv.size());
    auto io = static_cast<std::uint32_t>(ni.size());
    nv.resize(nv.size() + vCap);
    ni.resize(ni.size() + iCap, 0u);
    std::copy(vertices_.begin() + s.vOffset, vertices_.begin() + s.vOffset + s.vCount, nv.begin() + vo);
    // Moves each index from the old base to the new one: 98 in a block that moves from 96 to 32
    // becomes 34.
    for (std::uint32_t k = 0; k < s.iCount; ++k) ni[io + k] = indices_[s.iOffset + k] - s.vOffset + vo;
    s.vOffset = vo;
    s.vCap = vCap;
    s.iOffset = io;
    s.iCap = iCap;
  }
  vertices_.swap(nv);
  indices_.swap(ni);
  vDirty_.clear();
  iDirty_.clear();
  // Every block may have moved, so the old dirty ranges mean nothing and both arrays must be sent
  // whole.
  fullVertices_ = fullIndices_ = true;
}

void BatchPage::markDirty(std::vector<Range>& ranges, std::uint32_t begin, std::uint32_t end) {
  // Joins only a range that starts exactly where the last one ended, as when neighbouring slots
  // are written in order. Overlaps and other orders are left to pushRanges, which sorts first.
  if (!ranges.empty() && ranges.back().end == begin) {
    ranges.back().end = end;
    return;
  }
  ranges.push_back({begin, end});
}

std::size_t BatchPage::pushRanges(RenderBackend& backend, GpuBuffer buffer, std::vector<Range>& ranges,
                                  const unsigned char* base, std::size_t elementSize, std::uint32_t gap) {
  if (ranges.empty()) return 0;
  std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
  std::size_t bytes = 0;
  Range cur = ranges[0];
  auto flush = [&](const Range& r) {
    std::size_t n = static_cast<std::size_t>(r.end - r.begin) * elementSize;
    backend.updateBuffer(buffer, static_cast<std::size_t>(r.begin) * elementSize,
                         base + r.begin * elementSize, n);
    bytes += n;
  };
  for (std::size_t i = 1; i < ranges.size(); ++i) {
    // Close neighbours go up together: one call costs more than a few bytes in between.
    if (ranges[i].begin <= cur.end + gap) {
      cur.end = std::max(cur.end, ranges[i].end);
    } else {
      flush(cur);
      cur = ranges[i];
    }
  }
  flush(cur);
  ranges.clear();
  return bytes;
}

std::size_t BatchPage::upload(RenderBackend& backend) {
  std::size_t bytes = 0;
  if (vertices_.empty() && indices_.empty()) return 0;
  if (!vbo_ || vertices_.size() > vboVertices_) {
    if (vbo_) backend.destroyBuffer(vbo_);
    vboVertices_ = gpuCapacity(vertices_.size(), maxVertices_);
    vbo_ = backend.createBuffer(BufferKind::Vertex, vboVertices_ * sizeof(Vertex));
    // The new buffer has none of the old contents, so dirty ranges alone would not fill it.
    fullVertices_ = true;
  }
  if (!ibo_ || indices_.size() > iboIndices_) {
    if (ibo_) backend.destroyBuffer(ibo_);
    iboIndices_ = gpuCapacity(indices_.size(), maxIndices_);
    ibo_ = backend.createBuffer(BufferKind::Index, iboIndices_ * sizeof(std::uint32_t));
    fullIndices_ = true;
  }
  if (fullVertices_) {
    std::size_t n = vertices_.size() * sizeof(Vertex);
    backend.updateBuffer(vbo_, 0, vertices_.data(), n);
    bytes += n;
    vDirty_.clear();
    fullVertices_ = false;
  } else {
    bytes += pushRanges(backend, vbo_, vDirty_, reinterpret_cast<const unsigned char*>(vertices_.data()),
                        sizeof(Vertex), 16);
  }
  if (fullIndices_) {
    std::size_t n = indices_.size() * sizeof(std::uint32_t);
    backend.updateBuffer(ibo_, 0, indices_.data(), n);
    bytes += n;
    iDirty_.clear();
    fullIndices_ = false;
  } else {
    bytes += pushRanges(backend, ibo_, iDirty_, reinterpret_cast<const unsigned char*>(indices_.data()),
                        sizeof(std::uint32_t), 64);
  }
  return bytes;
}

void BatchPage::releaseGpu(RenderBackend& backend) {
  if (vbo_) backend.destroyBuffer(vbo_);
  if (ibo_) backend.destroyBuffer(ibo_);
  vbo_ = {};
  ibo_ = {};
  vboVertices_ = iboIndices_ = 0;
  // The CPU arrays and slots stay, so the next upload creates new buffers and sends everything
  // again.
  fullVertices_ = fullIndices_ = true;
}

// The caller must replace its reference with the one returned, as the mesh may move to another
// slot or page. A mesh with a bad index, no vertices or no whole triangle gives up its slot and
// returns an empty reference; *invalid is true only for the bad index.
SlotRef Batch::write(SlotRef slot, const Mesh& mesh, const Matrix4x4& world, bool* invalid) {
  const bool valid = indicesValid(mesh);
  if (invalid) *invalid = !valid;
  const auto vCount = static_cast<std::uint32_t>(mesh.vertexCount());
  const auto iCount = static_cast<std::uint32_t>(mesh.triangles().size() - mesh.triangles().size() % 3);
  if (!valid || vCount == 0 || iCount == 0) {
    release(slot);
    return {};
  }
  if (slot && pages_[slot.page]->fits(slot.slot, vCount, iCount)) {
    pages_[slot.page]->writeMesh(slot.slot, mesh, world);
    return slot;
  }
  // Released before the search, so the old block can serve this mesh or a later one.
  release(slot);
  for (std::size_t p = 0; p < pages_.size(); ++p) {
    std::uint32_t id = 0;
    if (pages_[p]->allocate(vCount, iCount, id)) {
      pages_[p]->writeMesh(id, mesh, world);
      ++liveSlots_;
      return SlotRef{static_cast<std::int32_t>(p), id};
    }
  }
  // A mesh whose block exceeds the usual page size gets a page as large as that block.
  std::uint32_t maxV = std::max(kPageVertices, BatchPage::vertexClassSize(BatchPage::vertexClassFor(vCount)));
  std::uint32_t maxI = std::max(kPageIndices, BatchPage::indexClassSize(BatchPage::indexClassFor(iCount)));
  pages_.push_back(std::make_unique<BatchPage>(maxV, maxI));
  std::uint32_t id = 0;
  pages_.back()->allocate(vCount, iCount, id);
  pages_.back()->writeMesh(id, mesh, world);
  ++liveSlots_;
  return SlotRef{static_cast<std::int32_t>(pages_.size() - 1), id};
}

void Batch::release(SlotRef slot) {
  if (!slot || slot.page >= static_cast<std::int32_t>(pages_.size())) return;
  BatchPage& p = *pages_[slot.page];
  // A slot that is no longer live is skipped, so liveSlots_ is not lowered twice. The page stays
  // in pages_ even when empty, which keeps the page numbers in other references right.
  if (!p.isLive(slot.slot)) return;
  p.release(slot.slot);
  --liveSlots_;
}

std::size_t Batch::upload(RenderBackend& backend) {
  std::size_t bytes = 0;
  for (auto& p : pages_) {
    // Packing comes first because it moves blocks: the upload that follows sends the new layout
    // whole, and ranges sent before it would be wasted.
    p->compactIfSparse();
    bytes += p->upload(backend);
  }
  return bytes;
}

void Batch::releaseGpu(RenderBackend& backend) {
  for (auto& p : pages_) p->releaseGpu(backend);
}

// Normals need the inverse transpose to stay perpendicular under uneven scale. Scale (2, 1, 1)
// gives the diagonal (0.5, 1, 1): normal (1, 1, 0) becomes (0.5, 1, 0), still at right angles to
// the edge (1, -1, 0), which becomes (2, -1, 0).
Matrix4x4 normalMatrixOf(const Matrix4x4& w) {
  float a = w.m(0, 0), b = w.m(0, 1), c = w.m(0, 2);
  float d = w.m(1, 0), e = w.m(1, 1), f = w.m(1, 2);
  float g = w.m(2, 0), h = w.m(2, 1), i = w.m(2, 2);
  float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  Matrix4x4 n;
  // A flattened transform has no inverse; the default matrix avoids dividing by nearly zero.
  if (std::fabs(det) < 1e-20f) return n;
  float k = 1.0f / det;
  // Inverse transpose of the 3x3 = cofactor matrix / det.
  n.m(0, 0) = (e * i - f * h) * k;
  n.m(0, 1) = -(d * i - f * g) * k;
  n.m(0, 2) = (d * h - e * g) * k;
  n.m(1, 0) = -(b * i - c * h) * k;
  n.m(1, 1) = (a * i - c * g) * k;
  n.m(1, 2) = -(a * h - b * g) * k;
  n.m(2, 0) = (b * f - c * e) * k;
  n.m(2, 1) = -(a * f - c * d) * k;
  n.m(2, 2) = (a * e - b * d) * k;
  return n;
}

namespace {
float determinant3(const Matrix4x4& w) {
  return w.m(0, 0) * (w.m(1, 1) * w.m(2, 2) - w.m(1, 2) * w.m(2, 1)) -
         w.m(0, 1) * (w.m(1, 0) * w.m(2, 2) - w.m(1, 2) * w.m(2, 0)) +
         w.m(0, 2) * (w.m(1, 0) * w.m(2, 1) - w.m(1, 1) * w.m(2, 0));
}
}  // namespace

bool indicesValid(const Mesh& mesh) {
  const auto& tris = mesh.triangles();
  const auto n = static_cast<std::size_t>(mesh.vertexCount());
  // Leftover indices that make no whole triangle are ignored, here and in placeIndices: of 7, the
  // first 6 count. Negative values are tested before the cast, which would turn them into huge
  // numbers.
  const std::size_t count = tris.size() - tris.size() % 3;
  for (std::size_t k = 0; k < count; ++k)
    if (tris[k] < 0 || static_cast<std::size_t>(tris[k]) >= n) return false;
  return true;
}

void placeVertices(const Mesh& mesh, const Matrix4x4& world, Vertex* out) {
  const auto& v = mesh.vertices();
  const std::size_t n = v.size();
  const auto& normals = mesh.normals();
  const auto& uv = mesh.uv();
  const auto& uv2 = mesh.uv2();
  const auto& colors = mesh.colors();
  // An attribute counts only if it has one entry per vertex. Otherwise normals become zero, uv
  // becomes zero, uv2 copies uv and colour becomes white.
  const bool hasN = normals.size() == n, hasUv = uv.size() == n, hasUv2 = uv2.size() == n,
             hasC = colors.size() == n;
  Matrix4x4 nm = normalMatrixOf(world);
  for (std::size_t i = 0; i < n; ++i) {
    Vertex& o = out[i];
    o.position = world.multiplyPoint3x4(v[i]);
    o.normal = hasN ? nm.multiplyVector(normals[i]).normalized() : Vector3{};
    o.uv = hasUv ? uv[i] : Vector2{};
    o.uv2 = hasUv2 ? uv2[i] : o.uv;
    o.color = hasC ? Color32::from(colors[i]) : Color32{255, 255, 255, 255};
  }
}

void placeIndices(const Mesh& mesh, const Matrix4x4& world, std::uint32_t base, std::uint32_t* out) {
  const auto& tris = mesh.triangles();
  const std::size_t count = tris.size() - tris.size() % 3;
  // A mirroring transform turns clockwise triangles counter-clockwise; swap two corners so the
  // faces still face out.
  const bool mirrored = determinant3(world) < 0;
  // With base 10, triangle 0, 1, 2 becomes 10, 11, 12, or 10, 12, 11 when mirrored, as with scale
  // (-1, 1, 1).
  for (std::size_t k = 0; k < count; k += 3) {
    out[k] = base + static_cast<std::uint32_t>(tris[k]);
    out[k + 1] = base + static_cast<std::uint32_t>(mirrored ? tris[k + 2] : tris[k + 1]);
    out[k + 2] = base + static_cast<std::uint32_t>(mirrored ? tris[k + 1] : tris[k + 2]);
  }
}

bool buildVertices(const Mesh& mesh, const Matrix4x4& world, std::vector<Vertex>& out,
                   std::vector<std::uint32_t>& indices) {
  // Cleared before the check, so a mesh with a bad index returns false and leaves both vectors
  // empty.
  out.clear();
  indices.clear();
  if (!indicesValid(mesh)) return false;
  out.resize(mesh.vertices().size());
  placeVertices(mesh, world, out.data());
  indices.resize(mesh.triangles().size() - mesh.triangles().size() % 3);
  placeIndices(mesh, world, 0, indices.data());
  return true;
}

}  // namespace platform
