#pragma once
// A small field in a real scene: a match controller, a cutter tagged "manager" that is its own
// chunks' parent (as the game's level objects are built), chunk templates with a surface mesh
// holder, a mesh collider on layer 8 and a bevel child with its own mesh holder, and grazers.
#include <memory>
#include <string>
#include <vector>

#include "animals/AiScript.h"
#include "animals/minion.h"
#include "animals/player.h"
#include "field/cutter.h"
#include "field/soilChunk.h"
#include "match/gameManager.h"
#include "platform/physics/physics.h"
#include "platform/render/meshRenderer.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"
#include "support/referenceCutter.h"

namespace fieldtest {

using namespace platform;

inline constexpr int kChunkLayer = 8;

// prefix followed by the number (spelled out this way, as "text" + std::to_string trips a false
// warning of the compiler).
inline std::string numbered(const char* prefix, int n) {
  std::string s(prefix);
  s += std::to_string(n);
  return s;
}

// Template `id`: its soilChunk carries ID = id and its bevel child is named "Bevel<id>", so a
// copy shows which template it came from.
inline Template chunkTemplate(int id, int layer = kChunkLayer, float px = 0, float py = 0) {
  return Template(numbered("Chunk", id), [=](GameObject& root) {
    root.setLayer(layer);
    root.addComponent<MeshFilter>();
    root.addComponent<MeshCollider>();
    GameObject* bevel = root.scene()->createObject(numbered("Bevel", id), root.transform());
    bevel->addComponent<MeshFilter>();
    auto* chunk = root.addComponent<soilChunk>();
    chunk->ID = id;
    chunk->px = px;
    chunk->py = py;
    chunk->bevelObject = bevel;
  });
}

struct FieldOptions {
  std::string level = "x";
  float chunkWidth = 1;
  float chunkHeight = 1;
  float chunkDepth = 0.5f;
  bool withManager = true;
  bool noLevelText = false;
  // The plain reference cut (support/referenceCutter.h) in place of the game's.
  bool reference = false;
  std::vector<Template> prefabs = {chunkTemplate(0), chunkTemplate(1), chunkTemplate(2)};
};

struct FieldScene {
  // Time is process-wide; each field starts from the same frame clock, so that fixed steps (and
  // their destroy flushes) fall on the same frames whatever ran before.
  bool timeReset = (Time::reset(), true);
  std::unique_ptr<Scene> scene = std::make_unique<Scene>();
  Runtime loop{*scene};
  gameManager* gm = nullptr;
  cutter* field = nullptr;

  explicit FieldScene(const FieldOptions& o = {}) {
    scene->build([&] {
      if (o.withManager) gm = scene->createObject("GameManager")->addComponent<gameManager>();
      GameObject* c = scene->createObject("cutter");
      c->tag = "manager";
      field = o.reference ? c->addComponent<referenceCutter>() : c->addComponent<cutter>();
      field->soilParent = c->transform();
      field->soilPrefab = o.prefabs;
      field->scale = 100;
      field->chunkWidth = o.chunkWidth;
      field->chunkHeight = o.chunkHeight;
      field->chunkDepth = o.chunkDepth;
      if (!o.noLevelText) field->levels = {o.level};
      field->layerMask = 1 << kChunkLayer;
    });
  }
  ~FieldScene() { scene.reset(); }

  // A grazer standing at (x, 1, z), on the grass surface.
  template <class T = AiScript>
  Transform* grazer(const std::string& identity, float x, float z, float radius, bool listed = true,
                    bool registered = true) {
    GameObject* go = scene->createObject(identity);
    go->transform()->setPosition({x, 1, z});
    if constexpr (!std::is_same_v<T, void>) {
      T* g = go->addComponent<T>();
      g->grazzingRadius = radius;
      g->playerName = identity;
      if (registered && gm) gm->scoreBoard.add(identity, 0);
    }
    if (listed) field->cutters.push_back(go->transform());
    return go->transform();
  }
  // A listed transform with no grazer behaviour.
  Transform* bystander(const std::string& name, float x, float z) { return grazer<void>(name, x, z, 0); }

  void frame(int n = 1) { loop.runFrames(n, 1.0f / 60); }

  // The chunks under the cutter in sibling order (creation order), active or not.
  std::vector<soilChunk*> chunks() const {
    std::vector<soilChunk*> out;
    for (Transform* t : field->transform()->children()) {
      if (auto* c = t->gameObject()->getComponent<soilChunk>()) out.push_back(c);
    }
    return out;
  }
  std::vector<soilChunk*> activeChunks() const {
    std::vector<soilChunk*> out;
    for (soilChunk* c : chunks())
      if (c->gameObject()->activeSelf()) out.push_back(c);
    return out;
  }
  double grassArea() const {
    double a = 0;
    for (soilChunk* c : activeChunks()) a += c->area;
    return a;
  }
  int claims(const std::string& identity) const { return gm ? gm->scoreBoard.count(identity) : 0; }
};

}  // namespace fieldtest

// Reaches the cutter's private polygon builders and the box cut, which nothing in the game calls.
struct CutterProbe {
  static field::Path holePos(cutter& c, platform::Vector2 endPos, platform::Vector2 startPos, float radius) {
    return c.getHolePos(endPos, startPos, radius);
  }
  static void cutBoxAt(cutter& c, platform::Vector3 pos, platform::Vector2 size, float angle) {
    c.cutBoxAt(pos, size, angle, false);
  }
};
