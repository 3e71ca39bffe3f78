#pragma once
// A small match for tests, driven headless with a fixed frame time: the match controller with
// its templates (six animal models, the follower, a diamond, the death effect) and panels, a
// camera rig, one level object with a 10 x 10 field under its "cutter", the user's animal
// "Player", three rivals under "enemies", way points and share markers, and a diamond on the
// field. The store and the analytics backend are the fixture's own, in memory.
#include <memory>
#include <string>
#include <vector>

#include "analytics/analytics.h"
#include "animals/AiScript.h"
#include "animals/minion.h"
#include "animals/pickups.h"
#include "animals/player.h"
#include "field/cutter.h"
#include "field/fieldScene.h"
#include "match/gameManager.h"
#include "menu/BuildNavMeshDynamically.h"
#include "menu/camFollow.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/particleSystem.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"
#include "platform/services/haptics.h"
#include "platform/services/recordingAnalytics.h"
#include "platform/services/resources.h"
#include "platform/storage/storage.h"
#include "platform/ui/ui.h"
#include "platform/window/screen.h"

namespace matchtest {

using namespace platform;

inline constexpr int kPlayerLayer = 9;
inline constexpr int kRivalLayer0 = 10;  // rivals on 10, 11, 12
inline constexpr int kMarkerLayer = 20;
inline constexpr int kGrassLayer = fieldtest::kChunkLayer;
inline constexpr int kGroundLayer = 21;
inline const char* const kRivals[] = {"Rex", "Ivy", "Oz"};

// Idle, walk on the flag "walk", and a final fall on the trigger "death".
inline AnimatorControllerPtr animalController() {
  static AnimatorControllerPtr c = [] {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->parameters = {{"walk", AnimatorParameterType::Bool}, {"death", AnimatorParameterType::Trigger}};
    ctl->states = {{"idle", nullptr}, {"walk", nullptr}, {"death", nullptr}};
    ctl->transitions = {{"idle", "walk", {{"walk", true}}, 0},
                        {"walk", "idle", {{"walk", false}}, 0},
                        {"", "death", {{"death"}}, 0}};
    return ctl;
  }();
  return c;
}

// An animal model with the bone path the crown looks for; `id` tells copies apart.
inline Template animalTemplate(int id) {
  return Template(fieldtest::numbered("Animal", id), [id](GameObject& root) {
    Scene& s = *root.scene();
    GameObject* rig = s.createObject("Rig", root.transform());
    GameObject* r = s.createObject("root", rig->transform());
    s.createObject("body", r->transform());
    s.createObject(fieldtest::numbered("model", id), root.transform());
    root.addComponent<Animator>(animalController());
  });
}

// A label (or a bar) as a child UI element.
inline Text* label(const char* name, Transform* parent) {
  return createUiObject(name, parent)->addComponent<Text>();
}
inline UIImage* bar(const char* name, Transform* parent) {
  UIImage* i = createUiObject(name, parent)->addComponent<UIImage>();
  i->setType(ImageType::Filled);
  return i;
}
inline ParticleSystem* effect(Scene& s, const char* name) {
  auto* fx = s.createObject(name)->addComponent<ParticleSystem>();
  fx->playOnAwake = false;
  fx->looping = false;
  fx->duration = 0.5f;
  fx->startLifetime = 0.3f;
  return fx;
}

// A body that physics moves where its owner puts it, with a trigger sphere.
inline void addBody(GameObject& go, float radius, int layer, const char* tag = "crowdPlayer") {
  go.tag = tag;
  go.setLayer(layer);
  go.addComponent<Rigidbody>()->setIsKinematic(true);
  auto* c = go.addComponent<SphereCollider>();
  c->setRadius(radius);
  c->setIsTrigger(true);
}

inline Template followerTemplate() {
  return Template("Follower", [](GameObject& root) {
    addBody(root, 0.3f, 0);
    root.scene()->createObject("AnimalRef", root.transform());
    root.addComponent<minion>();
  });
}

inline Template diamondTemplate(float height = 1.4f) {
  return Template("Diamond", [height](GameObject& root) {
    root.transform()->setPosition({0, height, 0});
    auto* c = root.addComponent<SphereCollider>();
    c->setRadius(0.3f);
    c->setIsTrigger(true);
    root.tag = "diamond";
    root.addComponent<DiamondScript>();
  });
}

inline Template deathEffectTemplate() {
  return Template("DeathFx", [](GameObject& root) { root.addComponent<DestroyDeathEffect>(); });
}

struct MatchOptions {
  int rivals = 3;
  int animalModels = 6;
  int fieldSize = 10;
  std::vector<int> levelTime = {60};
  // Where the user's animal and the rivals stand (x, z), and the way points.
  Vector3 playerAt{5.5f, 1, 5.5f};  // one chunk under it, so no follower comes on its own
  std::vector<Vector3> rivalsAt = {{1.5f, 1, 1.5f}, {8.5f, 1, 1.5f}, {1.5f, 1, 8.5f}};
  // Clear of every animal's spawn point, so a rival coming back touches nobody.
  std::vector<Vector3> wayPoints = {{3, 1, 3}, {7, 1, 3}, {3, 1, 7}, {7, 1, 7}};
  std::vector<Vector3> markers = {};
  bool diamondOnField = true;
  // 0 keeps the rivals where they stand, for tests that must not see them fight.
  float rivalSpeed = 3;
  int screenWidth = 1080, screenHeight = 1920;
};

// Rivals that stand where they are put, so only a test's own contacts and counts happen.
inline MatchOptions stillRivals() {
  MatchOptions o;
  o.rivalSpeed = 0;
  return o;
}

struct MatchScene {
  bool timeReset = (Time::reset(), Haptics::clearRequests(), true);
  MemoryStore store;
  Storage::ScopedStore useStore{store};
  RecordingAnalytics events;
  Analytics::ScopedBackend useEvents{events};
  std::unique_ptr<Scene> scene = std::make_unique<Scene>();
  Runtime loop{*scene};
  MatchOptions options;

  gameManager* gm = nullptr;
  analytics* reporter = nullptr;
  Camera* camera = nullptr;
  camFollow* rigFollow = nullptr;
  NavMeshSurface* surface = nullptr;
  GameObject* level = nullptr;
  cutter* field = nullptr;
  ::player* user = nullptr;
  std::vector<AiScript*> rivals;
  GameObject* tutorial = nullptr;
  GameObject* wonPanel = nullptr;
  GameObject* lostPanel = nullptr;
  GameObject* joystick = nullptr;
  GameObject* coinCounter = nullptr;

  explicit MatchScene(MatchOptions o = {}) : options(std::move(o)) {
    analytics::instance.reset();
    // Class-wide, as on a fresh start of the app.
    BuildNavMeshDynamically::isBuildNavMes = false;
    Screen::setSize(options.screenWidth, options.screenHeight);
    Resources::setAssetsDirectory(GRAZERS_SOURCE_DIR "/assets");
    scene->registerBuilder(0, [this](Scene& s) { build(s); });
    scene->build([this] { build(*scene); });
  }
  ~MatchScene() {
    scene.reset();
    analytics::instance.reset();
    BuildNavMeshDynamically::isBuildNavMes = false;
    Screen::reset();
  }

  void build(Scene& s) {
    rivals.clear();
    GameObject* rig = s.createObject("CameraRig");
    rigFollow = rig->addComponent<camFollow>();
    rigFollow->speed = 5;
    GameObject* camObj = s.createObject("Main Camera", rig->transform());
    camObj->tag = "MainCamera";
    camera = camObj->addComponent<Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 8;

    GameObject* reporterObj = s.createObject("Analytics");
    reporter = reporterObj->addComponent<analytics>();

    GameObject* managerObj = s.createObject("GameManager");
    gm = managerObj->addComponent<gameManager>();
    for (int i = 0; i < options.animalModels; ++i) gm->animals.push_back(animalTemplate(i));
    gm->crowedPlayer = followerTemplate();
    gm->diamondPrefabe = diamondTemplate();
    gm->dieEffect = deathEffectTemplate();
    gm->levelCompleteFx = Template(
        "Confetti", [](GameObject& root) { root.addComponent<ParticleSystem>()->looping = false; }, false);
    gm->levelTime = options.levelTime;
    gm->percentageCountLayer = 1 << kMarkerLayer;

    GameObject* canvas = s.createObject("Canvas");
    canvas->addComponent<Canvas>();
    Transform* ui = canvas->transform();
    gm->levelLabel = label("LevelLabel", ui);
    gm->timeText = label("TimeText", ui);
    gm->timerProgress = bar("TimerProgress", ui);
    gm->poopText = label("CoinLabel", ui);
    gm->bodySlam = effect(s, "BodySlam");
    gm->addCrowdEffect = effect(s, "CrowdJoin");
    auto panel = [&](const char* name, const char* button) {
      GameObject* p = createUiObject(name, ui);
      if (button) createUiObject(button, p->transform())->setActive(false);
      p->setActive(false);
      return p;
    };
    tutorial = panel("TutorialPanel", nullptr);
    wonPanel = panel("LevelCompletePanel", "nextBtn");
    lostPanel = panel("GameOverPanel", "retryBtn");
    joystick = panel("Joystick", nullptr);
    coinCounter = createUiObject("CoinCounter", ui);
    coinCounter->getComponent<RectTransform>()->set({1, 1}, {1, 1}, {1, 1}, {-40, -40}, {100, 100});
    gm->tutorialPanel = tutorial;
    gm->levelCompletePanel = wonPanel;
    gm->gameOverPanel = lostPanel;
    gm->joysticCanvas = joystick;
    gm->diamondTarget = coinCounter->transform();
    GameObject* board = createUiObject("ScoreBoard", ui);
    board->getComponent<RectTransform>()->set({0, 1}, {0, 1}, {0, 1}, {20, -20}, {400, 400});
    gm->scoreBoardUI = board->transform();
    // Rows in sibling order make the slots 0 to 3, top to bottom.
    const char* rows[] = {kRivals[2], "Player", kRivals[0], kRivals[1]};
    for (int k = 0; k < 4; ++k) {
      GameObject* r = createUiObject(rows[k], board->transform());
      r->getComponent<RectTransform>()->set({0, 1}, {0, 1}, {0, 1}, {0, -100.0f * k}, {400, 90});
      createUiObject("MyAnimalIcon", r->transform());
      createUiObject("Death-Image", r->transform())->setActive(false);
      label("Percentage-Text", r->transform());
      label("Count-Text", r->transform());
    }
    gm->crown = s.createObject("Crown")->transform();

    // The level object starts inactive, as the scene keeps every level until LoadGame.
    level = s.createObject("Level0");
    level->setActive(false);
    gm->levels = {level};
    Transform* lt = level->transform();

    GameObject* ways = s.createObject("wayPoints", lt);
    for (size_t i = 0; i < options.wayPoints.size(); ++i)
      s.createObject(fieldtest::numbered("wp", static_cast<int>(i)), ways->transform())
          ->transform()
          ->setPosition(options.wayPoints[i]);

    // The walkable ground at grass height, under the field and a margin around it.
    GameObject* ground = s.createObject("Ground", lt);
    ground->setLayer(kGroundLayer);
    const float size = static_cast<float>(options.fieldSize);
    ground->transform()->setPosition({size / 2, 0.5f, size / 2});
    ground->addComponent<BoxCollider>()->setSize({size + 4, 1, size + 4});
    surface = ground->addComponent<NavMeshSurface>();
    surface->useGeometry = NavMeshSurface::Geometry::PhysicsColliders;
    surface->layerMask = 1 << kGroundLayer;
    surface->agentRadius = 0.3f;
    ground->addComponent<BuildNavMeshDynamically>();

    GameObject* cutObj = s.createObject("cutter", lt);
    cutObj->tag = "manager";
    field = cutObj->addComponent<cutter>();
    field->soilParent = cutObj->transform();
    field->soilPrefab = {fieldtest::chunkTemplate(0), fieldtest::chunkTemplate(1),
                         fieldtest::chunkTemplate(2)};
    std::string text;
    for (int r = 0; r < options.fieldSize; ++r) text += std::string(options.fieldSize, 'x') + "\n";
    field->levels = {text};
    field->layerMask = 1 << kGrassLayer;

    GameObject* p = s.createObject("Player", lt);
    p->transform()->setPosition(options.playerAt);
    addBody(*p, 0.4f, kPlayerLayer);
    s.createObject("AnimalRef", p->transform());
    user = p->addComponent<::player>();
    user->speed = 0.1f;
    user->grassLayer = 1 << kGrassLayer;
    user->playerPercenage = label("PlayerShare", ui);
    user->playerLevelProgress = bar("PlayerProgress", ui);
    user->grassParticle = effect(s, "GrassSpray");
    field->cutters.push_back(p->transform());

    GameObject* enemies = s.createObject("enemies", lt);
    enemies->setActive(false);
    for (int i = 0; i < options.rivals; ++i) {
      GameObject* e = s.createObject(kRivals[i], enemies->transform());
      e->transform()->setPosition(options.rivalsAt[i]);
      addBody(*e, 0.4f, kRivalLayer0 + i);
      s.createObject("AnimalRef", e->transform());
      GameObject* hb = s.createObject("HelthBarCanvas", e->transform());
      hb->addComponent<Canvas>(CanvasRenderMode::WorldSpace);
      hb->addComponent<RectTransform>();
      GameObject* pb = createUiObject("Progressbar", hb->transform());
      bar("progress", pb->transform());
      auto* agent = e->addComponent<NavMeshAgent>();
      agent->setEnabled(false);  // the rival enables it once it stands on the mesh
      agent->speed = options.rivalSpeed;
      agent->radius = 0.3f;
      AiScript* ai = e->addComponent<AiScript>();
      ai->playerName = kRivals[i];
      ai->playerPercenage = label(kRivals[i], ui);
      rivals.push_back(ai);
      field->cutters.push_back(e->transform());
    }

    for (size_t i = 0; i < options.markers.size(); ++i) {
      GameObject* m = s.createObject(fieldtest::numbered("marker", static_cast<int>(i)), lt);
      m->transform()->setPosition(options.markers[i]);
      m->setLayer(kMarkerLayer);
      m->addComponent<BoxCollider>()->setSize({0.5f, 0.1f, 0.5f});
    }
    if (options.diamondOnField) {
      GameObject* d = s.instantiate(gm->diamondPrefabe, lt);
      d->transform()->setPosition({7, 1.4f, 5});
      d->getComponent<DiamondScript>()->diamondTarget = gm->diamondTarget;
    }
  }

  // --- Driving.
  static constexpr float dt = 1.0f / 50;  // one physics step per frame
  void frame(int n = 1) { loop.runFrames(n, dt); }
  void seconds(float s) { frame(static_cast<int>(s / dt + 0.5f)); }
  InputSystem& input() { return scene->system<InputSystem>(); }
  // A press that begins, and ends, in the next frame.
  void tap() {
    input().pointerDown({540, 960});
    frame();
    input().pointerUp({540, 960});
    frame();
  }
  void hold() { input().pointerDown({540, 960}); }
  void release() { input().pointerUp({540, 960}); }

  // LoadGame, then frames until the navigation mesh is built and the rivals (if any) have
  // registered; with the mesh already built (a later match of the run), the next frame.
  void load(int env = 0) {
    frame();
    gm->LoadGame(env);
    frame();
    auto rivalsOut = [this] { return gm->Ai_players && gm->Ai_players->gameObject()->activeInHierarchy(); };
    for (int i = 0; i < 100 && !rivalsOut(); ++i) frame();
    frame();
  }
  void loadAndStart(int env = 0) {
    load(env);
    tap();
  }

  Transform* playerT() const { return user->transform(); }
  std::vector<minion*> followers(const std::string& crowd) const {
    std::vector<minion*> out;
    for (minion* m : scene->findObjectsOfType<minion>())
      if (m->playerName == crowd && m->isAlive) out.push_back(m);
    return out;
  }
};

}  // namespace matchtest

// Reaches the match controller's private members.
struct GameManagerProbe {
  static float timeRemaining(const gameManager& g) { return g.timeRemaining; }
  static void setTimeRemaining(gameManager& g, float t) { g.timeRemaining = t; }
  static float totalTime(const gameManager& g) { return g.totalTime; }
  static float orthosize(const gameManager& g) { return g.orthosize; }
  static int levelId(const gameManager& g) { return g.levelId; }
  static const std::string& timeShown(const gameManager& g) { return g.timeText->text(); }
  static float timeFill(const gameManager& g) { return g.timerProgress->fillAmount(); }
  static void displayTime(gameManager& g, float t) { g.DisplayTime(t); }
  static const std::vector<int>& pool(const gameManager& g) { return g.animalIndex; }
  static const std::vector<platform::Ref<minion>>& roster(const gameManager& g) { return g.minionsList; }
  static int deadIndex(const gameManager& g) { return g.GetDeadMinionIndex(); }
  static void setBest(gameManager& g, int env, float share) { g.setPlayerBestProgress(env, share); }
  static std::map<std::string, std::string>& names(gameManager& g) { return g.names; }
};
