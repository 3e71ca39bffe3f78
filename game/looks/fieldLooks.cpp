/*
 * Turns an Environment into materials, chunk templates, a configured cutter and a floor.
 * fieldLooks() has to run first, because addField() and addFloor() both take its result and share
 * its materials. One index links the parts: entry i of chunkLooks becomes grass material i, chunk
 * template i and the ID of the chunks made from it, so reordering the looks changes what an ID
 * stands for.
 */
#include "game/looks/fieldLooks.h"

#include <algorithm>

#include "field/cutter.h"
#include "field/soilChunk.h"
#include "game/looks/crowdColours.h"
#include "game/looks/fieldShaders.h"
#include "game/looks/shapes.h"
#include "match/gameManager.h"
#include "match/grazer.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace grazers {

using namespace platform;

FieldLooks fieldLooks(const Environment& env) {
  FieldLooks looks;
  for (std::size_t i = 0; i < env.chunkLooks.size(); ++i) {
    const ChunkLook& l = env.chunkLooks[i];
    // Each look needs its own material because the colours differ, while the walls of all kinds
    // share one soil material. _Tint is left at the shader's default.
    auto m = std::make_shared<Material>(grassShader());
    m->name = env.name + " grass " + std::to_string(i);
    m->setColor("_Color", l.grass);
    m->setColor("_TipColor", l.tip);
    m->setFloat("_Stripes", l.stripes);
    m->setFloat("_BladeScale", l.bladeScale);
    looks.grass.push_back(m);
  }
  looks.soil = std::make_shared<Material>(soilShader());
  looks.soil->name = env.name + " soil";
  looks.soil->setColor("_Color", env.soil.color);
  looks.soil->setColor("_DarkColor", env.soil.dark);
  looks.soil->setColor("_TopColor", env.soil.top);
  looks.ground = std::make_shared<Material>(Shaders::toon());
  looks.ground->name = env.name + " ground";
  looks.ground->setColor("_Color", env.soil.ground);
  return looks;
}

Template chunkTemplate(int id, const MaterialPtr& grass, const MaterialPtr& soil) {
  return Template("SoilChunk", [id, grass, soil](GameObject& root) {
    root.setLayer(kChunkLayer);
    // The filters here and on the bevel start without a mesh; the template supplies just the
    // components.
    root.addComponent<MeshFilter>();
    root.addComponent<MeshRenderer>(grass);
    root.addComponent<MeshCollider>();
    // The walls get an object of their own so that they can be drawn with the soil material beside
    // the grass on the root.
    GameObject* bevel = root.scene()->createObject("bevel", root.transform());
    bevel->addComponent<MeshFilter>();
    bevel->addComponent<MeshRenderer>(soil);
    auto* chunk = root.addComponent<soilChunk>();
    chunk->bevelObject = bevel;
    chunk->ID = id;
  });
}

std::vector<Template> chunkTemplates(const FieldLooks& looks) {
  std::vector<Template> all;
  for (std::size_t i = 0; i < looks.grass.size(); ++i)
    all.push_back(chunkTemplate(static_cast<int>(i), looks.grass[i], looks.soil));
  return all;
}

::cutter* addField(Scene& scene, Transform* parent, const Environment& env, const FieldLooks& looks) {
  GameObject* cutObj = scene.createObject("cutter", parent);
  cutObj->tag = "manager";
  auto* c = cutObj->addComponent<cutter>();
  c->soilParent = cutObj->transform();
  c->soilPrefab = chunkTemplates(looks);
  c->chunkWidth = env.chunkWidth;
  c->chunkHeight = env.chunkHeight;
  c->chunkDepth = env.chunkDepth;
  // A mask with one bit set, so layer 8 would give 256. It has to name the layer that
  // chunkTemplate() puts on its root.
  c->layerMask = 1 << kChunkLayer;
  c->levels = {env.levelText};
  // A claimed chunk takes its crowd's colour; the flower trail's claims (no crowd) take none.
  c->onClaim = [c](soilChunk& chunk, Transform* grazer) {
    // Read at each claim instead of captured, so the manager may be connected after this function
    // returns; until then claims leave the tint alone.
    const gameManager* gm = c->gameManagerScript.get();
    const std::string* crowd = findGrazer(grazer).crowd();
    // A missing manager or crowd gives -1, and the test below lets a negative index through
    // without a tint.
    const int k = gm && crowd ? gm->scoreBoard.indexOf(*crowd) : -1;
    if (k >= 0) chunk.setTint(crowdColour(k));
  };
  return c;
}

GameObject* addFloor(Scene& scene, Transform* parent, const Environment& env, const FieldLooks& looks) {
  Vector3 centre = env.centre();
  GameObject* floor = scene.createObject("Floor", parent);
  // With a thickness of 0.1 this centre puts the floor's top at height 0.
  floor->transform()->setPosition({centre.x, -0.05f, centre.z});
  // The disc's diameter is 1.6 times the longer side. Even a square field has a diagonal of just
  // 1.42 sides, so the corners stay covered: sides of 20 and 16 give 32.
  float reach = std::max(env.columns * env.chunkWidth, env.rows * env.chunkHeight) * 1.6f;
  floor->transform()->setLocalScale({reach, 0.1f, reach});
  floor->addComponent<MeshFilter>(shapes::cylinder(64));
  floor->addComponent<MeshRenderer>(looks.ground);
  return floor;
}

}  // namespace grazers
