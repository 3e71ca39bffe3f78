/*
 * Simulates particles on the CPU and turns them into camera-facing quads. Each frame
 * ParticleWorld::animate runs simulate on the registered systems, which ages and moves particles,
 * drops the dead and spawns new ones. When the Renderer collects, the world groups systems by
 * material and layer, writes four vertices per particle and submits one draw per group. Systems
 * marked as overlay are left out there and go through drawNow, which appends to one buffer shared
 * by such draws. Systems join the world on activation, and a change of backend discards the
 * passes.
 */
#include "platform/render/particleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "platform/scene/gameObject.h"
#include "platform/scene/scene.h"

namespace platform {

namespace {

constexpr float kGravity = 9.81f;

const char* kParticleFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Round;
layout(location = 0) out vec4 o_color;
void main() {
  float r = length(v_uv - vec2(0.5));
  float round = mix(1.0, 1.0 - smoothstep(0.32, 0.5, r), _Round);
  vec4 c = texture(_MainTex, v_uv) * _Color * v_color;
  o_color = vec4(c.rgb, c.a * round);
}
)";

ShaderPtr particleShader() {
  static const ShaderPtr s = [] {
    auto sh = std::make_shared<Shader>(
        "Particles/Billboard", Shaders::quadVertex(), kParticleFragment,
        std::vector<ShaderProperty>{{"_MainTex", PropertyType::Texture},
                                    {"_Color", PropertyType::Color, 0, Color::white()},
                                    {"_Round", PropertyType::Float, 1}});
    sh->cull = CullMode::Off;
    sh->blend = BlendMode::Alpha;
    sh->depthWrite = false;
    sh->queue = 3000;
    return ShaderPtr(sh);
  }();
  return s;
}

}  // namespace

// --- ParticleSystem ---

void ParticleSystem::play(bool withChildren) {
  if (withChildren && gameObject()) {
    // The list already holds the descendants, so each is started with false to keep it from
    // walking its own children again.
    for (ParticleSystem* s : gameObject()->getComponentsInChildren<ParticleSystem>(true))
      if (s != this) s->play(false);
  }
  // Restarting keeps the particles already out; only the clock, the owed fraction and the random
  // stream start over.
  playing_ = true;
  time_ = 0;
  emitCarry_ = 0;
  rng_.setSeed(seed ? seed : Random::global().nextU32());
}

void ParticleSystem::stop(bool withChildren, bool clearParticles) {
  if (withChildren && gameObject())
    for (ParticleSystem* s : gameObject()->getComponentsInChildren<ParticleSystem>(true))
      if (s != this) s->stop(false, clearParticles);
  playing_ = false;
  if (clearParticles) particles_.clear();
}

void ParticleSystem::clear(bool withChildren) {
  if (withChildren && gameObject())
    for (ParticleSystem* s : gameObject()->getComponentsInChildren<ParticleSystem>(true))
      if (s != this) s->particles_.clear();
  particles_.clear();
}

// Works whether or not the system is playing. It draws from the same stream as timed emission, so
// extra calls change the particles that follow.
void ParticleSystem::emit(int count) {
  for (int i = 0; i < count; ++i) spawn(rng_);
}

void ParticleSystem::spawn(Rng& rng) {
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  Vector3 pos, dir;
  const float pi = 3.14159265f;
  switch (shape) {
    case ParticleShape::Cone: {
      Vector2 d = rng.insideUnitCircle() * radius;
      pos = {d.x, d.y, 0};
      float a = std::clamp(angle, 0.0f, 90.0f) * Mathf::deg2Rad;
      // Picking the cosine evenly, not the angle, spreads directions evenly over the cone's cap
      // instead of crowding the axis. At 90 degrees a value of 0.5 gives cosT 0.5, which is 60
      // degrees off the axis.
      float cosT = 1 + (std::cos(a) - 1) * rng.value();
      float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
      float phi = 2 * pi * rng.value();
      dir = {sinT * std::cos(phi), sinT * std::sin(phi), cosT};
      break;
    }
    case ParticleShape::Sphere: {
      pos = rng.insideUnitSphere() * radius;
      // A point this near the centre has no usable direction, so a random one replaces it.
      dir = pos.sqrMagnitude() > 1e-12f ? pos.normalized() : rng.onUnitSphere();
      break;
    }
    case ParticleShape::Circle: {
      float phi = 2 * pi * rng.value();
      // The square root spreads points evenly by area: a value of 0.25 gives half the radius, and
      // that inner disc is a quarter of the area.
      float r = radius * std::sqrt(rng.value());
      dir = {std::cos(phi), std::sin(phi), 0};
      pos = dir * r;
      break;
    }
  }
  Particle p;
  // Kept above zero because writeBillboards divides age by it. The order of the picks matters to a
  // seeded run: swapping two changes its particles.
  p.lifetime = std::max(1e-4f, startLifetime.pick(rng));
  float speed = startSpeed.pick(rng);
  p.size = startSize.pick(rng);
  p.color = Color::lerp(startColor, startColor2, rng.value());
  // World particles are placed once, at birth, and stay behind when the emitter moves; local ones
  // are transformed again at each draw.
  if (simulationSpace == SimulationSpace::World && transform()) {
    p.position = transform()->transformPoint(pos);
    p.velocity = transform()->transformDirection(dir) * speed;
  } else {
    p.position = pos;
    p.velocity = dir * speed;
  }
  particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
  // Written this way round to turn away NaN as well as zero and negative steps.
  if (!(dt > 0)) return;
  // Age and move what is out.
  Vector3 g{0, -kGravity * gravityModifier, 0};
  // Local velocities are in the emitter's axes, so gravity is turned into them and a tilted
  // emitter's particles still fall towards world down.
  if (simulationSpace == SimulationSpace::Local && transform()) g = transform()->inverseTransformDirection(g);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += g * dt;
    p.position += p.velocity * dt;
  }
  // Runs before emission, so new particles first show at age 0 and those kept have an age below
  // their lifetime.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!playing_) return;

  float t0 = time_, t1 = time_ + dt;
  float d = duration > 1e-4f ? duration : 1e-4f;
  if (emissionEnabled) {
    // Bursts whose moment falls in [t0, t1), in every cycle the frame spans.
    for (const ParticleBurst& b : bursts) {
      if (b.time > d) continue;
      // With d = 1, a burst at 0 and a frame from 0.95 to 1.05, first is 0 and last is 1, and only
      // cycle 1, at 1.0, passes the test below. A burst still ahead in the first cycle gives first
      // = -1, which the loop raises to 0.
      long first = looping ? static_cast<long>(std::floor((t0 - b.time) / d)) : 0;
      long last = looping ? static_cast<long>(std::floor((t1 - b.time) / d)) : 0;
      for (long c = std::max(0L, first); c <= last; ++c) {
        float at = c * d + b.time;
        if (at >= t0 && at < t1) emit(b.count);
      }
    }
    float emitEnd = looping ? t1 : std::min(t1, d);
    if (emitEnd > t0 && rateOverTime > 0) {
      emitCarry_ += rateOverTime * (emitEnd - t0);
      // At 10 a second and 0.016 s frames, 0.16 is owed per frame; the seventh reaches 1.12, emits
      // one and keeps 0.12. The 1e-4 catches sums that rounding left just under a whole number.
      // The carry may then dip below zero, which the next frame makes up.
      int n = static_cast<int>(emitCarry_ + 1e-4f);
      emitCarry_ -= static_cast<float>(n);
      emit(n);
    }
  }
  time_ = t1;
  // A one-shot system counts as playing until its last particle dies.
  if (!looping && time_ >= d && particles_.empty()) playing_ = false;
}

void ParticleSystem::onActivationChanged(bool active) {
  if (!scene()) return;
  if (active && !registered_) {
    scene()->system<ParticleWorld>().add(this);
    registered_ = true;
    // Only the first activation starts it; later ones carry on from the kept time and particles.
    if (!awoken_) {
      awoken_ = true;
      if (playOnAwake) play(false);
    }
  } else if (!active && registered_) {
    scene()->system<ParticleWorld>().remove(this);
    registered_ = false;
  }
}

void ParticleSystem::onRemoved() {
  if (registered_ && scene())
    if (auto* w = scene()->findSystem<ParticleWorld>()) w->remove(this);
  registered_ = false;
}

// --- ParticleWorld ---

struct ParticleWorld::Pass {
  MaterialPtr material;
  int layer = 0;
  GpuBuffer vbo, ibo;
  std::uint32_t capQuads = 0;
};

ParticleWorld::ParticleWorld(Scene& scene) : scene_(scene) {
  defaultMaterial_ = std::make_shared<Material>(particleShader());
  defaultMaterial_->name = "particles";
  collectSub_ = scene.system<Renderer>().onCollect.subscribe([this] { collect(); });
}

ParticleWorld::~ParticleWorld() = default;

void ParticleWorld::add(ParticleSystem* s) {
  for (auto& r : systems_)
    if (r.get() == s) return;
  systems_.emplace_back(s);
}

void ParticleWorld::remove(ParticleSystem* s) {
  std::erase_if(systems_, [s](const Ref<ParticleSystem>& r) { return !r || r.get() == s; });
}

void ParticleWorld::animate(float dt) {
  std::erase_if(systems_, [](const Ref<ParticleSystem>& r) { return !r; });
  // By index: a system may start another (or be removed) while we go.
  for (std::size_t i = 0; i < systems_.size(); ++i)
    if (ParticleSystem* s = systems_[i].get()) s->simulate(dt);
}

void ParticleWorld::collect() {
  Renderer& r = scene_.system<Renderer>();
  RenderBackend& be = r.backend();
  if (&be != backend_) {
    passes_.clear();  // their buffers went with the old backend
    overlay_.reset();
    backend_ = &be;
  }
  overlayUsed_ = 0;
  Camera* cam = Camera::main();
  if (!cam) return;
  Vector3 right = cam->transform()->right(), up = cam->transform()->up();
  // One pass per material and layer; each system adds its particles to its pass.
  std::vector<std::pair<Pass*, std::vector<const ParticleSystem*>>> work;
  for (auto& ref : systems_) {
    const ParticleSystem* s = ref.get();
    if (!s || s->particles().empty() || s->overlay_) continue;
    const MaterialPtr& mat = s->material ? s->material : defaultMaterial_;
    int layer = s->gameObject()->layer();
    auto it = std::find_if(work.begin(), work.end(), [&](const auto& w) {
      return w.first->material == mat && w.first->layer == layer;
    });
    if (it == work.end()) {
      // Passes outlive the frame so that their buffers are reused. work can hold bare pointers
      // because growing passes_ moves the unique_ptrs, not the Pass objects.
      auto pit = std::find_if(passes_.begin(), passes_.end(),
                              [&](const auto& p) { return p->material == mat && p->layer == layer; });
      Pass* pass;
      if (pit == passes_.end()) {
        passes_.push_back(std::make_unique<Pass>());
        pass = passes_.back().get();
        pass->material = mat;
        pass->layer = layer;
      } else {
        pass = pit->get();
      }
      work.push_back({pass, {}});
      it = work.end() - 1;
    }
    it->second.push_back(s);
  }
  for (auto& [pass, list] : work) {
    std::size_t total = 0;
    for (const ParticleSystem* s : list) total += s->particles().size();
    scratch_.resize(total * 4);
    Vertex* out = scratch_.data();
    for (const ParticleSystem* s : list) {
      writeBillboards(*s, right, up, out);
      out += s->particles().size() * 4;
    }
    auto quads = static_cast<std::uint32_t>(scratch_.size() / 4);
    if (!quads) continue;
    if (!ensureCapacity(*pass, quads)) continue;
    std::size_t bytes = scratch_.size() * sizeof(Vertex);
    be.updateBuffer(pass->vbo, 0, scratch_.data(), bytes);
    r.countUpload(static_cast<std::int64_t>(bytes));
    r.submitWorld(pass->material, pass->vbo, pass->ibo, quads * 6, pass->layer);
  }
}

void ParticleWorld::writeBillboards(const ParticleSystem& s, Vector3 right, Vector3 up, Vertex* out) {
  bool local = s.simulationSpace == SimulationSpace::Local;
  const Matrix4x4& m = s.transform()->localToWorldMatrix();
  const float size0 = s.sizeOverLifetimeStart * 0.5f,
              sizeD = (s.sizeOverLifetimeEnd - s.sizeOverLifetimeStart) * 0.5f;
  const Color c0 = s.colorOverLifetimeStart, cD = s.colorOverLifetimeEnd + s.colorOverLifetimeStart * -1;
  static constexpr Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (const auto& p : s.particles()) {
    float u = p.age / p.lifetime;
    // The multipliers are already halved, giving a half-width. Size 2 shrinking from 1 to 0 has 2
    // * (0.5 - 0.25) = 0.5 at mid-life, a quad 1 wide.
    float half = p.size * (size0 + sizeD * u);
    Color32 c32 = Color32::from(p.color * (c0 + cD * u));
    // Only the centre goes through the matrix, so the object's scale spreads local particles apart
    // without resizing their quads.
    Vector3 centre = local ? m.multiplyPoint3x4(p.position) : p.position;
    Vector3 rx = right * half, ry = up * half;
    // Bottom left, top left, top right, bottom right: the order must match uvs and the index
    // pattern in ensureCapacity.
    const Vector3 corners[4] = {centre - rx - ry, centre - rx + ry, centre + rx + ry, centre + rx - ry};
    for (int k = 0; k < 4; ++k, ++out) {
      out->position = corners[k];
      out->normal = {0, 0, -1};
      out->uv = out->uv2 = uvs[k];
      out->color = c32;
    }
  }
}

bool ParticleWorld::ensureCapacity(Pass& pass, std::uint32_t quads) {
  if (quads <= pass.capQuads && pass.vbo) return true;
  Renderer& r = scene_.system<Renderer>();
  RenderBackend& be = r.backend();
  if (pass.vbo) be.destroyBuffer(pass.vbo);
  if (pass.ibo) be.destroyBuffer(pass.ibo);
  // The spare half avoids a rebuild at each small rise: 100 quads get room for 256, 300 for 450.
  // The old vertices are gone, so callers write theirs after this call.
  pass.capQuads = std::max<std::uint32_t>(256, quads + quads / 2);
  pass.vbo =
      be.createBuffer(BufferKind::Vertex, static_cast<std::size_t>(pass.capQuads) * 4 * sizeof(Vertex));
  std::vector<std::uint32_t> idx(static_cast<std::size_t>(pass.capQuads) * 6);
  for (std::uint32_t q = 0; q < pass.capQuads; ++q) {
    const std::uint32_t b = q * 4;
    // Two triangles per quad; quad 1 gives 4, 5, 6, 6, 7, 4. The pattern doesn't depend on the
    // particles, so indices are uploaded only when the buffers grow.
    const std::uint32_t pattern[6] = {b, b + 1, b + 2, b + 2, b + 3, b};
    std::copy(pattern, pattern + 6, idx.begin() + q * 6);
  }
  pass.ibo = be.createBuffer(BufferKind::Index, idx.size() * sizeof(std::uint32_t));
  be.updateBuffer(pass.ibo, 0, idx.data(), idx.size() * sizeof(std::uint32_t));
  r.countUpload(static_cast<std::int64_t>(idx.size() * sizeof(std::uint32_t)));
  return static_cast<bool>(pass.vbo);
}

void ParticleWorld::setOverlayDrawn(ParticleSystem* s, bool overlay) {
  if (s) s->overlay_ = overlay;
}

void ParticleWorld::drawNow(ParticleSystem* s, const Camera& camera) {
  if (!s || s->particles().empty()) return;
  Renderer& r = scene_.system<Renderer>();
  if (&r.backend() != backend_) {
    passes_.clear();
    overlay_.reset();
    backend_ = &r.backend();
  }
  if (!overlay_) overlay_ = std::make_unique<Pass>();
  auto quads = static_cast<std::uint32_t>(s->particles().size());
  // Earlier draws of this frame keep their part of the buffer; a full one starts over larger.
  if (overlayUsed_ + quads > overlay_->capQuads) {
    ensureCapacity(*overlay_, overlayUsed_ + quads);
    overlayUsed_ = 0;
  }
  scratch_.resize(static_cast<std::size_t>(quads) * 4);
  writeBillboards(*s, camera.transform()->right(), camera.transform()->up(), scratch_.data());
  std::size_t bytes = scratch_.size() * sizeof(Vertex);
  r.backend().updateBuffer(overlay_->vbo, static_cast<std::size_t>(overlayUsed_) * 4 * sizeof(Vertex),
                           scratch_.data(), bytes);
  r.countUpload(static_cast<std::int64_t>(bytes));
  const MaterialPtr& mat = s->material ? s->material : defaultMaterial_;
  // Index overlayUsed_ * 6 is the first that names vertex overlayUsed_ * 4, where this draw was
  // written. The model matrix is identity because the corners are already in world space.
  r.drawBuffers(mat, overlay_->vbo, overlay_->ibo, overlayUsed_ * 6, quads * 6, Matrix4x4::identity(),
                camera.projectionMatrix() * camera.worldToCameraMatrix());
  overlayUsed_ += quads;
}

}  // namespace platform
