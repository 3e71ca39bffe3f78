/*
 * Carries out the renderer's buffer, texture, target, program and draw requests with OpenGL 3.3 or
 * OpenGL ES 3.0. Callers hold small ids, which tables in the shared State map to GL names and
 * sizes. A frame runs from beginFrame through setTarget, clear and draw to endFrame; it is drawn
 * into an offscreen framebuffer and copied to the window only at the end. State also remembers the
 * bound program, target and scissor switch, so code that changes those in GL has to keep the
 * copies in step. Once the window is gone, requests do nothing or return empty results.
 */
#include "platform/render/glBackend.h"

#include <epoxy/gl.h>

#include <unordered_map>

#include "platform/core/callbacks.h"
#include "platform/core/log.h"
#include "platform/window/window.h"

namespace platform {

namespace {

struct GlBufferRec {
  GLuint name = 0;
  BufferKind kind;
  // Bytes allocated; updateBuffer and draw check their ranges against it before calling GL.
  std::size_t size = 0;
};
struct GlTextureRec {
  GLuint name = 0;
  int width = 0, height = 0;
};
// A framebuffer with its own depth renderbuffer. For created targets the colour lives in the
// texture table, so it can be sampled like any other texture; the window's frame leaves texture at
// 0 and keeps its colour in State::frameColor.
struct GlTargetRec {
  GLuint fbo = 0;
  GLuint depth = 0;
  std::uint32_t texture = 0;  // id in the texture table
  int width = 0, height = 0;
};
struct UniformRec {
  std::string name;
  GLint location = -1;
  GLenum type = 0;
  int unit = -1;  // samplers: the texture unit fixed at link time
};
struct GlProgramRec {
  GLuint name = 0;
  // A location of -1 means the linked program does not use that uniform, and setUniforms skips it.
  GLint viewProj = -1, model = -1, normalMatrix = -1, lightDir = -1, lightColor = -1, ambient = -1, time = -1;
  std::vector<UniformRec> uniforms;  // every other active uniform
};

GLint filterOf(FilterMode f) { return f == FilterMode::Point ? GL_NEAREST : GL_LINEAR; }
GLint wrapOf(WrapMode w) { return w == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE; }

// Asks for the length first, then reads the text into a string of that size. An empty log skips
// the second call and gives an empty string.
std::string shaderLog(GLuint sh) {
  GLint n = 0;
  glGetShaderiv(sh, GL_INFO_LOG_LENGTH, &n);
  std::string s(n > 0 ? n : 0, '\0');
  if (n > 0) glGetShaderInfoLog(sh, n, nullptr, s.data());
  return s;
}
std::string programLog(GLuint p) {
  GLint n = 0;
  glGetProgramiv(p, GL_INFO_LOG_LENGTH, &n);
  std::string s(n > 0 ? n : 0, '\0');
  if (n > 0) glGetProgramInfoLog(p, n, nullptr, s.data());
  return s;
}

// The fixed-function state a shader asks for: culling, blending, depth test and write.
void applyShaderState(const Shader& sh) {
  // Sets each switch on every draw rather than tracking the previous shader, so nothing set by an
  // earlier draw or by clear leaks into this one.
  if (sh.cull == CullMode::Off) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(sh.cull == CullMode::Back ? GL_BACK : GL_FRONT);
  }
  if (sh.blend == BlendMode::Alpha) {
    glEnable(GL_BLEND);
    // Alpha gets its own factors so that the target's coverage builds up properly.
    // Half-transparent over opaque gives 0.5 + 1 * 0.5 = 1; using the colour factors for alpha
    // would give 0.5 * 0.5 + 0.5 = 0.75 and leave a hole in a target that is sampled later.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
  if (sh.depthTest) {
    glEnable(GL_DEPTH_TEST);
    // Equal depth passes, so a surface drawn again at the same depth covers the earlier one.
    glDepthFunc(GL_LEQUAL);
  } else {
    // OpenGL also stops writing depth while the test is off, so depthWrite has an effect only
    // together with depthTest.
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(sh.depthWrite ? GL_TRUE : GL_FALSE);
}

}  // namespace

struct GlBackend::State {
  Window* window = nullptr;  // null once the window (and its context) is gone
  CallbackList<>::Subscription windowGone;
  bool gles = false;
  // One counter serves all four tables. It starts at 1 because id 0 stands for no object, and for
  // the window's frame among targets.
  std::uint32_t next = 1;
  std::unordered_map<std::uint32_t, GlBufferRec> buffers;
  std::unordered_map<std::uint32_t, GlTextureRec> textures;
  std::unordered_map<std::uint32_t, GlTargetRec> targets;
  std::unordered_map<std::uint32_t, GlProgramRec> programs;
  // One vertex array per (vertex buffer, index buffer) pair.
  std::unordered_map<std::uint64_t, GLuint> vaos;
  // The frame: what the window shows.
  GlTargetRec frame;
  GLuint frameColor = 0;
  GLuint white = 0;
  std::uint32_t current = 0;  // target id; 0 = the frame
  // Size of the bound target, set by bindTarget; readPixels reads exactly this area.
  int viewW = 0, viewH = 0;
  // The GL name last passed to glUseProgram. draw skips the call when it matches, so every switch
  // of program must be recorded here.
  GLuint boundProgram = 0;
  bool scissorOn = false;

  // glClear and glBlitFramebuffer obey the scissor too: they turn it off first.
  void scissor(const std::optional<PixelBox>& box) {
    // The box is sent each time, but the test is switched only when scissorOn says it differs.
    if (box) {
      if (!scissorOn) glEnable(GL_SCISSOR_TEST);
      glScissor(box->x, box->y, box->width, box->height);
    } else if (scissorOn) {
      glDisable(GL_SCISSOR_TEST);
    }
    scissorOn = box.has_value();
  }

  // Vertex buffer id in the high half, index buffer id in the low half: ids 3 and 5 give 3 * 2^32
  // + 5 = 12884901893. dropVaosOf takes the halves apart again.
  static std::uint64_t vaoKey(std::uint32_t v, std::uint32_t i) {
    return (static_cast<std::uint64_t>(v) << 32) | i;
  }

  // Deletes the vertex arrays that use the buffer in either role. A vertex array holds on to its
  // buffers, so one left behind could keep the deleted storage alive and would stay in the table
  // under an id no draw can use again.
  void dropVaosOf(std::uint32_t buffer) {
    for (auto it = vaos.begin(); it != vaos.end();) {
      if (static_cast<std::uint32_t>(it->first >> 32) == buffer ||
          static_cast<std::uint32_t>(it->first) == buffer) {
        glDeleteVertexArrays(1, &it->second);
        it = vaos.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Makes the frame's framebuffer at the given size, or keeps it when the size is unchanged. A
  // resize replaces all its storage, so the old picture is lost. It may leave the new framebuffer
  // bound and does not touch the viewport, which is why beginFrame calls bindTarget afterwards.
  void ensureFrame(int w, int h) {
    // A minimised window can report a size of zero, which would make the framebuffer incomplete.
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    if (frame.fbo && frame.width == w && frame.height == h) return;
    if (frame.fbo) {
      glDeleteFramebuffers(1, &frame.fbo);
      glDeleteRenderbuffers(1, &frameColor);
      glDeleteRenderbuffers(1, &frame.depth);
    }
    glGenFramebuffers(1, &frame.fbo);
    glGenRenderbuffers(1, &frameColor);
    glGenRenderbuffers(1, &frame.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, frameColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, frame.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, frame.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, frameColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, frame.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Log::error("render backend: the frame target is incomplete");
    frame.width = w;
    frame.height = h;
  }

  // The frame's values, the object's matrices and the material's values and textures (a texture
  // the material does not set, or that is gone, samples as white).
  void setUniforms(const GlProgramRec& p, const DrawCall& c) {
    // Uniforms are stored in the program, so a draw without frame values keeps those this program
    // was last given.
    if (c.frame) {
      const FrameUniforms& f = *c.frame;
      if (p.viewProj >= 0) glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, f.viewProjection.v.data());
      if (p.lightDir >= 0)
        glUniform4f(p.lightDir, f.lightDirection.x, f.lightDirection.y, f.lightDirection.z,
                    f.lightDirection.w);
      if (p.lightColor >= 0)
        glUniform4f(p.lightColor, f.lightColor.r, f.lightColor.g, f.lightColor.b, f.lightColor.a);
      if (p.ambient >= 0)
        glUniform4f(p.ambient, f.ambientColor.r, f.ambientColor.g, f.ambientColor.b, f.ambientColor.a);
      if (p.time >= 0) glUniform1f(p.time, f.time);
    }
    if (p.model >= 0) glUniformMatrix4fv(p.model, 1, GL_FALSE, c.model.v.data());
    if (p.normalMatrix >= 0) glUniformMatrix4fv(p.normalMatrix, 1, GL_FALSE, c.normalMatrix.v.data());
    for (const UniformRec& u : p.uniforms) {
      if (u.unit >= 0) {
        // White is the starting choice, and only a matching name with a live texture replaces it.
        // The unit is bound either way, so a texture from an earlier draw never shows through.
        GLuint tex = white;
        if (c.textures)
          for (const auto& b : *c.textures)
            if (b.name == u.name) {
              auto t = textures.find(b.texture.id);
              if (t != textures.end()) tex = t->second.name;
              break;
            }
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
        glBindTexture(GL_TEXTURE_2D, tex);
        continue;
      }
      if (!c.values) continue;
      for (const auto& v : *c.values) {
        if (v.name != u.name) continue;
        // The value is sent only when the shader's type and the material's type agree. The search
        // ends at the first entry of that name even on a mismatch, and the uniform then keeps its
        // previous value.
        if (u.type == GL_FLOAT && v.type == PropertyType::Float)
          glUniform1f(u.location, v.floatValue);
        else if (u.type == GL_FLOAT_VEC4 && v.type == PropertyType::Color)
          glUniform4f(u.location, v.colorValue.r, v.colorValue.g, v.colorValue.b, v.colorValue.a);
        break;
      }
    }
    // Back to unit 0, so that texture creation and updates bind there and not on the last
    // sampler's unit.
    glActiveTexture(GL_TEXTURE0);
  }

  // The vertex array of the pair of buffers, made and bound on first use.
  void bindVertexArray(const DrawCall& c, GLuint vertexBuffer, GLuint indexBuffer) {
    auto key = vaoKey(c.vertices.id, c.indices.id);
    auto vao = vaos.find(key);
    if (vao == vaos.end()) {
      GLuint v = 0;
      glGenVertexArrays(1, &v);
      glBindVertexArray(v);
      // glVertexAttribPointer captures the buffer bound here, and the index binding is recorded in
      // the vertex array itself, so both must be bound after the vertex array and before the
      // attributes are described.
      glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
      const GLsizei stride = sizeof(Vertex);
      // Attributes 0 to 4 are position, normal, uv, uv2 and colour. createProgram assigns no
      // attribute locations, so shader sources have to declare these same numbers.
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(Vertex, position)));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(Vertex, normal)));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(Vertex, uv)));
      glEnableVertexAttribArray(3);
      glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(Vertex, uv2)));
      glEnableVertexAttribArray(4);
      // Normalised: the four colour bytes reach the shader as 0 to 1, with 255 becoming 1.0.
      glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                            reinterpret_cast<const void*>(offsetof(Vertex, color)));
      vao = vaos.emplace(key, v).first;
    } else {
      glBindVertexArray(vao->second);
    }
  }

  // Binds a target for drawing and reading and sets the viewport to its whole area. An unknown id
  // is logged and falls back to the frame, so drawing still has a valid destination.
  void bindTarget(std::uint32_t id) {
    if (id) {
      auto it = targets.find(id);
      if (it == targets.end()) {
        Log::error("render backend: unknown target " + std::to_string(id));
        id = 0;
      } else {
        glBindFramebuffer(GL_FRAMEBUFFER, it->second.fbo);
        viewW = it->second.width;
        viewH = it->second.height;
      }
    }
    if (!id) {
      if (!frame.fbo) {
        // With no frame yet, its size is taken from the current viewport.
        GLint vp[4] = {0, 0, 1, 1};
        glGetIntegerv(GL_VIEWPORT, vp);
        ensureFrame(vp[2], vp[3]);
      }
      glBindFramebuffer(GL_FRAMEBUFFER, frame.fbo);
      viewW = frame.width;
      viewH = frame.height;
    }
    current = id;
    glViewport(0, 0, viewW, viewH);
  }
};

GlBackend::GlBackend(Window& window) : s_(std::make_unique<State>()) {
  s_->window = &window;
  s_->gles = window.gles();
  // Every GL call below needs this window's context to be current.
  window.makeCurrent();
  glGenTextures(1, &s_->white);
  // A single white pixel, bound wherever a material has no usable texture; multiplying by it
  // leaves a shader's colour unchanged.
  glBindTexture(GL_TEXTURE_2D, s_->white);
  const unsigned char px[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  // The default minifying filter expects mipmaps, and without them the texture would be incomplete
  // and not sample as white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Pixel rows are packed with no padding, both for uploads and for readPixels.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Front faces run clockwise as the viewer sees them (the left-handed convention of the meshes).
  glFrontFace(GL_CW);
  s_->ensureFrame(window.drawableWidth(), window.drawableHeight());
  // A backend left behind by its window must not touch the dead context.
  s_->windowGone = window.beforeDestroy.subscribe([this] { releaseAll(); });
}

GlBackend::~GlBackend() { releaseAll(); }

// Deletes every GL object once. It runs from the window's beforeDestroy callback or from the
// destructor, whichever comes first; the null window set at the end makes the second call return
// at once.
void GlBackend::releaseAll() {
  if (!s_->window) return;
  // Another window's context may be current, and the deletes would then hit that context's
  // objects.
  s_->window->makeCurrent();
  for (auto& [k, v] : s_->vaos) glDeleteVertexArrays(1, &v);
  for (auto& [k, b] : s_->buffers) glDeleteBuffers(1, &b.name);
  // Colour textures of targets are not deleted here, since they sit in the texture table and go
  // with the loop below.
  for (auto& [k, t] : s_->targets) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteRenderbuffers(1, &t.depth);
  }
  for (auto& [k, t] : s_->textures) glDeleteTextures(1, &t.name);
  for (auto& [k, p] : s_->programs) glDeleteProgram(p.name);
  if (s_->frame.fbo) {
    glDeleteFramebuffers(1, &s_->frame.fbo);
    glDeleteRenderbuffers(1, &s_->frameColor);
    glDeleteRenderbuffers(1, &s_->frame.depth);
  }
  glDeleteTextures(1, &s_->white);
  s_->vaos.clear();
  s_->buffers.clear();
  s_->targets.clear();
  s_->textures.clear();
  s_->programs.clear();
  s_->frame = {};
  s_->window = nullptr;
}

std::string_view GlBackend::name() const { return s_->gles ? "OpenGL ES 3.0" : "OpenGL 3.3"; }

// Reserves storage without filling it; the contents are undefined until updateBuffer writes them.
GpuBuffer GlBackend::createBuffer(BufferKind kind, std::size_t bytes) {
  if (!s_->window) return {};
  GlBufferRec b;
  b.kind = kind;
  b.size = bytes;
  glGenBuffers(1, &b.name);
  // Data goes through the copy-write binding, which no vertex array records, so uploading an
  // index buffer never rebinds the indices of whatever vertex array is bound.
  glBindBuffer(GL_COPY_WRITE_BUFFER, b.name);
  glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_DRAW);
  std::uint32_t id = s_->next++;
  s_->buffers[id] = b;
  return GpuBuffer{id};
}

void GlBackend::updateBuffer(GpuBuffer buffer, std::size_t offset, const void* data, std::size_t bytes) {
  if (!s_->window) return;
  auto it = s_->buffers.find(buffer.id);
  if (it == s_->buffers.end()) {
    Log::error("render backend: update of unknown buffer " + std::to_string(buffer.id));
    return;
  }
  // Testing the offset first keeps the subtraction from wrapping, and no sum can overflow. With
  // size 100, offset 60 and 50 bytes, 50 > 40 is refused.
  if (offset > it->second.size || bytes > it->second.size - offset) {
    Log::error("render backend: buffer update past its end");
    return;
  }
  if (!bytes) return;
  glBindBuffer(GL_COPY_WRITE_BUFFER, it->second.name);
  glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
}

void GlBackend::destroyBuffer(GpuBuffer buffer) {
  if (!s_->window) return;
  auto it = s_->buffers.find(buffer.id);
  if (it == s_->buffers.end()) return;
  // Must come before the buffer goes, while its vertex arrays can still be found by id.
  s_->dropVaosOf(buffer.id);
  glDeleteBuffers(1, &it->second.name);
  s_->buffers.erase(it);
}

GpuTexture GlBackend::createTexture(int width, int height, const Color32* pixels, FilterMode filter,
                                    WrapMode wrap) {
  if (!s_->window) return {};
  GlTextureRec t;
  t.width = width;
  t.height = height;
  glGenTextures(1, &t.name);
  glBindTexture(GL_TEXTURE_2D, t.name);
  // Null pixels only reserve storage, which is how createTarget gets its colour texture.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filterOf(filter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filterOf(filter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapOf(wrap));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapOf(wrap));
  std::uint32_t id = s_->next++;
  s_->textures[id] = t;
  return GpuTexture{id};
}

void GlBackend::updateTexture(GpuTexture texture, int width, int height, const Color32* pixels) {
  if (!s_->window) return;
  auto it = s_->textures.find(texture.id);
  if (it == s_->textures.end()) {
    Log::error("render backend: update of unknown texture " + std::to_string(texture.id));
    return;
  }
  glBindTexture(GL_TEXTURE_2D, it->second.name);
  // The same size overwrites the existing storage; another size allocates anew under the same GL
  // name. Either way the id stays valid, so materials that hold it need no change.
  if (it->second.width == width && it->second.height == height) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    it->second.width = width;
    it->second.height = height;
  }
}

void GlBackend::destroyTexture(GpuTexture texture) {
  if (!s_->window) return;
  auto it = s_->textures.find(texture.id);
  if (it == s_->textures.end()) return;
  glDeleteTextures(1, &it->second.name);
  s_->textures.erase(it);
}

// Builds the colour texture through createTexture, adds a depth renderbuffer and joins them in a
// framebuffer. An incomplete framebuffer is only logged, and the id is returned all the same.
GpuTarget GlBackend::createTarget(int width, int height, FilterMode filter, WrapMode wrap) {
  if (!s_->window) return {};
  GpuTexture color = createTexture(width, height, nullptr, filter, wrap);
  GlTargetRec t;
  t.texture = color.id;
  t.width = width;
  t.height = height;
  glGenFramebuffers(1, &t.fbo);
  glGenRenderbuffers(1, &t.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s_->textures[color.id].name, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::error("render backend: render target " + std::to_string(width) + "x" + std::to_string(height) +
               " is incomplete");
  std::uint32_t id = s_->next++;
  s_->targets[id] = t;
  // Leave the previous target bound: creating one must not redirect drawing.
  s_->bindTarget(s_->current);
  return GpuTarget{id};
}

GpuTexture GlBackend::targetTexture(GpuTarget target) {
  auto it = s_->targets.find(target.id);
  return it == s_->targets.end() ? GpuTexture{} : GpuTexture{it->second.texture};
}

// Also destroys the colour texture, so an id obtained from targetTexture goes dead with it and
// then samples as white.
void GlBackend::destroyTarget(GpuTarget target) {
  if (!s_->window) return;
  auto it = s_->targets.find(target.id);
  if (it == s_->targets.end()) return;
  glDeleteFramebuffers(1, &it->second.fbo);
  glDeleteRenderbuffers(1, &it->second.depth);
  destroyTexture(GpuTexture{it->second.texture});
  bool wasCurrent = s_->current == target.id;
  s_->targets.erase(it);
  // Deleting the bound framebuffer makes GL fall back to the window's own, so the frame is bound
  // again to keep later draws offscreen.
  if (wasCurrent) s_->bindTarget(0);
}

// Compiles and links the shader, then lists its active uniforms so that draws need no lookups by
// name in GL. On failure it returns an empty program and puts the reason in error when one is
// given.
GpuProgram GlBackend::createProgram(const Shader& shader, std::string* error) {
  if (!s_->window) {
    if (error) *error = "the window of the OpenGL backend is gone";
    return {};
  }
  // The version line has to come first in the source, so shader bodies must not carry their own.
  std::string prelude =
      s_->gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
  auto compile = [&](GLenum kind, const std::string& body, std::string& why) -> GLuint {
    GLuint sh = glCreateShader(kind);
    std::string src = prelude + body;
    const char* p = src.c_str();
    glShaderSource(sh, 1, &p, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      why = (kind == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + shaderLog(sh);
      glDeleteShader(sh);
      return 0;
    }
    return sh;
  };
  std::string why;
  GLuint vs = compile(GL_VERTEX_SHADER, shader.vertexSource(), why);
  // The fragment stage is skipped when the vertex stage failed, so why keeps the first failure's
  // message.
  GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, shader.fragmentSource(), why) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (error) *error = "shader " + shader.name() + " does not compile: " + why;
    return {};
  }
  GLuint prog = glCreateProgram();
  glAttachShader(prog, vs);
  glAttachShader(prog, fs);
  glLinkProgram(prog);
  // The linked program no longer needs the shader objects; GL frees them once nothing has them
  // attached.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(prog, GL_LINK_STATUS, &ok);
  if (!ok) {
    if (error) *error = "shader " + shader.name() + " does not link: " + programLog(prog);
    glDeleteProgram(prog);
    return {};
  }
  GlProgramRec rec;
  rec.name = prog;
  // glUniform1i below writes to the program in use, so this one has to be made current first.
  glUseProgram(prog);
  s_->boundProgram = prog;
  GLint count = 0;
  glGetProgramiv(prog, GL_ACTIVE_UNIFORMS, &count);
  int unit = 0;
  for (GLint i = 0; i < count; ++i) {
    char buf[128];
    GLsizei len = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(prog, static_cast<GLuint>(i), sizeof buf, &len, &size, &type, buf);
    std::string n(buf, static_cast<std::size_t>(len));
    GLint loc = glGetUniformLocation(prog, n.c_str());
    if (n == "u_viewProj")
      rec.viewProj = loc;
    else if (n == "u_model")
      rec.model = loc;
    else if (n == "u_normalMatrix")
      rec.normalMatrix = loc;
    else if (n == "u_lightDir")
      rec.lightDir = loc;
    else if (n == "u_lightColor")
      rec.lightColor = loc;
    else if (n == "u_ambient")
      rec.ambient = loc;
    else if (n == "u_time")
      rec.time = loc;
    else {
      UniformRec u{n, loc, type, -1};
      if (type == GL_SAMPLER_2D) {
        // Samplers get units in the order GL lists them: the first is 0, the second 1. The
        // assignment stays in the program, so setUniforms only has to bind textures to those
        // units.
        u.unit = unit++;
        glUniform1i(loc, u.unit);
      }
      rec.uniforms.push_back(std::move(u));
    }
  }
  std::uint32_t id = s_->next++;
  s_->programs[id] = std::move(rec);
  return GpuProgram{id};
}

void GlBackend::destroyProgram(GpuProgram program) {
  if (!s_->window) return;
  auto it = s_->programs.find(program.id);
  if (it == s_->programs.end()) return;
  // GL may hand the same name to a later program; a stale boundProgram would then match it, and
  // draw would skip glUseProgram.
  if (s_->boundProgram == it->second.name) {
    glUseProgram(0);
    s_->boundProgram = 0;
  }
  glDeleteProgram(it->second.name);
  s_->programs.erase(it);
}

// Brings the frame to the requested size and makes it the target. It does not clear: the previous
// picture remains unless the size changed.
void GlBackend::beginFrame(int width, int height) {
  if (!s_->window) return;
  s_->window->makeCurrent();
  s_->ensureFrame(width, height);
  s_->bindTarget(0);
}

void GlBackend::setTarget(GpuTarget target) {
  if (s_->window) s_->bindTarget(target.id);
}

void GlBackend::clear(bool color, bool depth, Color value) {
  if (!s_->window) return;
  GLbitfield bits = 0;
  if (color) {
    glClearColor(value.r, value.g, value.b, value.a);
    // glClear obeys the write masks. A preceding draw may have switched depth writes off, so both
    // masks are opened before clearing; the next draw sets its own depth mask again.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  s_->scissor(std::nullopt);
  if (depth) {
    glDepthMask(GL_TRUE);
    // glClearDepthf is not in OpenGL 3.3 core; glClearDepth is not in OpenGL ES.
    if (s_->gles)
      glClearDepthf(1.0f);
    else
      glClearDepth(1.0);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (bits) glClear(bits);
}

// Checks the ids and the index range, then sets state in an order that matters: the program comes
// before its uniforms, because glUniform calls act on the program in use.
void GlBackend::draw(const DrawCall& c) {
  if (!s_->window) return;
  auto pit = s_->programs.find(c.program.id);
  auto vit = s_->buffers.find(c.vertices.id);
  auto iit = s_->buffers.find(c.indices.id);
  if (pit == s_->programs.end() || vit == s_->buffers.end() || iit == s_->buffers.end() || !c.shader) {
    Log::error("render backend: draw with unknown program or buffers");
    return;
  }
  // Indices are 4 bytes each: first index 6 with 12 indices needs (6 + 12) * 4 = 72 bytes. The
  // cast widens the sum before it is taken, so on 64-bit systems two large 32-bit counts cannot
  // wrap.
  if ((static_cast<std::size_t>(c.firstIndex) + c.indexCount) * 4 > iit->second.size) {
    Log::error("render backend: draw reads indices past the end of its buffer");
    return;
  }
  const GlProgramRec& p = pit->second;
  const Shader& sh = *c.shader;
  if (s_->boundProgram != p.name) {
    glUseProgram(p.name);
    s_->boundProgram = p.name;
  }
  applyShaderState(sh);
  s_->scissor(c.scissor);
  s_->setUniforms(p, c);
  s_->bindVertexArray(c, vit->second.name, iit->second.name);
  // With an index buffer bound, the last argument is a byte offset into it and not an address;
  // first index 6 becomes 24.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(static_cast<std::uintptr_t>(c.firstIndex) * 4));
  // Unbound so that a later index buffer binding cannot change the recorded vertex array.
  glBindVertexArray(0);
}

// Reads back the whole of the bound target, whichever that is. GL delivers rows from the bottom
// up, so the first row of the image is the lowest one.
Image GlBackend::readPixels() {
  if (!s_->window) return {};
  Image img;
  img.width = s_->viewW;
  img.height = s_->viewH;
  if (img.width <= 0 || img.height <= 0) return {};
  img.pixels.resize(static_cast<std::size_t>(img.width) * img.height);
  glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
  return img;
}

void GlBackend::endFrame() {
  if (!s_->window) return;
  int dw = s_->window->drawableWidth(), dh = s_->window->drawableHeight();
  s_->scissor(std::nullopt);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s_->frame.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Only colour is copied. When the frame and the window's drawable area differ in size, the
  // picture is stretched to fit with linear filtering.
  glBlitFramebuffer(0, 0, s_->frame.width, s_->frame.height, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  s_->window->swapBuffers();
  // Back on the frame, so reads after the frame see what was just shown.
  s_->bindTarget(0);
  // GL keeps an error until it is asked for, so this may come from any call since the last check,
  // uploads between frames included.
  GLenum err = glGetError();
  if (err != GL_NO_ERROR)
    Log::error("render backend: OpenGL error " + std::to_string(err) + " during the frame");
}

}  // namespace platform
