#include "game/scenes/matchScene.h"

#include <algorithm>
#include <cmath>

#include "analytics/analytics.h"
#include "animals/AiScript.h"
#include "animals/minion.h"
#include "animals/pickups.h"
#include "animals/player.h"
#include "field/DisableFlowers.h"
#include "field/cutter.h"
#include "game/looks/animalModels.h"
#include "game/looks/decorations.h"
#include "game/looks/effects.h"
#include "game/looks/fieldLooks.h"
#include "game/looks/shapes.h"
#include "game/scenes/crowdBody.h"
#include "game/scenes/fieldFence.h"
#include "game/scenes/matchScreen.h"
#include "game/scenes/pausePanel.h"
#include "game/scenes/rivalMarks.h"
#include "game/scenes/settingsPanel.h"
#include "game/scenes/startMenuScreen.h"
#include "match/gameManager.h"
#include "menu/BuildNavMeshDynamically.h"
#include "menu/StartMenu.h"
#include "menu/camFollow.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/services/splineFollower.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"

namespace grazers {

using namespace platform;

namespace {

// An animal: its trigger on its crowd's layer, for fights and pickups, and its solid body
// (crowdBody.h). Leaders are kinematic and push their followers; followers are pushed.
void addBody(GameObject& go, int layer, bool leader) {
  go.tag = "crowdPlayer";
  go.setLayer(layer);
  auto* body = go.addComponent<Rigidbody>();
  body->setIsKinematic(leader);
  body->setUseGravity(false);
  auto* c = go.addComponent<SphereCollider>();
  c->setRadius(kBodyRadius);
  c->setIsTrigger(true);
  addCrowdBody(go, kBodyRadius);
}

// The crowds' body layers meet only themselves.
void crowdBodyLayers(Scene& s, const Content& content) {
  PhysicsWorld& world = s.system<PhysicsWorld>();
  auto own = [&](int crowdLayer) {
    const int body = bodyLayerOf(crowdLayer);
    for (int l = 0; l < 32; ++l) world.ignoreLayerCollision(body, l, l != body);
  };
  for (const Environment& env : content.environments) {
    own(env.player.layer);
    for (const RivalStart& r : env.rivals) own(r.layer);
  }
}

// Effects that play during the match draw from streams of their own, so that showing them
// leaves the match's random sequence (rivals' targets, diamonds) as it is.
GameObject* ownRandom(GameObject* effect, std::uint32_t seed) {
  for (ParticleSystem* p : effect->getComponentsInChildren<ParticleSystem>(true)) p->seed = seed * 7919 + 1;
  return effect;
}

GameObject* child(Scene& s, const char* name, Transform* parent, Vector3 at = {}) {
  GameObject* c = s.createObject(name, parent);
  c->transform()->setPosition(at);
  return c;
}

Template followerTemplate() {
  return Template("crowedPlayer", [](GameObject& root) {
    addBody(root, 0, false);
    root.scene()->createObject("AnimalRef", root.transform());
    root.addComponent<minion>();
  });
}

Template diamondTemplate() {
  Template look = diamondLookTemplate();
  return Template("diamond", [look](GameObject& root) {
    root.tag = "diamond";
    root.setLayer(kPickupLayer);
    auto* c = root.addComponent<SphereCollider>();
    c->setRadius(0.35f);
    c->setCenter({0, 0.5f, 0});
    c->setIsTrigger(true);
    root.addComponent<DiamondScript>();
    root.scene()->instantiate(look, root.transform());
  });
}

Template deathTemplate() {
  Template puff = deathEffectTemplate();
  return Template("dieEffect", [puff](GameObject& root) {
    root.scene()->instantiate(puff, root.transform());
    root.addComponent<DestroyDeathEffect>();
  });
}

// A trail rides its path under the field's cutter object (cutter > path > trail), mowing as it
// goes from the moment the field is laid out; its trigger, as wide as its hole, takes the flowers
// and diamonds on the way.
void addTrails(Scene& s, cutter& field, const Environment& env) {
  for (std::size_t i = 0; i < env.flowerTrails.size(); ++i) {
    const FlowerTrail& t = env.flowerTrails[i];
    GameObject* path = s.createObject("trail" + std::to_string(i), field.transform());
    GameObject* mower = s.createObject("mower", path->transform());
    auto* follower = mower->addComponent<SplineFollower>();
    std::vector<Vector3> points;
    for (const FieldPoint& p : t.points) points.push_back(p.at(1));
    follower->space = SplineFollower::Space::World;
    follower->setPoints(std::move(points));
    follower->speed = t.speed;
    mower->addComponent<Rigidbody>()->setIsKinematic(true);
    auto* reach = mower->addComponent<SphereCollider>();
    reach->setRadius(DisableFlowers::holeRadius);
    reach->setIsTrigger(true);
    mower->addComponent<DisableFlowers>();
  }
}

// What the animals walk on: the field's ground at grass height, with a margin around it.
void addGround(Scene& s, Transform* level, const Environment& env) {
  const float width = env.columns * env.chunkWidth, depth = env.rows * env.chunkHeight;
  const Vector3 centre = env.centre();
  GameObject* walkable = child(s, "Ground", level, {centre.x, 0.5f, centre.z});
  walkable->setLayer(kGroundLayer);
  walkable->addComponent<BoxCollider>()->setSize({width + 4, 1, depth + 4});
  auto* surface = walkable->addComponent<NavMeshSurface>();
  surface->useGeometry = NavMeshSurface::Geometry::PhysicsColliders;
  surface->layerMask = 1 << kGroundLayer;
  surface->agentRadius = 0.3f;
  // Built when the level first becomes active (LoadGame), so only the played level's ground.
  walkable->addComponent<BuildNavMeshDynamically>();
}

// The user's animal "Player", grazing `field`.
void addUser(Scene& s, Transform* level, const Environment& env, cutter& field) {
  const float width = env.columns * env.chunkWidth, depth = env.rows * env.chunkHeight;
  GameObject* p = child(s, "Player", level, env.player.position.at(1));
  p->transform()->setRotation(Quaternion::euler(0, env.player.yaw, 0));
  addBody(*p, env.player.layer, true);
  s.createObject("AnimalRef", p->transform());
  auto* user = p->addComponent<player>();
  user->speed = env.player.speed;
  user->grazzingRadius = env.player.grazzingRadius;
  user->grassLayer = 1 << kChunkLayer;
  user->playerLevelProgress = addProgressBar(s, p->transform(), crowdColour(0));
  // Blades of the field's own grass thrown up ahead of the user's animal while it grazes.
  const ChunkLook& grass = env.chunkLooks.empty() ? ChunkLook{} : env.chunkLooks[0];
  if (GameObject* spray = s.instantiate(grassSprayTemplate(grass.grass, grass.tip), level))
    user->grassParticle = ownRandom(spray, 3)->getComponent<ParticleSystem>();
  field.cutters.push_back(p->transform());
  // A unit of ground beyond the field's edge: enough to graze its last cells whole.
  auto* fence = p->addComponent<FieldFence>();
  fence->min = {-1, -1};
  fence->max = {width + 1, depth + 1};
}

// The rivals under "enemies", grazing `field`.
void addRivals(Scene& s, Transform* level, const Environment& env, cutter& field) {
  GameObject* enemies = s.createObject("enemies", level);
  enemies->setActive(false);  // the match controller lets them out once the mesh is built
  for (std::size_t i = 0; i < env.rivals.size(); ++i) {
    const RivalStart& r = env.rivals[i];
    GameObject* e = child(s, r.name.c_str(), enemies->transform(), r.position.at(1));
    e->transform()->setRotation(Quaternion::euler(0, r.yaw, 0));
    addBody(*e, r.layer, true);
    s.createObject("AnimalRef", e->transform());
    // The user's animal registers first, then the rivals in this order: each bar takes its row's colour.
    addProgressBar(s, e->transform(), crowdColour(1 + static_cast<int>(i)));
    auto* agent = e->addComponent<NavMeshAgent>();
    agent->setEnabled(false);  // the rival enables it once it stands on the mesh
    agent->speed = r.speed;
    agent->radius = 0.3f;
    auto* ai = e->addComponent<AiScript>();
    ai->playerName = r.name;
    ai->grazzingRadius = r.grazzingRadius;
    field.cutters.push_back(e->transform());
  }
}

// What lies on the field: the share markers, the diamonds and the trail flowers.
void addPickups(Scene& s, Transform* level, gameManager& gm, const Environment& env,
                const Template& diamond) {
  Template marker = shareMarkerLookTemplate();
  for (std::size_t i = 0; i < env.shareMarkers.size(); ++i) {
    GameObject* m = child(s, ("shareMarker" + std::to_string(i)).c_str(), level, env.shareMarkers[i].at(1));
    m->setLayer(kShareMarkerLayer);
    m->addComponent<BoxCollider>()->setSize({0.5f, 0.1f, 0.5f});
    s.instantiate(marker, m->transform());
  }
  for (const FieldPoint& d : env.diamonds) {
    GameObject* g = s.instantiate(diamond, level);
    g->transform()->setPosition(d.at(1));
    g->getComponent<DiamondScript>()->diamondTarget = gm.diamondTarget;
  }
  int variant = 0;
  for (const FlowerTrail& t : env.flowerTrails) {
    for (const FieldPoint& f : t.flowers) {
      GameObject* flower = child(s, "flower", level, f.at(1));
      flower->tag = "flowers";
      flower->setLayer(kPickupLayer);
      auto* c = flower->addComponent<SphereCollider>();
      c->setRadius(0.25f);
      c->setIsTrigger(true);
      s.instantiate(flowerLookTemplate(variant++), flower->transform());
    }
  }
}

void buildLevel(Scene& s, gameManager& gm, const Environment& env, int index, const Template& diamond) {
  GameObject* level = s.createObject("Level" + std::to_string(index));
  level->setActive(false);
  auto* rows = level->addComponent<BoardRowNames>();
  rows->board = gm.scoreBoardUI;
  for (const RivalStart& r : env.rivals) rows->rivals.push_back(r.name);
  gm.levels.push_back(level);
  gm.levelTime.push_back(static_cast<int>(std::lround(env.levelTime)));
  Transform* lt = level->transform();

  GameObject* ways = s.createObject("wayPoints", lt);
  for (std::size_t i = 0; i < env.wayPoints.size(); ++i)
    child(s, ("wayPoint" + std::to_string(i)).c_str(), ways->transform(), env.wayPoints[i].at(1));

  FieldLooks looks = fieldLooks(env);
  addGround(s, lt, env);
  // What shows under and around it, and the field.
  addFloor(s, lt, env, looks);
  cutter* field = addField(s, lt, env, looks);
  addTrails(s, *field, env);
  addUser(s, lt, env, *field);
  addRivals(s, lt, env, *field);
  addPickups(s, lt, gm, env, diamond);
  for (const Decoration& d : env.decoration)
    if (GameObject* o =
            s.instantiate(decorationTemplate(d.kind), d.position.at(0), Quaternion::euler(0, d.yaw, 0))) {
      o->transform()->setParent(lt);
      o->transform()->setLocalScale({d.scale, d.scale, d.scale});
    }
}

}  // namespace

void buildMatchScene(Scene& s, const Content& content) {
  const Environment& first = content.environments.at(0);
  crowdBodyLayers(s, content);
  // The rig carries the view's angle; the camera sits in it at (0, 0, 0), where its shake
  // returns to. The menu sees the field straight; the match turns it (MatchView).
  GameObject* rig = s.createObject("CameraRig");
  rig->transform()->setRotation(Quaternion::euler(55, 0, 0));
  rig->transform()->setPosition(first.player.position.at(1) - rig->transform()->forward() * 40);
  rig->addComponent<camFollow>()->speed = 5;
  rig->addComponent<MatchView>()->distance = 40;
  GameObject* camObj = s.createObject("Main Camera", rig->transform());
  camObj->tag = "MainCamera";
  auto* cam = camObj->addComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 7.5f;
  cam->backgroundColor = first.background;

  s.createObject("Analytics")->addComponent<analytics>();

  GameObject* managerObj = s.createObject("GameManager");
  auto* gm = managerObj->addComponent<gameManager>();
  gm->animals = animalModels(content.motions);
  gm->crowedPlayer = followerTemplate();
  gm->diamondPrefabe = diamondTemplate();
  gm->dieEffect = deathTemplate();
  gm->levelCompleteFx = levelCompleteFxTemplate();
  gm->percentageCountLayer = 1 << kShareMarkerLayer;
  gm->borderCubesLayer = 1 << kBorderLayer;
  // The shared effects, played where the match controller puts them.
  gm->bodySlam = ownRandom(s.instantiate(bodySlamTemplate()), 1)->getComponent<ParticleSystem>();
  gm->addCrowdEffect = ownRandom(s.instantiate(crowdJoinEffectTemplate()), 2)->getComponent<ParticleSystem>();

  GameObject* gamePlay = buildMatchScreen(s, *gm, content, *cam);
  s.createObject("RivalMarks")->addComponent<RivalMarks>()->canvas =
      gamePlay->transform()->parent()->gameObject()->getComponent<Canvas>();

  Template diamond = gm->diamondPrefabe;
  for (std::size_t i = 0; i < content.environments.size(); ++i)
    buildLevel(s, *gm, content.environments[i], static_cast<int>(i), diamond);

  buildStartMenu(s, *gm, content, gamePlay);

  settingsPanel* settings = buildSettingsPanel(s, *cam);
  buildPausePanel(gamePlay->transform(), *gm, *settings);
  if (auto* menu = s.findObjectOfType<StartMenu>(); menu && menu->settingButton)
    settings->addOpener(menu->settingButton->getComponent<Button>());
}

}  // namespace grazers
