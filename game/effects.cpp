/*
 * Makes two templates, a crown and a gem, from stretched and coloured cylinders, cones and
 * spheres. Each function bakes its pieces into one mesh and hands it, with a toon material of its
 * own, to a shared helper. The mesh is built when the function is called, not at each instantiate.
 */
#include "game/effects.h"

#include <cmath>

#include "game/shapes.h"
#include "platform/render/render.h"

namespace grazers {

using namespace platform;

namespace {

MaterialPtr toonMaterial(const char* name, float outline) {
  auto m = std::make_shared<Material>(Shaders::toon());
  m->name = name;
  m->setFloat("_Outline", outline);
  m->setColor("_OutlineColor", {0.17f, 0.12f, 0.1f, 1});
  return m;
}

// One mesh on one object under root, drawn with the material.
Template meshTemplate(std::string name, MeshPtr mesh, MaterialPtr material) {
  // The lambda holds shared pointers, so the mesh and material live on after this call and go to
  // each object made from the template.
  return Template(std::move(name), [mesh, material](GameObject& root) {
    root.addComponent<MeshFilter>(mesh);
    root.addComponent<MeshRenderer>(material);
  });
}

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
    b.add(*spike, rim + Vector3{0, 0.1f, 0}, Quaternion::identity(), {0.06f, 0.07f, 0.06f}, gold);
    b.add(*ball, rim + Vector3{0, 0.14f, 0}, Quaternion::identity(), {0.03f, 0.03f, 0.03f}, gold);
    // Even i gives ruby, odd sapphire: of the five, 4 and 0 are neighbours and both ruby.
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
  // Turned over, this cone runs down from 0.5 to 0.28, so its base meets the upper cone's at 0.5.
  b.add(*facet, {0, 0.39f, 0}, Quaternion::euler(180, 0, 0), {0.4f, 0.22f, 0.4f}, gem);
  return meshTemplate("diamond", b.build("diamond"), toonMaterial("diamond", 0.2f));
}

}  // namespace grazers
