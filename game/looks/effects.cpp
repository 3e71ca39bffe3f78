/*
 * Makes the crown and the gem as meshes and the other effects as particle systems, with the scene
 * objects set up inside Template callbacks when a copy is made. The one-shot effects go through
 * burst(), which turns off steady emission so that their burst lists decide what appears. The
 * confetti has two stages: its template creates the emitters, then ConfettiFrame fits them to the
 * camera on enable, moves them under a holder in the camera's canvas if it finds one, and realigns
 * that holder in each lateUpdate.
 */
#include "game/looks/effects.h"

#include <cmath>

#include "game/looks/shapes.h"
#include "match/gameManager.h"
#include "platform/render/particleSystem.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace grazers {

using namespace platform;

namespace {

// Makes a new material per call, so the crown and the diamond can have different outline widths,
// while copies of one template share theirs.
MaterialPtr toonMaterial(const char* name, float outline) {
  auto m = std::make_shared<Material>(Shaders::toon());
  m->name = name;
  m->setFloat("_Outline", outline);
  m->setColor("_OutlineColor", {0.17f, 0.12f, 0.1f, 1});
  return m;
}

// One mesh on one object under root, drawn with the material.
Template meshTemplate(std::string name, MeshPtr mesh, MaterialPtr material) {
  return Template(std::move(name), [mesh, material](GameObject& root) {
    root.addComponent<MeshFilter>(mesh);
    root.addComponent<MeshRenderer>(material);
  });
}

// A burst effect: not looping; unless it plays on awake, quiet until the game plays it.
ParticleSystem* burst(GameObject& on, float duration, bool playOnAwake = false) {
  auto* ps = on.addComponent<ParticleSystem>();
  ps->looping = false;
  ps->playOnAwake = playOnAwake;
  ps->duration = duration;
  // With the steady rate at zero the caller has to fill `bursts`, or nothing is emitted.
  ps->rateOverTime = 0;
  return ps;
}

// The rotation is relative to the parent, so a turn already on the parent adds to it; the default
// of zeros leaves the child aligned with the parent.
GameObject* child(GameObject& parent, const char* name, Vector3 euler = {}) {
  GameObject* c = parent.scene()->createObject(name, parent.transform());
  c->transform()->setLocalRotation(Quaternion::euler(euler));
  return c;
}

// Cone emitters point along their +z; these turn it.
const Vector3 kUp{-90, 0, 0};
// Circle emitters spread in their x-y plane; this lays it on the ground.
const Vector3 kFlat{90, 0, 0};

}  // namespace

Template crownTemplate() {
  const Color gold{1.0f, 0.82f, 0.25f, 1}, ruby{0.9f, 0.15f, 0.25f, 1}, sapphire{0.2f, 0.45f, 0.95f, 1};
  shapes::Builder b;
  auto band = shapes::cylinder(20);
  auto spike = shapes::cone(10);
  auto ball = shapes::sphere(10, 6);
  b.add(*band, {0, 0.035f, 0}, Quaternion::identity(), {0.2f, 0.07f, 0.2f}, gold);
  for (int i = 0; i < 5; ++i) {
    float a = 2 * Mathf::pi * i / 5;
    Vector3 rim{std::sin(a) * 0.085f, 0, std::cos(a) * 0.085f};
    // The spikes start at height 0.065, just under the band's top at 0.07, so no gap shows between
    // them.
    b.add(*spike, rim + Vector3{0, 0.1f, 0}, Quaternion::identity(), {0.06f, 0.07f, 0.06f}, gold);
    b.add(*ball, rim + Vector3{0, 0.14f, 0}, Quaternion::identity(), {0.03f, 0.03f, 0.03f}, gold);
    // Scaling the rim by 1.2 puts the jewels 0.102 from the axis, at the band's outer face of 0.1,
    // so they stick out. Even steps are ruby and odd ones sapphire.
    b.add(*ball, rim * 1.2f + Vector3{0, 0.035f, 0}, Quaternion::identity(), {0.035f, 0.035f, 0.02f},
          i % 2 ? sapphire : ruby);
  }
  return meshTemplate("crown", b.build("crown"), toonMaterial("crown", 0.15f));
}

Template diamondLookTemplate() {
  const Color gem{0.1f, 0.6f, 0.95f, 1}, light{0.3f, 0.85f, 1.0f, 1};
  shapes::Builder b;
  auto facet = shapes::cone(8);
  // A short crown over a long pavilion, as a cut gem is drawn.
  b.add(*facet, {0, 0.57f, 0}, Quaternion::identity(), {0.4f, 0.14f, 0.4f}, light);
  // The half turn points this cone down. Its base, at 0.39 + 0.11 = 0.50, meets the upper cone's
  // base at 0.57 - 0.07 = 0.50; a change to either height must move its centre by half as much to
  // keep them joined.
  b.add(*facet, {0, 0.39f, 0}, Quaternion::euler(180, 0, 0), {0.4f, 0.22f, 0.4f}, gem);
  return meshTemplate("diamond", b.build("diamond"), toonMaterial("diamond", 0.2f));
}

Template grassSprayTemplate(Color grass, Color tip) {
  return Template("grassParticle", [grass, tip](GameObject& root) {
    // The turn sits on the root itself, so code that sets the root's local rotation later must
    // keep it, or the blades fly sideways.
    root.transform()->setLocalRotation(Quaternion::euler(kUp));
    auto* ps = root.addComponent<ParticleSystem>();
    ps->looping = true;
    ps->duration = 1;
    ps->simulationSpace = SimulationSpace::World;
    ps->rateOverTime = 45;
    ps->shape = ParticleShape::Cone;
    ps->angle = 35;
    ps->radius = 0.05f;
    ps->startLifetime = {0.3f, 0.55f};
    ps->startSpeed = {1.5f, 2.8f};
    ps->startSize = {0.06f, 0.12f};
    ps->startColor = grass;
    ps->startColor2 = tip;
    ps->gravityModifier = 1.2f;
    ps->sizeOverLifetimeEnd = 0.5f;
    // At 45 a second and at most 0.55 s of life about 25 blades are alive at once, well under this
    // cap.
    ps->maxParticles = 80;
  });
}

Template crowdJoinEffectTemplate() {
  const Color gold{1.0f, 0.85f, 0.3f, 1}, white{1, 1, 0.9f, 1};
  return Template("addCrowdEffect", [gold, white](GameObject& root) {
    // Local space, so the sparkle stays with the leader; positions and speeds are a third of
    // what shows, sizes are in world units.
    auto* ps = burst(root, 0.6f);
    // Two waves, 16 sparkles at once and 8 more after 0.15 s, both inside the 0.6 s duration.
    ps->bursts = {{0, 16}, {0.15f, 8}};
    ps->shape = ParticleShape::Sphere;
    // At the leader's scale of 3 this radius shows as 0.3 and the top speed of 0.9 as 2.7.
    ps->radius = 0.1f;
    ps->startSpeed = {0.5f, 0.9f};
    ps->startLifetime = {0.5f, 0.8f};
    ps->startSize = {0.12f, 0.22f};
    ps->startColor = gold;
    ps->startColor2 = white;
    // Negative gravity lets the sparkles drift upwards instead of falling.
    ps->gravityModifier = -0.05f;
    ps->sizeOverLifetimeEnd = 0.2f;
    auto* ring = burst(*child(root, "ring", kFlat), 0.4f);
    ring->bursts = {{0, 20}};
    ring->shape = ParticleShape::Circle;
    ring->radius = 0.05f;
    ring->startSpeed = 1.0f;
    ring->startLifetime = {0.3f, 0.4f};
    ring->startSize = 0.1f;
    ring->startColor = {0.75f, 1.0f, 0.6f, 1};
    ring->startColor2 = white;
    ring->colorOverLifetimeEnd = {1, 1, 1, 0};
  });
}

Template bodySlamTemplate() {
  return Template("bodySlam", [](GameObject& root) {
    // This turn carries over to children, which is why the stars use -180: 90 - 180 = -90, the
    // same as kUp.
    root.transform()->setLocalRotation(Quaternion::euler(kFlat));
    auto* dust = burst(root, 0.5f);
    dust->bursts = {{0, 22}};
    dust->shape = ParticleShape::Circle;
    dust->radius = 0.2f;
    dust->startSpeed = {2.5f, 4.0f};
    dust->startLifetime = {0.25f, 0.45f};
    dust->startSize = {0.25f, 0.45f};
    dust->startColor = {0.85f, 0.78f, 0.64f, 0.9f};
    dust->startColor2 = {0.95f, 0.92f, 0.85f, 0.9f};
    // The dust grows while its alpha falls to zero, so the ring thins out instead of stopping at a
    // hard edge.
    dust->sizeOverLifetimeStart = 0.6f;
    dust->sizeOverLifetimeEnd = 1.6f;
    dust->colorOverLifetimeEnd = {1, 1, 1, 0};
    // Under the flat ring's turn, straight up is the child's -90 about x again from there.
    auto* stars = burst(*child(root, "stars", {-180, 0, 0}), 0.6f);
    stars->bursts = {{0, 7}};
    stars->shape = ParticleShape::Cone;
    stars->angle = 40;
    stars->startSpeed = {2.5f, 4.0f};
    stars->startLifetime = 0.5f;
    stars->startSize = {0.12f, 0.18f};
    stars->startColor = {1, 0.9f, 0.2f, 1};
    stars->startColor2 = {1, 1, 0.85f, 1};
    stars->gravityModifier = 1.5f;
  });
}

Template deathEffectTemplate() {
  return Template("dieEffect", [](GameObject& root) {
    // Both systems of this effect pass true, because each has its own play-on-awake flag and
    // nothing here starts the child through its parent.
    auto* puff = burst(root, 1, true);
    puff->bursts = {{0, 18}};
    puff->shape = ParticleShape::Sphere;
    puff->radius = 0.2f;
    puff->startSpeed = {0.8f, 1.8f};
    puff->startLifetime = {0.5f, 0.9f};
    puff->startSize = {0.35f, 0.6f};
    puff->startColor = {1, 1, 1, 0.95f};
    puff->startColor2 = {0.85f, 0.85f, 0.9f, 0.95f};
    puff->sizeOverLifetimeStart = 0.5f;
    puff->sizeOverLifetimeEnd = 1.4f;
    puff->colorOverLifetimeEnd = {1, 1, 1, 0};
    puff->gravityModifier = -0.1f;
    auto* sparks = burst(*child(root, "sparkles"), 1, true);
    // The sparks come 0.05 s after the smoke. Their child needs no turn, since a sphere emits in
    // all directions.
    sparks->bursts = {{0.05f, 10}};
    sparks->shape = ParticleShape::Sphere;
    sparks->radius = 0.1f;
    sparks->startSpeed = {2, 3};
    sparks->startLifetime = {0.4f, 0.6f};
    sparks->startSize = {0.08f, 0.12f};
    sparks->startColor = {1, 0.9f, 0.5f, 1};
    sparks->startColor2 = Color::white();
    sparks->gravityModifier = 0.5f;
  });
}

namespace {

// The confetti's emitters, their colours and their slant towards the middle of the view.
struct ConfettiGun {
  // Also the name of the emitter's object: the template creates the child under it and
  // ConfettiFrame finds it by it, so the names must stay unique.
  const char* name;
  float side;  // -1 left, +1 right
  Color a, b;
};
const ConfettiGun kGuns[] = {
    {"confettiL1", -1, {0.95f, 0.25f, 0.3f, 1}, {1.0f, 0.85f, 0.2f, 1}},
    {"confettiL2", -1, {0.25f, 0.55f, 1.0f, 1}, {0.3f, 0.95f, 0.6f, 1}},
    {"confettiR1", 1, {1.0f, 0.5f, 0.85f, 1}, {0.65f, 0.35f, 1.0f, 1}},
    {"confettiR2", 1, {1.0f, 0.6f, 0.15f, 1}, {0.35f, 0.9f, 1.0f, 1}},
};
// The view height the throw is tuned for (an orthographic size of 12).
constexpr float kTunedHalfHeight = 12;

}  // namespace

Template levelCompleteFxTemplate() {
  return Template("levelCompleteFx", [](GameObject& root) {
    for (const ConfettiGun& g : kGuns) {
      auto* ps = child(root, g.name)->addComponent<ParticleSystem>();
      ps->looping = true;
      ps->duration = 1.5f;
      ps->rateOverTime = 18;
      ps->bursts = {{0, 25}};
      ps->shape = ParticleShape::Cone;
      ps->angle = 18;
      ps->radius = 0.3f;
      // Speed, size and gravity here are the values for the tuned view height.
      // ConfettiFrame::onEnable overwrites them with the same numbers times its scale, so a change
      // has to be made in both places.
      ps->startSpeed = {16, 23};
      ps->startLifetime = {1.6f, 2.4f};
      ps->startSize = {0.3f, 0.5f};
      ps->startColor = g.a;
      ps->startColor2 = g.b;
      ps->gravityModifier = 1.1f;
      // Steady emission keeps up to 18 x 2.4, about 43 pieces, alive, so the cap leaves ample room
      // for the bursts of 25.
      ps->maxParticles = 200;
    }
    // Added after the emitters, so that they exist when onEnable looks them up by name.
    root.addComponent<ConfettiFrame>();
  });
}

// Fits the emitters to the view first, then moves them into the canvas. The fit is tried on each
// enable, but the move happens once, as holder_ marks it done.
void ConfettiFrame::onEnable() {
  Camera* cam = gameObject()->getComponentInParent<Camera>();
  float halfH = cam && cam->orthographic ? cam->orthographicSize : kTunedHalfHeight;
  // Without a camera the view is taken as 9:16 upright: a half height of 12 gives a half width of
  // 6.75.
  float halfW = halfH * (cam ? cam->aspect() : 0.5625f);
  // Speed and gravity both grow by k, so the height of the throw, speed squared over gravity,
  // grows by k too and fills the same share of the view. A size of 18 gives k = 1.5 and speeds of
  // 24 to 34.5.
  float k = halfH / kTunedHalfHeight;
  for (const ConfettiGun& g : kGuns) {
    Transform* t = transform()->find(g.name);
    auto* ps = t ? t->gameObject()->getComponent<ParticleSystem>() : nullptr;
    // An emitter that is no longer a child here, as after the move to the holder, is skipped and
    // keeps its placement.
    if (!ps) continue;
    float side = g.side;
    // In the camera's frame: a little in front of it, at the bottom corner, thrown up and in.
    t->setLocalPosition({side * halfW * 0.95f, -halfH * 1.05f, 5});
    // Turns the cone's +z upwards and about 19 degrees inwards; the left side, -1, leans towards
    // +x. The up hint is -z because the usual +y is too close to the throw's own direction.
    t->setLocalRotation(Quaternion::lookRotation(Vector3{-side * 0.35f, 1, 0}.normalized(), {0, 0, -1}));
    ps->startSpeed = {16 * k, 23 * k};
    ps->startSize = {0.3f * k, 0.5f * k};
    ps->gravityModifier = 1.1f * k;
  }
  if (holder_ || !cam) return;
  Canvas* top = nullptr;
  for (Canvas* c : scene()->findObjectsOfType<Canvas>())
    if (c->renderMode == CanvasRenderMode::CameraSpace && c->camera() == cam &&
        c->gameObject()->activeInHierarchy())
      top = c;
  // With no matching canvas the emitters stay under this object and holder_ stays empty, so the
  // next enable tries again.
  if (!top) return;
  // Over the won panel's dim and under its card, where there is one; else over the whole canvas.
  Transform* under = top->transform();
  if (gameManager* gm = scene()->findObjectOfType<gameManager>())
    if (GameObject* panel = gm->levelCompletePanel.get(); panel && panel->activeInHierarchy())
      under = panel->transform();
  // Must be set before align(), which does nothing without a camera.
  camera_ = cam->transform();
  holder_ = scene()->createObject("Celebration", under);
  // Siblings draw in order, so first place puts the confetti behind the panel's other children.
  // Directly under the canvas the holder stays last and draws over the rest.
  if (under != top->transform()) holder_->transform()->setSiblingIndex(0);
  align();
  for (const ConfettiGun& g : kGuns)
    if (Transform* t = transform()->find(g.name)) {
      // The placement was worked out in the camera's frame and the holder copies that frame, so
      // the local values carry over unchanged.
      Vector3 p = t->localPosition();
      Quaternion q = t->localRotation();
      t->setParent(holder_->transform(), false);
      t->setLocalPosition(p);
      t->setLocalRotation(q);
    }
}

// Writes the pose or the scale only where it differs, so a camera at rest causes no transform
// changes. Does nothing once the holder, its parent or the camera is gone.
void ConfettiFrame::align() {
  Transform* h = holder_ ? holder_->transform() : nullptr;
  Transform* cam = camera_.get();
  if (!h || !cam || !h->parent()) return;
  // The canvas is scaled to its reference resolution; the holder undoes that, so the throw is
  // in world units as it was under the camera.
  if (!(h->position() == cam->position()) || !(h->rotation() == cam->rotation()))
    h->setPositionAndRotation(cam->position(), cam->rotation());
  Vector3 ps = h->parent()->lossyScale();
  // A parent scale of 0.02 gives 50, and the two multiply to 1. A scale of practically zero gives
  // 1, which avoids a division by zero.
  auto inv = [](float v) { return std::abs(v) > 1e-12f ? 1.0f / v : 1.0f; };
  Vector3 want{inv(ps.x), inv(ps.y), inv(ps.z)};
  Vector3 ls = h->localScale();
  if (!(ls.x == want.x && ls.y == want.y && ls.z == want.z)) h->setLocalScale(want);
}

// Runs after the frame's updates, so the holder follows the place the camera has reached in this
// frame.
void ConfettiFrame::lateUpdate() { align(); }

// The holder hangs under the canvas, not under this object, so it has to be destroyed here, and
// the emitters go with it. The reference is empty if the canvas took the holder down first.
void ConfettiFrame::onDestroy() {
  if (GameObject* h = holder_.get()) scene()->destroy(h);
}

}  // namespace grazers
