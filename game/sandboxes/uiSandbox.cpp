/*
 * Builds a fixed scene that exercises the UI: a world with one animal and its progress bar, and
 * over it a canvas with a scoreboard, a click button and a joystick. The builder functions run
 * once and set everything out; afterwards ClickCounter reacts to the button, Turner spins the
 * small model in the first row, and a tween fills the timer bar. The canvas has to exist before
 * the board, button and joystick, which all hang from it.
 */
#include "game/sandboxes/uiSandbox.h"

#include <string>

#include "game/looks/animalModels.h"
#include "game/scenes/matchScreen.h"
#include "game/scenes/uiParts.h"
#include "platform/core/core.h"
#include "platform/core/time.h"
#include "platform/render/render.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace grazers {

using namespace platform;
using ui::Placement;

namespace {

// Counts the button's clicks on its label and plays the burst at each.
class ClickCounter : public Behaviour {
 public:
  Ref<Button> button;
  Ref<Text> label;
  Ref<ParticleSystem> burst;
  int clicks = 0;

  // The references are set after the component is added, so subscribing waits until start(). The
  // callback captures this, and the subscription is therefore kept in a member beside the data it
  // uses.
  void start() override {
    if (button) clicked_ = button->onClick.subscribe([this] { onClick(); });
  }

 private:
  void onClick() {
    ++clicks;
    // The text must keep the form of the caption given in buildClickButton, "Clicks: <b>0</b>", or
    // the label changes its look at the first click.
    if (label) label->setText("Clicks: <b>" + std::to_string(clicks) + "</b>");
    if (burst) burst->play();
  }
  CallbackList<>::Subscription clicked_;
};

// Turns the icon's model slowly, as a preview does.
class Turner : public Behaviour {
 public:
  float degreesPerSecond = 60;
  // Scaling by the frame time keeps the speed independent of the frame rate: 60 degrees a second
  // is a full turn in six seconds.
  void update() override { transform()->rotate({0, degreesPerSecond * Time::deltaTime(), 0}); }
};

// The sandbox has no content files, so its animals stand still in their modelled pose.
GameObject* animal(Scene& scene, int index, const std::string& name, Transform* parent) {
  GameObject* go = scene.instantiate(animalModel(index, AnimalMotions{}), parent);
  go->name = name;
  return go;
}

void buildCamera(Scene& scene) {
  GameObject* camObj = scene.createObject("Main Camera");
  camObj->tag = "MainCamera";
  auto* cam = camObj->addComponent<Camera>();
  // In an orthographic view distance does not change size, so the 30 units of backing off below
  // merely keep the world in front of the camera.
  cam->orthographic = true;
  cam->orthographicSize = 6;
  cam->backgroundColor = {0.36f, 0.58f, 0.30f, 1};
  camObj->transform()->setRotation(Quaternion::euler(50, 45, 0));
  // Needs the rotation set above, since it backs off along forward(); the view is thereby centred
  // on the origin.
  camObj->transform()->setPosition(Vector3{0, 0, 0} - camObj->transform()->forward() * 30);
}

// Something in the world behind the UI, with the match's bar above it.
void buildRival(Scene& scene) {
  GameObject* rival = animal(scene, 1, "Rival", nullptr);
  rival->transform()->setPosition({-4, 0, -5.5f});
  addProgressBar(scene, rival->transform(), {1, 0.3f, 0.25f, 1})->setFillAmount(0.4f);
}

// The scoreboard's rows, the user's with its animal as a small lit model inside its icon.
void buildRows(Scene& scene, Transform* board) {
  // The anchors stretch across the board, so the width is an inset: 1000 - 60 leaves 940. The
  // height of 480 holds four rows, the last of which ends at 3 * 120 + 110 = 470.
  Transform* rows = ui::element("Rows", board,
                                {.anchorMin = {0, 1},
                                 .anchorMax = {1, 1},
                                 .pivot = {0.5f, 1},
                                 .position = {0, -120},
                                 .size = {-60, 480}})
                        ->transform();
  struct RowLook {
    const char* id;
    const char* name;
    float share;
    int count;
    Color outline;
  } looks[] = {{"Player", "You", 42.0f, 12, {1, 0.92f, 0.02f, 1}},
               {"Rex", "Rex", 25.5f, 7, {1, 0, 0, 1}},
               {"Mia", "Mia", 18.25f, 4, {0, 1, 0, 1}},
               {"Bo", "Bo", 9.75f, 1, {0, 0, 1, 1}}};
  int k = 0;
  for (const RowLook& s : looks) {
    // Rows are 120 apart and 110 high, which leaves a gap of 10; the third row, k = 2, starts 240
    // below the top.
    Transform* row = ui::panel(s.id, rows,
                               {.anchorMin = {0, 1},
                                .anchorMax = {1, 1},
                                .pivot = {0.5f, 1},
                                .position = {0, -120.0f * k},
                                .size = {0, 110}},
                               {1, 1, 1, 0.08f}, 0.6f)
                         ->transform();
    UIImage* icon =
        ui::disc("MyAnimalIcon", row, Placement{.position = {16, 0}, .size = {100, 100}}.pinnedTo({0, 0.5f}),
                 {1, 1, 1, 0.12f});
    // The first entry of the table is taken as the user's, so "Player" must stay at its head.
    if (k == 0) {
      // A copy of the sheep's material in the user's warm colour, so that the model stands out
      // of the dark rows.
      GameObject* model = animal(scene, 0, "MyAnimal", icon->transform());
      // 50 is half the icon's width of 100, measured from its left edge.
      model->transform()->setLocalPosition({50, -30, -60});
      // Canvas units are far smaller than the model's own, so it is enlarged 75 times to be seen
      // in an icon 100 units wide.
      model->transform()->setLocalScale({75, 75, 75});
      // The right-hand factor applies first: the model is turned by 120 degrees and then tilted by
      // 18 about the icon's x axis, so the tilt does not depend on the turn.
      model->transform()->setLocalRotation(Quaternion::euler(-18, 0, 0) * Quaternion::euler(0, 120, 0));
      model->getComponentInChildren<SkinnedMeshRenderer>()->material()->setColor("_Color",
                                                                                 {0.98f, 0.62f, 0.1f, 1});
      model->addComponent<Turner>();
    }
    char share[32];
    // Two decimals are kept even when they are zeros, so 25.5 shows as 25.50; std::to_string would
    // give 25.500000.
    std::snprintf(share, sizeof share, "%.2f", s.share);
    // In a row 940 wide the box is 940 - 300 = 640 wide and runs from 140 to 780, clear of the
    // icon, which ends at 116.
    Text* t = ui::label("Percentage-Text", row,
                        {.anchorMin = {0, 0},
                         .anchorMax = {1, 1},
                         .pivot = {0, 0.5f},
                         .position = {140, 0},
                         .size = {-300, 0}},
                        std::string(s.name) + "  <b>" + share + "%</b>", 54, TextAnchor::MiddleLeft);
    t->setOutline(s.outline, 0.2f);
    ui::label("Count-Text", row,
              {.anchorMin = {1, 0},
               .anchorMax = {1, 1},
               .pivot = {1, 0.5f},
               .position = {-24, 0},
               .size = {140, 0}},
              std::to_string(s.count), 54, TextAnchor::MiddleRight, {0.8f, 0.9f, 1, 1});
    ++k;
  }
}

// The scoreboard panel: its title and rows, the same share regular and bold, an outlined line
// (what the screenshot test measures) and the timer bar.
void buildBoard(Scene& scene, Transform* root) {
  Transform* board =
      ui::panel("Panel", root, Placement{.position = {0, -40}, .size = {1000, 980}}.pinnedTo({0.5f, 1}),
                {0.08f, 0.1f, 0.16f, 0.82f})
          ->transform();
  ui::label(
      "Title", board,
      {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .position = {0, -20}, .size = {-60, 90}},
      "LEVEL <b>7</b>", 72);
  buildRows(scene, board);

  // This label and the next share text, font size and box size, so the weight is the one thing
  // that differs. They stand side by side: this one ends at 480 and the bold one starts at 520.
  ui::label("Regular", board, Placement{.position = {40, 250}, .size = {440, 70}}.pinnedTo({0, 0}), "42.00%",
            60, TextAnchor::MiddleLeft);
  ui::label("Bold", board, Placement{.position = {520, 250}, .size = {440, 70}}.pinnedTo({0, 0}),
            "<b>42.00%</b>", 60, TextAnchor::MiddleLeft);
  ui::label(
      "Outlined", board,
      {.anchorMin = {0, 0}, .anchorMax = {1, 0}, .pivot = {0.5f, 0}, .position = {0, 150}, .size = {-80, 90}},
      "<b>OUTLINE</b>", 80)
      ->setOutline({1, 0.1f, 0.6f, 1}, 0.6f);

  UIImage* timer = ui::panel(
      "TimerBar", board,
      {.anchorMin = {0, 0}, .anchorMax = {1, 0}, .pivot = {0.5f, 0}, .position = {0, 50}, .size = {-80, 60}},
      {0, 0, 0, 0.55f}, 0.5f);
  UIImage* fill = ui::filledBar("Fill", timer->transform(), ui::stretched(), {0.25f, 0.85f, 1, 1}, 0);
  // The bar starts empty and takes 0.8 seconds to reach its value, quickly at first and then
  // slower; a picture taken earlier shows it part filled.
  Tween::fillAmount(fill, uiSandboxTimerFill, 0.8f).setEase(Ease::OutQuad);
}

// The click counter: a button that counts its clicks on its caption and throws a burst of
// particles at each.
void buildClickButton(Scene& scene, GameObject* canvasObj) {
  Button* button = ui::button("ClickButton", canvasObj->transform(),
                              Placement{.position = {0, 520}, .size = {520, 150}}.pinnedTo({0.5f, 0}),
                              {0.2f, 0.75f, 0.3f, 1}, "Clicks: <b>0</b>", 64);
  Text* clicksLabel = ui::captionOf(button);
  clicksLabel->setOutline({0, 0.3f, 0.05f, 1}, 0.25f);
  GameObject* fxObj = scene.createObject("ClickBurst", button->transform());
  // Half the button's height of 150, so the burst starts from its middle rather than from its
  // bottom edge, where it is pinned.
  fxObj->transform()->setLocalPosition({0, 75, -50});
  auto* fx = fxObj->addComponent<ParticleSystem>();
  // With no play on awake, no looping and a rate of 0, nothing is emitted until ClickCounter calls
  // play(); the particles then come from the single burst of 40 at time 0.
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
  // An end alpha of 0 fades the particles out, so they do not vanish abruptly when their lifetime
  // ends.
  fx->colorOverLifetimeEnd = {1, 1, 1, 0};
  fx->sizeOverLifetimeEnd = 0.3f;
  // The counter sits on the canvas object and reaches the button, caption and particles through
  // the references set here.
  auto* counter = canvasObj->addComponent<ClickCounter>();
  counter->button = button;
  counter->label = clicksLabel;
  counter->burst = fx;
}

// The joystick, over the whole screen below the UI.
void buildJoystick(Transform* root) {
  // The element is stretched over its parent, while the two discs inside it have fixed sizes and
  // serve as the visible base and handle.
  GameObject* stick = ui::element("Joystick", root, ui::stretched());
  UIImage* base = ui::disc("Base", stick->transform(), {.size = {300, 300}}, {1, 1, 1, 0.3f});
  UIImage* handle = ui::disc("Handle", stick->transform(), {.size = {130, 130}}, {1, 1, 1, 0.85f});
  auto* j = stick->addComponent<OnScreenJoystick>();
  j->base = ui::rectOf(base->gameObject());
  j->handle = ui::rectOf(handle->gameObject());
}

}  // namespace

void buildUiSandbox(Scene& scene) {
  buildCamera(scene);
  buildRival(scene);
  GameObject* canvasObj = scene.createObject("Canvas");
  canvasObj->addComponent<Canvas>();
  buildBoard(scene, canvasObj->transform());
  buildClickButton(scene, canvasObj);
  buildJoystick(canvasObj->transform());
}

}  // namespace grazers
