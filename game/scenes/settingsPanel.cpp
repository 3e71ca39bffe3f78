/*
 * Builds the settings card on its own canvas and runs its three switches. The stored values are
 * read and applied in awake(); start() then hooks the buttons and draws the switches to match. A
 * press on a switch goes through toggle(), which changes the one copy in settings_, saves it,
 * applies it and redraws, so the store, the mixer, the haptics and the card stay in step. Opening
 * and closing only activate or deactivate the panel object, while the component sits on the canvas
 * object above it.
 */
#include "game/scenes/settingsPanel.h"

#include "game/scenes/uiParts.h"
#include "platform/audio/audioService.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/scene/scene.h"
#include "platform/services/haptics.h"
#include "platform/storage/storage.h"
#include "platform/ui/ui.h"

namespace grazers {

using namespace platform;

namespace {

const Color kInk{0.13f, 0.16f, 0.14f, 1};
const Color kCard{0.97f, 0.96f, 0.90f, 1};
const Color kOn{0.30f, 0.78f, 0.25f, 1};
const Color kOff{0.62f, 0.63f, 0.60f, 1};
const Vector2 kLeft{0, 0.5f}, kRight{1, 0.5f};
// Distance of the knob's centre from the track's middle, either way. The track is 190 wide and the
// knob 76, so 95 - 46 - 38 leaves 11 units between the knob and the track's end.
constexpr float kKnobTravel = 46;

Button* buttonOn(GameObject* go, UIImage* face) {
  auto* b = go->addComponent<Button>();
  b->targetGraphic = face;
  return b;
}

}  // namespace

GameSettings GameSettings::stored() {
  GameSettings s;
  KeyValueStore& store = Storage::store();
  // store() writes 1 or 0, but any non-zero number reads back as on.
  for (int i = 0; i < Count; ++i) s.on[i] = store.getInt(keys[i], 1) != 0;
  return s;
}

void GameSettings::store() const {
  KeyValueStore& store = Storage::store();
  for (int i = 0; i < Count; ++i) store.setInt(keys[i], on[i] ? 1 : 0);
}

void GameSettings::apply() const {
  // Sets both ways each time, so calling this again after any change is enough to bring everything
  // in line with the switches.
  Audio::mixer().setVolume(Bus::Effects, on[SoundEffects] ? 1.0f : 0.0f);
  Audio::mixer().setVolume(Bus::Music, on[Music] ? 1.0f : 0.0f);
  Haptics::setEnabled(on[Vibration]);
}

void settingsPanel::awake() {
  // Read as the scene is built, before any sound or haptic request of its first frame.
  settings_ = GameSettings::stored();
  settings_.apply();
}

void settingsPanel::start() {
  if (Button* b = veil.get()) subscriptions_.push_back(b->onClick.subscribe([this] { shut(); }));
  if (Button* b = close.get()) subscriptions_.push_back(b->onClick.subscribe([this] { shut(); }));
  // The index is captured by value, so each handler keeps the number of its own switch after the
  // loop has ended.
  for (int i = 0; i < GameSettings::Count; ++i)
    if (Button* b = switches[i].button.get())
      subscriptions_.push_back(b->onClick.subscribe([this, i] { toggle(i); }));
  // The builder draws every switch as on; this corrects those stored as off.
  show();
}

void settingsPanel::addOpener(Button* opener) {
  if (opener) subscriptions_.push_back(opener->onClick.subscribe([this] { open(); }));
}

bool settingsPanel::isOpen() const {
  GameObject* p = panel.get();
  return p && p->activeSelf();
}

void settingsPanel::open() {
  if (GameObject* p = panel.get()) p->setActive(true);
  show();
}

void settingsPanel::shut() {
  if (GameObject* p = panel.get()) p->setActive(false);
}

// The index is a GameSettings::Switch value, the same one that orders keys, names and the rows.
// One out of range changes nothing.
void settingsPanel::toggle(int which) {
  if (which < 0 || which >= GameSettings::Count) return;
  settings_.on[which] = !settings_.on[which];
  settings_.store();
  settings_.apply();
  show();
}

void settingsPanel::update() {
  // Escape is claimed only while the panel is open, so a press with it closed leaves escapeFrame
  // as it was.
  if (isOpen() && Input::getKeyDown(KeyCode::Escape)) {
    escapeFrame = Time::frameCount();
    shut();
  }
}

void settingsPanel::show() {
  for (int i = 0; i < GameSettings::Count; ++i) {
    const bool on = settings_.on[i];
    if (RectTransform* k = switches[i].knob.get())
      k->setAnchoredPosition({on ? kKnobTravel : -kKnobTravel, 0});
    if (UIImage* t = switches[i].track.get()) t->setColor(on ? kOn : kOff);
    if (Text* s = switches[i].state.get()) s->setText(on ? "ON" : "OFF");
  }
}

settingsPanel* buildSettingsPanel(Scene& s, Camera& camera) {
  GameObject* canvasObj = s.createObject("SettingsCanvas");
  auto* canvas = canvasObj->addComponent<Canvas>();
  canvas->worldCamera = &camera;
  // Nearer the camera than the match's and the menu's canvases, and drawn after them.
  canvas->planeDistance = 5;
  canvas->sortingOrder = 20;
  // On the canvas object rather than on the panel, which is switched off below: the component has
  // to stay active to run start() and to be there for open(). Its parts are filled in after this
  // line, so awake() must not count on them.
  auto* control = canvasObj->addComponent<settingsPanel>();

  // The veil: a press on it, outside the card, closes the panel; it never reaches below. The card
  // stands beside it, not on it: a press climbs to the nearest button above what it hits, so a
  // card under the veil would close the panel with every press that missed a switch.
  GameObject* panelObj = ui::element("Settings", canvasObj->transform(), ui::stretched());
  UIImage* veil = ui::image("Veil", panelObj->transform(), ui::stretched(), {0, 0, 0, 0.55f});
  veil->raycastTarget = true;
  control->panel = panelObj;
  control->veil = buttonOn(veil->gameObject(), veil);
  control->veil->pressedColor = Color::white();

  UIImage* card = ui::panel("Panel", panelObj->transform(), {.size = {860, 900}}, kCard);
  card->raycastTarget = true;  // presses on the card stay on it
  Transform* c = card->transform();
  Text* title = ui::label(
      "Title", c,
      {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .position = {0, -40}, .size = {0, 110}},
      "SETTINGS", 80, TextAnchor::MiddleCenter, kInk);
  title->setBold(true);

  for (int i = 0; i < GameSettings::Count; ++i) {
    // Rows start 190, 360 and 530 below the card's top and are 140 high, leaving 30 between them.
    // The last ends at 670 and DONE begins at 710 (900 - 50 - 140), so a fourth switch would run
    // into the button unless the card grows.
    UIImage* rowFace = ui::panel(std::string("Switch-") + GameSettings::keys[i], c,
                                 {.anchorMin = {0, 1},
                                  .anchorMax = {1, 1},
                                  .pivot = {0.5f, 1},
                                  .position = {0, -190.0f - 170.0f * static_cast<float>(i)},
                                  .size = {-80, 140}},
                                 {0.90f, 0.89f, 0.83f, 1});
    Transform* row = rowFace->transform();
    settingsPanel::SwitchParts& parts = control->switches[i];
    // The whole row is the button, so a press on the name or the track flips the switch too.
    parts.button = buttonOn(rowFace->gameObject(), rowFace);
    ui::label("Name", row, ui::Placement{.position = {40, 0}, .size = {440, 100}}.pinnedTo(kLeft),
              GameSettings::names[i], 52, TextAnchor::MiddleLeft, kInk);
    UIImage* track =
        ui::panel("Track", row, ui::Placement{.position = {-40, 0}, .size = {190, 92}}.pinnedTo(kRight), kOn);
    parts.track = track;
    UIImage* knob = ui::disc("Knob", track->transform(), {.position = {kKnobTravel, 0}, .size = {76, 76}},
                             Color::white());
    parts.knob = ui::rectOf(knob->gameObject());
    Text* state =
        ui::label("State", row, ui::Placement{.position = {-250, 0}, .size = {120, 100}}.pinnedTo(kRight),
                  "ON", 44, TextAnchor::MiddleRight, kInk);
    state->setBold(true);
    parts.state = state;
  }

  Button* close =
      ui::button("Close", c, ui::Placement{.position = {0, 50}, .size = {420, 140}}.pinnedTo({0.5f, 0}), kOn,
                 "DONE", 64);
  control->close = close;
  Text* closeLabel = ui::captionOf(close);
  closeLabel->setBold(true);
  closeLabel->setOutline({0.08f, 0.30f, 0.06f, 1}, 0.4f);
  panelObj->setActive(false);
  return control;
}

}  // namespace grazers
