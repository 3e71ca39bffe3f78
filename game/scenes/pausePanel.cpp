#include "game/scenes/pausePanel.h"

#include "game/scenes/settingsPanel.h"
#include "game/scenes/uiParts.h"
#include "match/gameManager.h"
#include "menu/StartMenu.h"
#include "platform/audio/audioService.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/input/inputSystem.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "platform/window/app.h"

namespace grazers {

using namespace platform;

namespace {

const Color kInk{0.13f, 0.16f, 0.14f, 1};
const Color kGlass{0.05f, 0.10f, 0.07f, 0.62f};
const Vector2 kTop{0.5f, 1};

Button* labelledButton(const std::string& name, Transform* parent, Vector2 position, Vector2 size, Color face,
                       const std::string& caption, float captionSize) {
  Button* b = ui::button(name, parent, {.position = position, .size = size}, face, caption, captionSize);
  // Looked up by name: under the hidden in-match interface, lookups of live components find none.
  Text* t = b->transform()->find("Label")->gameObject()->getComponent<Text>();
  t->setBold(true);
  t->setOutline({0, 0, 0, 0.45f}, 0.3f);
  return b;
}

}  // namespace

bool matchPause::canPause() const {
  gameManager* g = gm.get();
  return g && g->gameStarted;
}

void matchPause::pause() {
  if (paused_ || !canPause()) return;
  paused_ = true;
  Time::setTimeScale(0);
  Audio::mixer().holdVoices(true);
  Audio::mixer().setPaused(Bus::Music, true);
  if (GameObject* p = panel.get()) p->setActive(true);
}

void matchPause::resume() {
  if (!paused_) return;
  paused_ = false;
  Time::setTimeScale(1);
  Audio::mixer().holdVoices(false);
  Audio::mixer().setPaused(Bus::Music, false);
  if (GameObject* p = panel.get()) p->setActive(false);
  if (settingsPanel* s = settings.get()) s->shut();
}

void matchPause::reload() {
  resume();
  Audio::mixer().stopAll(0.01f);
  if (gameManager* g = gm.get()) g->NextRestartGame();
}

void matchPause::restart() {
  if (gameManager* g = gm.get()) restartEnvironment = g->currentEnvironment();
  reload();
}

void matchPause::toMenu() {
  restartEnvironment = -1;
  reload();
}

void matchPause::start() {
  auto on = [&](Button* b, void (matchPause::*f)()) {
    if (b) clicks_.push_back(b->onClick.subscribe([this, f] { (this->*f)(); }));
  };
  on(pauseButton.get(), &matchPause::pause);
  on(resumeButton.get(), &matchPause::resume);
  on(restartButton.get(), &matchPause::restart);
  on(menuButton.get(), &matchPause::toMenu);
  focus_ = App::focusChanged().subscribe([this](bool has) {
    if (!has) focusLost_ = true;
  });
}

void matchPause::update() {
  // The fresh scene of a restart plays the same level at once, as the menu's play would; after
  // the menu's first frame, which selects a card (and stores its level) of its own.
  if (restartEnvironment >= 0) {
    gameManager* g = gm.get();
    auto* menu = scene()->findObjectOfType<StartMenu>();
    // The old scene runs its frame out before the reload: its menu is put away, so it waits.
    if (g && menu) {
      g->currentEnvironment(restartEnvironment);
      restartEnvironment = -1;
      menu->onPlayButtonClick();
    }
  }
  if (GameObject* b = pauseButton ? pauseButton->gameObject() : nullptr) b->setActive(canPause());
  if (focusLost_) {
    focusLost_ = false;
    pause();
  }
  // A gamepad's start button is its Escape.
  const InputSystem* in = Input::system();
  const bool toggle = Input::getKeyDown(KeyCode::Escape) || (in && in->getPadButtonDown(PadButton::Start));
  if (!toggle || settingsPanel::escapeFrame == Time::frameCount()) return;
  if (settingsPanel* s = settings.get(); s && s->isOpen()) return;
  if (paused_)
    resume();
  else
    pause();
}

void matchPause::onDestroy() {
  // A scene torn down while paused must not leave the clock stopped.
  if (paused_) resume();
}

matchPause* buildPausePanel(Transform* gamePlay, gameManager& gm, settingsPanel& settings) {
  auto* control = gm.gameObject()->addComponent<matchPause>();
  control->gm = &gm;
  control->settings = &settings;

  Transform* bar = gamePlay->find("TopBar");
  Button* pause = labelledButton("PauseButton", bar ? bar : gamePlay, {226, 0}, {80, 80}, kGlass, "II", 44);
  control->pauseButton = pause;
  pause->gameObject()->setActive(false);

  // Its own canvas, over the match's and the menu's (whose level banner stays up in the match),
  // under the settings panel's.
  GameObject* canvasObj = gm.scene()->createObject("PauseCanvas");
  auto* canvas = canvasObj->addComponent<Canvas>();
  if (auto* own = gamePlay->gameObject()->getComponentInParent<Canvas>())
    canvas->worldCamera = own->worldCamera;
  canvas->planeDistance = 6;
  canvas->sortingOrder = 15;
  UIImage* veil = ui::image("PausePanel", canvasObj->transform(), ui::stretched(), {0, 0, 0, 0.6f});
  veil->raycastTarget = true;
  GameObject* veilObj = veil->gameObject();
  UIImage* card = ui::panel("Panel", veilObj->transform(), {.size = {760, 900}}, {0.97f, 0.96f, 0.90f, 1});
  card->raycastTarget = true;
  Transform* c = card->transform();
  Text* title = ui::label("Title", c, ui::Placement{.position = {0, -50}, .size = {600, 110}}.pinnedTo(kTop),
                          "PAUSED", 84, TextAnchor::MiddleCenter, kInk);
  title->setBold(true);
  control->resumeButton =
      labelledButton("Resume", c, {0, 130}, {520, 150}, {0.30f, 0.78f, 0.25f, 1}, "RESUME", 64);
  control->restartButton =
      labelledButton("Restart", c, {0, -50}, {520, 150}, {0.93f, 0.50f, 0.16f, 1}, "RESTART", 60);
  control->menuButton =
      labelledButton("Menu", c, {0, -230}, {520, 150}, {0.30f, 0.52f, 0.85f, 1}, "MENU", 60);
  Button* gear =
      labelledButton("SettingsButton", c, {300, 370}, {110, 110}, {0.05f, 0.10f, 0.07f, 0.8f}, "\u2699", 70);
  settings.addOpener(gear);
  control->panel = veilObj;
  veilObj->setActive(false);
  return control;
}

}  // namespace grazers
