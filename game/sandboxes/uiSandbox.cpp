#include "game/sandboxes/uiSandbox.h"

#include <string>

#include "game/looks/shapes.h"
#include "game/scenes/uiParts.h"
#include "platform/core/core.h"
#include "platform/core/time.h"
#include "platform/render/render.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace grazers {

using namespace platform;

namespace {

// Counts the button's clicks on its label and plays the burst at each.
class clickCounter : public Behaviour {
 public:
  Ref<Button> button;
  Ref<Text> label;
  Ref<ParticleSystem> burst;
  int clicks = 0;

  void start() override {
    if (button) clicked_ = button->onClick.subscribe([this] { onClick(); });
  }

 private:
  void onClick() {
    ++clicks;
    if (label) label->setText("Clicks: <b>" + std::to_string(clicks) + "</b>");
    if (burst) burst->play();
  }
  CallbackList<>::Subscription clicked_;
};

// Turns the icon's model slowly, as a preview does.
class turner : public Behaviour {
 public:
  float degreesPerSecond = 60;
  void update() override { transform()->rotate({0, degreesPerSecond * Time::deltaTime(), 0}); }
};

// Keeps a world-space canvas facing the camera.
class billboard : public Behaviour {
 public:
  void lateUpdate() override {
    if (Camera* cam = Camera::main()) transform()->setRotation(cam->transform()->rotation());
  }
};

using ui::label;
using ui::node;
using ui::panel;
using ui::rectOf;

GameObject* animalModel(Scene& scene, const std::string& name, Transform* parent, Color color) {
  auto body = std::make_shared<Material>(Shaders::toon());
  body->setColor("_Color", color);
  body->setFloat("_Outline", 0.06f);
  GameObject* root = scene.createObject(name, parent);
  GameObject* b = scene.createObject("body", root->transform());
  b->transform()->setLocalScale({0.8f, 1, 0.8f});
  b->addComponent<MeshFilter>(shapes::cylinder(20));
  b->addComponent<MeshRenderer>(body);
  GameObject* head = scene.createObject("head", root->transform());
  head->transform()->setLocalPosition({0, 0.55f, 0.35f});
  head->transform()->setLocalScale({0.5f, 0.5f, 0.5f});
  head->addComponent<MeshFilter>(shapes::cylinder(16));
  head->addComponent<MeshRenderer>(body);
  return root;
}

}  // namespace

void buildUiSandbox(Scene& scene) {
  GameObject* camObj = scene.createObject("Main Camera");
  camObj->tag = "MainCamera";
  auto* cam = camObj->addComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 6;
  cam->backgroundColor = {0.36f, 0.58f, 0.30f, 1};
  camObj->transform()->setRotation(Quaternion::euler(50, 45, 0));
  camObj->transform()->setPosition(Vector3{0, 0, 0} - camObj->transform()->forward() * 30);

  // Something in the world behind the UI, with its own bar above it.
  GameObject* rival = animalModel(scene, "Rival", nullptr, {0.85f, 0.3f, 0.25f, 1});
  rival->transform()->setPosition({-4, 0.5f, -5.5f});
  GameObject* barCanvas = scene.createObject("HelthBarCanvas", rival->transform());
  barCanvas->transform()->setLocalPosition({0, 1.4f, 0});
  barCanvas->transform()->setLocalScale({0.01f, 0.01f, 0.01f});
  barCanvas->addComponent<Canvas>(CanvasRenderMode::WorldSpace)->rectTransform()->setSizeDelta({160, 30});
  barCanvas->addComponent<billboard>();
  GameObject* barBack = node("Back", barCanvas->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  panel(barBack, {0.1f, 0.1f, 0.1f, 0.8f})->setBorderScale(0.4f);
  GameObject* barFill = node("Fill", barCanvas->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-8, -8});
  auto* rivalFill = barFill->addComponent<UIImage>();
  rivalFill->setColor({1, 0.3f, 0.25f, 1});
  rivalFill->setType(ImageType::Filled);
  rivalFill->setFillAmount(0.4f);

  GameObject* canvasObj = scene.createObject("Canvas");
  canvasObj->addComponent<Canvas>()->rectTransform();
  Transform* root = canvasObj->transform();

  // The scoreboard panel.
  GameObject* board = node("Panel", root, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -40}, {1000, 980});
  panel(board, {0.08f, 0.1f, 0.16f, 0.82f});
  GameObject* title = node("Title", board->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -20}, {-60, 90});
  label(title, "LEVEL <b>7</b>", 72, TextAnchor::MiddleCenter);

  GameObject* rows = node("Rows", board->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -120}, {-60, 480});
  struct RowLook {
    const char* id;
    const char* name;
    float share;
    int count;
    Color outline, model;
  } looks[] = {{"Player", "You", 42.0f, 12, {1, 0.92f, 0.02f, 1}, {0.98f, 0.62f, 0.1f, 1}},
               {"Rex", "Rex", 25.5f, 7, {1, 0, 0, 1}, {0.6f, 0.6f, 0.65f, 1}},
               {"Mia", "Mia", 18.25f, 4, {0, 1, 0, 1}, {0.95f, 0.95f, 0.9f, 1}},
               {"Bo", "Bo", 9.75f, 1, {0, 0, 1, 1}, {0.5f, 0.35f, 0.2f, 1}}};
  int k = 0;
  for (const RowLook& s : looks) {
    GameObject* row = node(s.id, rows->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -120.0f * k}, {0, 110});
    panel(row, {1, 1, 1, 0.08f})->setBorderScale(0.6f);
    GameObject* icon =
        node("MyAnimalIcon", row->transform(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {16, 0}, {100, 100});
    icon->addComponent<UIImage>()->setColor({1, 1, 1, 0.12f});
    icon->getComponent<UIImage>()->setSprite(UiAtlas::shared().circle());
    if (k == 0) {
      // The user's animal as a small lit model inside its icon.
      GameObject* model = animalModel(scene, "MyAnimal", icon->transform(), s.model);
      model->transform()->setLocalPosition({50, -8, -60});
      model->transform()->setLocalScale({55, 55, 55});
      model->transform()->setLocalRotation(Quaternion::euler(-20, 30, 0));
      model->addComponent<turner>();
    }
    char share[32];
    std::snprintf(share, sizeof share, "%.2f", s.share);
    GameObject* pct =
        node("Percentage-Text", row->transform(), {0, 0}, {1, 1}, {0, 0.5f}, {140, 0}, {-300, 0});
    Text* t = label(pct, std::string(s.name) + "  <b>" + share + "%</b>", 54, TextAnchor::MiddleLeft);
    t->setOutline(s.outline, 0.2f);
    GameObject* cnt = node("Count-Text", row->transform(), {1, 0}, {1, 1}, {1, 0.5f}, {-24, 0}, {140, 0});
    label(cnt, std::to_string(s.count), 54, TextAnchor::MiddleRight, {0.8f, 0.9f, 1, 1});
    ++k;
  }

  // The same share, regular and bold, and an outlined line: what the screenshot test measures.
  GameObject* reg = node("Regular", board->transform(), {0, 0}, {0, 0}, {0, 0}, {40, 250}, {440, 70});
  label(reg, "42.00%", 60, TextAnchor::MiddleLeft);
  GameObject* bold = node("Bold", board->transform(), {0, 0}, {0, 0}, {0, 0}, {520, 250}, {440, 70});
  label(bold, "<b>42.00%</b>", 60, TextAnchor::MiddleLeft);
  GameObject* outlined = node("Outlined", board->transform(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 150}, {-80, 90});
  label(outlined, "<b>OUTLINE</b>", 80, TextAnchor::MiddleCenter)->setOutline({1, 0.1f, 0.6f, 1}, 0.6f);

  // The timer bar.
  GameObject* timer = node("TimerBar", board->transform(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 50}, {-80, 60});
  panel(timer, {0, 0, 0, 0.55f})->setBorderScale(0.5f);
  GameObject* fillObj = node("Fill", timer->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto* fill = fillObj->addComponent<UIImage>();
  fill->setColor({0.25f, 0.85f, 1, 1});
  fill->setType(ImageType::Filled);
  fill->setFillAmount(0);
  Tween::fillAmount(fill, uiSandboxTimerFill, 0.8f).setEase(Ease::OutQuad);

  // The click counter.
  GameObject* btnObj = node("ClickButton", root, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 520}, {520, 150});
  panel(btnObj, {0.2f, 0.75f, 0.3f, 1});
  auto* button = btnObj->addComponent<Button>();
  GameObject* btnLabel = node("Label", btnObj->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  Text* clicksLabel = label(btnLabel, "Clicks: <b>0</b>", 64, TextAnchor::MiddleCenter);
  clicksLabel->setOutline({0, 0.3f, 0.05f, 1}, 0.25f);
  GameObject* fxObj = scene.createObject("ClickBurst", btnObj->transform());
  fxObj->transform()->setLocalPosition({0, 75, -50});
  auto* fx = fxObj->addComponent<ParticleSystem>();
  fx->playOnAwake = false;
  fx->looping = false;
  fx->duration = 0.5f;
  fx->rateOverTime = 0;
  fx->bursts = {{0, 40}};
  fx->shape = ParticleShape::Sphere;
  fx->radius = 0.1f;
  fx->startSpeed = {2, 5};
  fx->startLifetime = {0.5f, 0.9f};
  fx->startSize = {0.15f, 0.3f};
  fx->startColor = {1, 0.9f, 0.2f, 1};
  fx->startColor2 = {1, 0.45f, 0.1f, 1};
  fx->gravityModifier = 0.6f;
  fx->simulationSpace = SimulationSpace::World;
  fx->colorOverLifetimeEnd = {1, 1, 1, 0};
  fx->sizeOverLifetimeEnd = 0.3f;
  auto* counter = canvasObj->addComponent<clickCounter>();
  counter->button = button;
  counter->label = clicksLabel;
  counter->burst = fx;

  // The joystick, over the whole screen below the UI.
  GameObject* stick = node("Joystick", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  GameObject* base =
      node("Base", stick->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300});
  auto* baseImg = base->addComponent<UIImage>();
  baseImg->setSprite(UiAtlas::shared().circle());
  baseImg->setColor({1, 1, 1, 0.3f});
  GameObject* handle =
      node("Handle", stick->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {130, 130});
  auto* handleImg = handle->addComponent<UIImage>();
  handleImg->setSprite(UiAtlas::shared().circle());
  handleImg->setColor({1, 1, 1, 0.85f});
  auto* j = stick->addComponent<OnScreenJoystick>();
  j->base = rectOf(base);
  j->handle = rectOf(handle);
}

}  // namespace grazers
