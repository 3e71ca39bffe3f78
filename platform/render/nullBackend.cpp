/*
 * Stands in for a GPU by bookkeeping alone, in maps keyed by handle id that the create calls fill
 * and the destroy calls empty. One counter numbers every kind of object, so a stale handle, or one
 * of another kind, finds nothing. A draw is recorded only once its program, buffers, index range
 * and scissor have passed, together with the target that is then selected. The records last until
 * the next beginFrame, so they can be read after the frame is over.
 */
#include "platform/render/nullBackend.h"

#include <cstring>

#include "platform/core/log.h"

namespace platform {

// Counts and logs but does not throw, so the caller itself must leave its state as it was.
bool NullBackend::refuse(const std::string& why) {
  ++refused_;
  Log::error("render backend: " + why);
  return false;
}

GpuBuffer NullBackend::createBuffer(BufferKind kind, std::size_t bytes) {
  std::uint32_t id = next_++;
  Buffer b{kind, bytes, {}};
  // A new GPU buffer's contents are undefined: fill it with a pattern that no valid index or
  // vertex has, so anything drawn from bytes never written shows up.
  if (keepContents_) b.data.assign(bytes, 0xAB);
  buffers_.emplace(id, std::move(b));
  return GpuBuffer{id};
}

void NullBackend::updateBuffer(GpuBuffer buffer, std::size_t offset, const void* data, std::size_t bytes) {
  auto it = buffers_.find(buffer.id);
  if (it == buffers_.end()) {
    refuse("update of unknown buffer " + std::to_string(buffer.id));
    return;
  }
  // Compared by subtraction, as offset + bytes could wrap round; the first test keeps the
  // subtraction from going below zero. With size 100 and offset 60, 40 bytes fit and 41 are
  // refused.
  if (offset > it->second.size || bytes > it->second.size - offset) {
    refuse("buffer " + std::to_string(buffer.id) + " update [" + std::to_string(offset) + ", +" +
           std::to_string(bytes) + ") past its end " + std::to_string(it->second.size));
    return;
  }
  if (keepContents_ && bytes) std::memcpy(it->second.data.data() + offset, data, bytes);
}

void NullBackend::destroyBuffer(GpuBuffer buffer) {
  if (buffer && !buffers_.erase(buffer.id)) refuse("destroy of unknown buffer " + std::to_string(buffer.id));
}

GpuTexture NullBackend::createTexture(int width, int height, const Color32*, FilterMode, WrapMode) {
  std::uint32_t id = next_++;
  textures_[id] = {width, height};
  return GpuTexture{id};
}

void NullBackend::updateTexture(GpuTexture texture, int width, int height, const Color32*) {
  auto it = textures_.find(texture.id);
  if (it == textures_.end()) {
    refuse("update of unknown texture " + std::to_string(texture.id));
    return;
  }
  it->second = {width, height};
}

void NullBackend::destroyTexture(GpuTexture texture) {
  if (texture && !textures_.erase(texture.id))
    refuse("destroy of unknown texture " + std::to_string(texture.id));
}

GpuTarget NullBackend::createTarget(int width, int height, FilterMode f, WrapMode w) {
  std::uint32_t id = next_++;
  // The texture takes an id of its own: target 5 gets texture 6. liveTextures counts it too, until
  // destroyTarget erases both.
  targets_[id] = createTexture(width, height, nullptr, f, w);
  return GpuTarget{id};
}

GpuTexture NullBackend::targetTexture(GpuTarget target) {
  auto it = targets_.find(target.id);
  return it == targets_.end() ? GpuTexture{} : it->second;
}

void NullBackend::destroyTarget(GpuTarget target) {
  auto it = targets_.find(target.id);
  if (it == targets_.end()) {
    if (target) refuse("destroy of unknown target " + std::to_string(target.id));
    return;
  }
  textures_.erase(it->second.id);
  // Later draws are then recorded for the screen, not for a handle that is gone.
  if (current_ == target) current_ = {};
  targets_.erase(it);
}

GpuProgram NullBackend::createProgram(const Shader& shader, std::string* error) {
  // Told through error and the empty handle, not through refuse, so refusedCalls does not count
  // it.
  if (shader.vertexSource().empty() || shader.fragmentSource().empty()) {
    if (error) *error = "shader " + shader.name() + " has no source";
    return {};
  }
  std::uint32_t id = next_++;
  programs_[id] = true;
  return GpuProgram{id};
}

void NullBackend::destroyProgram(GpuProgram program) { programs_.erase(program.id); }

void NullBackend::beginFrame(int, int) {
  draws_.clear();
  current_ = {};
}

void NullBackend::setTarget(GpuTarget target) {
  // A refused target leaves the former one selected.
  if (target && !targets_.count(target.id)) {
    refuse("unknown target " + std::to_string(target.id));
    return;
  }
  current_ = target;
}

void NullBackend::draw(const DrawCall& call) {
  if (!programs_.count(call.program.id)) {
    refuse("draw with unknown program " + std::to_string(call.program.id));
    return;
  }
  auto v = buffers_.find(call.vertices.id);
  auto i = buffers_.find(call.indices.id);
  if (v == buffers_.end() || i == buffers_.end()) {
    refuse("draw with unknown buffers");
    return;
  }
  // Bytes needed up to the last index, at 4 per index: firstIndex 6 with 3 indices needs 36.
  // Widened first, so the sum is not taken in 32 bits.
  std::size_t indexEnd = (static_cast<std::size_t>(call.firstIndex) + call.indexCount) * 4;
  if (indexEnd > i->second.size) {
    refuse("draw reads indices past the end of buffer " + std::to_string(call.indices.id));
    return;
  }
  if (keepContents_) {
    // A GPU would read whatever vertex an index names: check every one is inside the buffer.
    std::size_t vertexCount = v->second.size / sizeof(Vertex);
    // Index bytes never written read as 0xABABABAB, or 2880154539, which fails the test below.
    const auto* idx = reinterpret_cast<const std::uint32_t*>(i->second.data.data());
    for (std::uint32_t k = call.firstIndex; k < call.firstIndex + call.indexCount; ++k)
      if (idx[k] >= vertexCount) {
        refuse("draw index " + std::to_string(idx[k]) + " past the vertex buffer's " +
               std::to_string(vertexCount));
        return;
      }
  }
  if (call.scissor && (call.scissor->width <= 0 || call.scissor->height <= 0)) {
    refuse("draw cut to an empty scissor box");
    return;
  }
  draws_.push_back({call.vertices, call.indices, call.firstIndex, call.indexCount, call.shader, current_,
                    call.model, call.scissor});
}

const std::vector<unsigned char>& NullBackend::contents(GpuBuffer buffer) const {
  // One shared empty result, so the returned reference stays valid for an unknown handle.
  static const std::vector<unsigned char> none;
  auto it = buffers_.find(buffer.id);
  return it == buffers_.end() ? none : it->second.data;
}

std::size_t NullBackend::liveBufferBytes() const {
  std::size_t n = 0;
  for (const auto& [id, b] : buffers_) n += b.size;
  return n;
}

}  // namespace platform
