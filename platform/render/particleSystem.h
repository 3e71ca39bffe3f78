#pragma once
// Particle systems: emitters of short-lived billboards (sprays, bursts, confetti).
// A system plays from the start, stops emitting (its particles live out their lifetimes),
// and plays and stops the systems on its descendants with it. It emits by rate and by bursts
// at set times of its cycle, from a cone, a sphere or a circle, in its own (local) or in world
// space; each particle has a lifetime, speed, size and colour, and its size and colour change
// linearly over its life. Gravity pulls by gravityModifier x 9.81. Every system draws from its
// own seeded random stream (taken from the global stream when it starts playing, unless a seed
// is set), so a seeded run repeats exactly. All systems sharing a material draw as one batch.
//
//   auto* fx = go->addComponent<ParticleSystem>();
//   fx->looping = false;  fx->rateOverTime = 0;  fx->bursts = {{0, 30}};
//   fx->startSpeed = {2, 5};  fx->shape = ParticleShape::Sphere;  fx->gravityModifier = 1;
//   fx->play();   ...   fx->emissionEnabled = false;   fx->stop();
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/callbacks.h"
#include "platform/core/color.h"
#include "platform/core/frameSystem.h"
#include "platform/core/random.h"
#include "platform/render/backend.h"
#include "platform/render/material.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace platform {

class Scene;
class Camera;

enum class ParticleShape { Cone, Sphere, Circle };
enum class SimulationSpace { Local, World };

// A value picked uniformly between min and max for each particle (a constant when equal).
struct MinMax {
  float min = 0, max = 0;
  MinMax() = default;
  MinMax(float v) : min(v), max(v) {}  // NOLINT: a constant reads as a number
  MinMax(float lo, float hi) : min(lo), max(hi) {}
  float pick(Rng& rng) const { return min == max ? min : rng.range(min, max); }
};

struct ParticleBurst {
  float time = 0;  // seconds into each cycle
  int count = 0;
};

class ParticleSystem final : public Component {
 public:
  ParticleSystem() = default;

  // Main.
  float duration = 1;  // one cycle; a looping system repeats it
  bool looping = true;
  bool playOnAwake = true;
  MinMax startLifetime{1};
  MinMax startSpeed{5};
  MinMax startSize{0.25f};
  Color startColor = Color::white();
  Color startColor2 = Color::white();  // each particle takes a colour between the two
  float gravityModifier = 0;
  SimulationSpace simulationSpace = SimulationSpace::Local;
  int maxParticles = 1000;
  std::uint32_t seed = 0;  // 0: a seed from the global random stream at each play
  // Emission.
  bool emissionEnabled = true;
  float rateOverTime = 10;  // particles per second
  std::vector<ParticleBurst> bursts;
  // Shape, in the system's local axes: a cone opening along +z (angle in degrees, base
  // radius), a sphere (outwards from its centre), or a circle in the x-y plane (outwards).
  ParticleShape shape = ParticleShape::Cone;
  float angle = 25;
  float radius = 0.2f;
  // Over the lifetime: multipliers from birth to death.
  Color colorOverLifetimeStart = Color::white();
  Color colorOverLifetimeEnd = Color::white();
  float sizeOverLifetimeStart = 1;
  float sizeOverLifetimeEnd = 1;
  // What the billboards are drawn with (null: soft round dots).
  MaterialPtr material;

  // From the start of its cycle, with the systems on its descendants.
  void play(bool withChildren = true);
  // Stops emitting; the particles already out live on unless clear.
  void stop(bool withChildren = true, bool clear = false);
  void clear(bool withChildren = true);
  void emit(int count);
  bool isPlaying() const { return playing_; }
  // Playing or with particles still alive.
  bool isAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  float time() const { return time_; }

  struct Particle {
    Vector3 position;  // in the simulation space
    Vector3 velocity;
    float age = 0, lifetime = 1;
    float size = 1;
    Color color;
  };
  const std::vector<Particle>& particles() const { return particles_; }

  // Advances by dt seconds (the particle world calls it every frame).
  void simulate(float dt);

  void onActivationChanged(bool activeInHierarchy) override;
  void onRemoved() override;

 private:
  friend class ParticleWorld;
  void spawn(Rng& rng);
  bool overlay_ = false;  // drawn by an overlay pass, not with the world
  bool registered_ = false;
  bool awoken_ = false;
  bool playing_ = false;
  float time_ = 0;       // since play
  float emitCarry_ = 0;  // part of a particle owed by the rate
  std::vector<Particle> particles_;
  Rng rng_;
};

// The scene's particle system: advances every active system each frame and draws them.
class ParticleWorld final : public FrameSystem {
 public:
  explicit ParticleWorld(Scene& scene);
  ~ParticleWorld() override;
  ParticleWorld(const ParticleWorld&) = delete;
  ParticleWorld& operator=(const ParticleWorld&) = delete;

  void animate(float deltaTime) override;
  void add(ParticleSystem* s);
  void remove(ParticleSystem* s);
  // A system under a camera-space canvas is drawn by the UI in its place, not with the world.
  void setOverlayDrawn(ParticleSystem* s, bool overlay);
  // Draws one system's particles at once, facing the camera.
  void drawNow(ParticleSystem* s, const Camera& camera);
  // The material systems without one share.
  const MaterialPtr& defaultMaterial() const { return defaultMaterial_; }

 private:
  struct Pass;
  void collect();
  bool ensureCapacity(Pass& pass, std::uint32_t quads);
  static void writeBillboards(const ParticleSystem& s, Vector3 right, Vector3 up, Vertex* out);
  Scene& scene_;
  std::vector<Ref<ParticleSystem>> systems_;
  std::vector<std::unique_ptr<Pass>> passes_;
  MaterialPtr defaultMaterial_;
  RenderBackend* backend_ = nullptr;
  CallbackList<>::Subscription collectSub_;
  std::vector<Vertex> scratch_;
  std::unique_ptr<Pass> overlay_;  // one buffer for this frame's overlay draws, filled in turn
  std::uint32_t overlayUsed_ = 0;
};

}  // namespace platform
