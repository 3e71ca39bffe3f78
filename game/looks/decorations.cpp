/*
 * Builds each prop by adding scaled, coloured copies of a few shared primitives to a
 * shapes::Builder, then wraps the finished mesh in a Template. The mesh is made when the template
 * is requested, and the template's callback holds it, so copies placed from one template share one
 * mesh. The primitives and the material are function-local statics, made on first use and shared
 * by the props.
 */
#include "game/looks/decorations.h"

#include <cmath>

#include "game/looks/shapes.h"
#include "platform/render/render.h"

namespace grazers {

using namespace platform;

namespace {

// Takes one byte per channel from the top down and sets alpha to 1: 0xFFB347 gives 255/255 = 1.0,
// 179/255 = 0.70 and 71/255 = 0.28.
constexpr Color rgb(unsigned hex) {
  return {((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f, 1};
}

const MeshPtr& ball() {
  static const MeshPtr m = shapes::sphere(12, 8);
  return m;
}
const MeshPtr& tube() {
  static const MeshPtr m = shapes::cylinder(12);
  return m;
}
const MeshPtr& spike() {
  static const MeshPtr m = shapes::cone(12);
  return m;
}

// Every prop draws with one vertex-coloured toon material and a thin outline.
const MaterialPtr& propMaterial() {
  // The lambda runs once, on the first call; a later change to this material would show on all
  // props at once.
  static const MaterialPtr m = [] {
    auto mat = std::make_shared<Material>(Shaders::toon());
    mat->name = "props";
    mat->setFloat("_Outline", 0.25f);
    mat->setColor("_OutlineColor", rgb(0x2B1E1A));
    return mat;
  }();
  return m;
}

// The callback captures the mesh pointer by value, which keeps the mesh alive after this function
// returns.
Template propTemplate(std::string name, MeshPtr mesh) {
  return Template(std::move(name), [mesh](GameObject& root) {
    root.addComponent<MeshFilter>(mesh);
    root.addComponent<MeshRenderer>(propMaterial());
  });
}

const Quaternion kNone = Quaternion::identity();

// The trunk spans heights 0 to 1.2 and the main ball starts at 1.0, so the overlap hides the
// joint.
MeshPtr tree() {
  shapes::Builder b;
  b.add(*tube(), {0, 0.6f, 0}, kNone, {0.3f, 1.2f, 0.3f}, rgb(0x8A5A3B));
  b.add(*ball(), {0, 1.7f, 0}, kNone, {1.6f, 1.4f, 1.6f}, rgb(0x4E9A3A));
  b.add(*ball(), {0.45f, 2.1f, 0.2f}, kNone, {1.0f, 0.9f, 1.0f}, rgb(0x5DAE45));
  b.add(*ball(), {-0.4f, 2.2f, -0.25f}, kNone, {0.9f, 0.8f, 0.9f}, rgb(0x66B84C));
  b.add(*ball(), {0.2f, 1.5f, 0.65f}, kNone, 0.25f * Vector3{1, 1, 1}, rgb(0xE2483D));  // an apple
  return b.build("tree");
}

// Each cone starts below the tip of the one under it: they span 0.65 to 1.95, 1.45 to 2.55 and
// 2.15 to 3.05.
MeshPtr pine() {
  shapes::Builder b;
  b.add(*tube(), {0, 0.4f, 0}, kNone, {0.28f, 0.8f, 0.28f}, rgb(0x7A4E33));
  b.add(*spike(), {0, 1.3f, 0}, kNone, {1.5f, 1.3f, 1.5f}, rgb(0x2F7A4F));
  b.add(*spike(), {0, 2.0f, 0}, kNone, {1.15f, 1.1f, 1.15f}, rgb(0x368A58));
  b.add(*spike(), {0, 2.6f, 0}, kNone, {0.75f, 0.9f, 0.75f}, rgb(0x3E9A62));
  return b.build("pine");
}

MeshPtr bush() {
  shapes::Builder b;
  b.add(*ball(), {0, 0.35f, 0}, kNone, {0.9f, 0.7f, 0.9f}, rgb(0x4A9440));
  b.add(*ball(), {0.4f, 0.3f, 0.1f}, kNone, {0.6f, 0.55f, 0.6f}, rgb(0x57A548));
  b.add(*ball(), {-0.35f, 0.28f, -0.1f}, kNone, {0.6f, 0.5f, 0.6f}, rgb(0x57A548));
  for (Vector3 at : {Vector3{0.15f, 0.66f, 0.3f}, Vector3{-0.25f, 0.55f, 0.3f}, Vector3{0.45f, 0.5f, 0.3f}})
    b.add(*ball(), at, kNone, 0.12f * Vector3{1, 1, 1}, rgb(0xF4D35E));  // blossoms
  return b.build("bush");
}

MeshPtr rock() {
  shapes::Builder b;
  b.add(*ball(), {0, 0.25f, 0}, Quaternion::euler(0, 0, 8), {1.0f, 0.55f, 0.8f}, rgb(0x9A9CA4));
  b.add(*ball(), {0.45f, 0.15f, 0.2f}, kNone, {0.5f, 0.32f, 0.45f}, rgb(0x8A8C94));
  return b.build("rock");
}

MeshPtr fence() {
  shapes::Builder b;
  const Color wood = rgb(0xC99A66);
  for (float x : {-1.0f, 0.0f, 1.0f}) b.add(*tube(), {x, 0.4f, 0}, kNone, {0.14f, 0.8f, 0.14f}, wood);
  // The turn about z lays the cylinder's long side along x, from -1.05 to 1.05, so the rails end
  // inside the outer posts, whose far faces are at 1.07.
  for (float y : {0.35f, 0.62f})
    b.add(*tube(), {0, y, 0}, Quaternion::euler(0, 0, 90), {0.08f, 2.1f, 0.08f}, rgb(0xB5875A));
  return b.build("fence");
}

MeshPtr hay() {
  shapes::Builder b;
  b.add(*tube(), {0, 0.4f, 0}, Quaternion::euler(0, 0, 90), {0.8f, 1.1f, 0.8f}, rgb(0xE8C45A));
  // The bands are 0.82 across against the bale's 0.8, so they stand out of its surface instead of
  // sharing it.
  for (float x : {-0.3f, 0.3f})
    b.add(*tube(), {x, 0.4f, 0}, Quaternion::euler(0, 0, 90), {0.82f, 0.06f, 0.82f}, rgb(0xB58E35));
  return b.build("hay");
}

// The tops of the layers lie at 0.04, 0.07 and 0.09, so no two of them share a plane and flicker.
MeshPtr pond() {
  shapes::Builder b;
  b.add(*tube(), {0, 0.02f, 0}, kNone, {2.6f, 0.04f, 1.9f}, rgb(0xB9A27A));
  b.add(*tube(), {0, 0.05f, 0}, kNone, {2.3f, 0.04f, 1.6f}, rgb(0x4FA8D8));
  b.add(*ball(), {0.6f, 0.07f, 0.2f}, kNone, {0.35f, 0.04f, 0.3f}, rgb(0x5DAE45));  // a lily pad
  return b.build("pond");
}

}  // namespace

// Matches the name exactly, including case, and builds a new mesh on each successful call; keep
// the returned template when placing many of one kind.
Template decorationTemplate(const std::string& kind) {
  struct Kind {
    const char* name;
    MeshPtr (*make)();
  };
  static const Kind kinds[] = {{"tree", tree},   {"pine", pine}, {"bush", bush}, {"rock", rock},
                               {"fence", fence}, {"hay", hay},   {"pond", pond}};
  for (const Kind& k : kinds)
    if (kind == k.name) return propTemplate(kind, k.make());
  return {};
}

Template flowerLookTemplate(int variant) {
  static const Color petals[] = {rgb(0xFF7EB6), rgb(0xFFFFFF), rgb(0xB58CFF), rgb(0xFFB347)};
  // The second modulo brings negative variants into range: -1 % 4 is -1, plus 4 is 3, so -1 picks
  // the last colour and 6 picks index 2.
  Color petal = petals[((variant % 4) + 4) % 4];
  shapes::Builder b;
  b.add(*tube(), {0, 0.12f, 0}, kNone, {0.03f, 0.24f, 0.03f}, rgb(0x3C8F3A));
  for (int i = 0; i < 5; ++i) {
    // The float pi comes before the division, so i / 5 is not cut to an integer; the petals stand
    // 72 degrees apart, the first towards +z.
    float a = 2 * Mathf::pi * i / 5;
    b.add(*ball(), {std::sin(a) * 0.07f, 0.27f, std::cos(a) * 0.07f}, kNone, {0.09f, 0.04f, 0.09f}, petal);
  }
  b.add(*ball(), {0, 0.285f, 0}, kNone, {0.07f, 0.05f, 0.07f}, rgb(0xFFD23F));
  return propTemplate("flower", b.build("flower"));
}

Template shareMarkerLookTemplate() {
  shapes::Builder b;
  auto band = shapes::ring(24, 0.7f);
  b.add(*band, {0, 0.03f, 0}, kNone, {0.5f, 1, 0.5f}, rgb(0xFFD23F));
  b.add(*ball(), {0, 0.05f, 0}, kNone, {0.16f, 0.05f, 0.16f}, rgb(0xFFF1A8));
  return propTemplate("shareMarker", b.build("shareMarker"));
}

}  // namespace grazers
