/*
 * Runs the front screen: it buys levels with coins, follows the carousel's selection, keeps two
 * animal previews and starts the match. onEnable subscribes to the carousel before start selects a
 * card, so that first selection already reaches environmentChanged, which stores the level and has
 * InitLevel fill the panel. Coins and the current environment are kept by the match controller,
 * while the unlocked levels are one string in the saved store, read again at each check.
 */
#include "menu/StartMenu.h"

#include <algorithm>

#include "match/gameManager.h"
#include "match/soundCues.h"
#include "menu/zScrollController.h"
#include "platform/audio/audioService.h"
#include "platform/core/format.h"
#include "platform/input/input.h"
#include "platform/render/animator.h"
#include "platform/render/material.h"
#include "platform/render/meshRenderer.h"
#include "platform/scene/scene.h"
#include "platform/storage/storage.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"

using namespace platform;

namespace {

// Saved records are found by this key: under another one, levels already bought would read as
// locked.
constexpr const char* kUnlockKey = "_lvlUnlock";

// Null is accepted, so a scene may leave out a panel or button that the menu would switch.
void show(GameObject* go, bool shown) {
  if (go) go->setActive(shown);
}
void show(Transform* t, bool shown) {
  if (t) t->gameObject()->setActive(shown);
}

// A preview's outline width, on the skinned renderer that animal models carry on their second
// child; material() gives the preview a material of its own, so the field's animals keep theirs.
void outline(GameObject* model) {
  if (!model || model->transform()->childCount() < 2) return;
  if (auto* skin = model->transform()->getChild(1)->gameObject()->getComponent<SkinnedMeshRenderer>())
    if (MaterialPtr m = skin->material()) m->setFloat("_Outline", 0.25f);
}

}  // namespace

std::string StartMenu::entry(int index) const { return prefix + Format::toString(index) + suffix; }

std::string StartMenu::LevelUnlockData() const { return Storage::store().getString(kUnlockKey, entry(0)); }

void StartMenu::LevelUnlockData(const std::string& value) { Storage::store().setString(kUnlockKey, value); }

bool StartMenu::isLevelUnlocked(int index) const {
  return LevelUnlockData().find(entry(index)) != std::string::npos;
}

void StartMenu::unlockLevel(int index) { LevelUnlockData(LevelUnlockData() + "," + entry(index)); }

void StartMenu::onEnable() {
  // Only while no controller is known: a later enabling keeps the previews and the animal the
  // player has browsed to.
  if (!gm) {
    gm = scene()->findObjectOfType<gameManager>();
    if (gm) {
      selectedAnimal = gm->playerAnimalIndex();
      ChangeAnimal();
    }
  }
  // The callback holds this menu's address and the list is class-wide, so onDisable has to drop
  // the subscription.
  selection_ =
      zScrollController::onSelectionChanged.subscribe([this](int index) { environmentChanged(index); });
}

void StartMenu::onDisable() { selection_.reset(); }

void StartMenu::bought() {
  Audio::play(soundCue::purchase);
  Audio::play(soundCue::unlocked);
}

void StartMenu::start() {
  Audio::playMusic(soundCue::menuMusic);
  if (!gm) return;
  // Every level the coins pay for is bought, also past one they do not.
  int index = 0;
  // With 60 coins on a fresh store, level 1 takes 20, the 40 left reach neither 50 nor 80, and the
  // carousel opens on level 1.
  for (int i = 0; i < levelCount(); ++i) {
    if (isLevelUnlocked(i)) {
      index = i;
    } else if (gm->COINS() >= unlockLevelAt[i]) {
      unlockLevel(i);
      gm->COINS(gm->COINS() - unlockLevelAt[i]);
      bought();
      index = i;
    }
  }
  if (!scroll) return;
  // SetSelected raises even if this index was already selected, so the panel is filled after a
  // scene reload too.
  if (auto* carousel = scroll->gameObject()->getComponent<zScrollController>()) carousel->SetSelected(index);
}

void StartMenu::update() {
  if (gm && Input::getKeyDown(KeyCode::Space)) gm->addCoins(1);
}

void StartMenu::environmentChanged(int index) {
  // InitLevel uses gm without a check of its own, so this guard covers both.
  if (!gm) return;
  gm->currentEnvironment(index);
  InitLevel(index);
  Transform* card = scroll ? scroll->getChild(index) : nullptr;
  if (!card) return;
  for (Transform* t : {animalParent.get(), levelLock ? levelLock->transform() : nullptr}) {
    if (!t) continue;
    // Parent first: the local position set next is measured from the new card.
    t->setParent(card);
    t->setLocalPosition({0, 0.55f, -0.05f});
  }
}

void StartMenu::InitLevel(int current_level) {
  const int last = levelCount() - 1;
  // Buying stops at the first level the coins do not pay for: its price is the one shown.
  int next = last;
  // With levels 0 and 1 unlocked and 30 coins, level 2 costs 50: next becomes 2 and the label
  // reads "30/50".
  for (int i = 0; i <= last; ++i) {
    if (isLevelUnlocked(i)) continue;
    if (gm->COINS() < unlockLevelAt[i]) {
      next = i;
      break;
    }
    unlockLevel(i);
    gm->COINS(gm->COINS() - unlockLevelAt[i]);
    bought();
  }

  if (diamondText) {
    Transform* label = diamondText->transform();
    Transform* pricePanel = label->parent() ? label->parent()->parent() : nullptr;
    // A loop that ran to its end leaves the last level unlocked, so next is read only where the
    // break has set it.
    if (isLevelUnlocked(last)) {
      show(pricePanel, false);
    } else {
      show(pricePanel, true);
      std::string price = Format::toString(gm->COINS()) + "/" + Format::toString(unlockLevelAt[next]);
      diamondText->setText(price);
      if (label->childCount() > 0)
        if (auto* mirror = label->getChild(0)->gameObject()->getComponent<Text>()) mirror->setText(price);
    }
  }

  // Asked after the purchases above, which may just have unlocked this very level.
  bool unlocked = isLevelUnlocked(current_level);
  if (progress) show(progress->transform()->parent(), unlocked);
  if (unlocked) {
    // A share is 0 to 100; a damaged record must not write a 39-digit label or overfill the bar.
    float best = std::clamp(gm->getPlayerBestProgress(current_level), 0.0f, 100.0f);
    if (progress) {
      // Emptied first so that the bar fills from zero on each selection: a best share of 42.5 runs
      // to 0.425 in 0.4 s.
      progress->setFillAmount(0);
      Tween::fillAmount(progress.get(), best / 100, 0.4f);
    }
    if (bestText) bestText->setText("Best " + Format::fixed(best, 2) + "%");
  }
  show(animalParent.get(), unlocked);
  show(levelLock.get(), !unlocked);
  show(changeCharacterButton.get(), unlocked);
}

void StartMenu::ChangeAnimal(int /*animal_Index*/) {
  if (!gm) return;
  // The old previews go before their references are overwritten; afterwards the menu could no
  // longer reach them.
  if (lastAnimal) {
    destroy(lastAnimal.get());
    if (lastAnimal2) destroy(lastAnimal2.get());
  }
  lastAnimal = gm->InstantiateAnimal(selectedAnimal, animalParent.get(), transform());
  outline(lastAnimal.get());

  Transform* beside = diamondText && diamondText->transform()->parent()
                          ? diamondText->transform()->parent()->find("Animal")
                          : nullptr;
  lastAnimal2 = gm->InstantiateAnimal(selectedAnimal, beside, transform());
  if (GameObject* second = lastAnimal2.get()) {
    outline(second);
    bool inTable = selectedAnimal >= 0 && selectedAnimal < static_cast<int>(previewScale.size());
    second->transform()->setLocalScale(Vector3::one() * (inTable ? previewScale[selectedAnimal] : 1.0f));
    // The second preview stands still.
    if (auto* animator = second->getComponentInChildren<Animator>(true)) animator->setEnabled(false);
  }
}

void StartMenu::OnNextButtonClick() {
  if (!gm || gm->animals.empty()) return;
  ++selectedAnimal;
  // Past the last animal the choice wraps to the first: with five animals, 4 is followed by 0.
  if (selectedAnimal >= static_cast<int>(gm->animals.size())) selectedAnimal = 0;
  ChangeAnimal();
}

void StartMenu::OnPreviousButtonClick() {
  // Without the check for an empty list, the wrap below would leave the index at -1.
  if (!gm || gm->animals.empty()) return;
  --selectedAnimal;
  if (selectedAnimal < 0) selectedAnimal = static_cast<int>(gm->animals.size()) - 1;
  ChangeAnimal();
}

void StartMenu::onPlayButtonClick() { startCoroutine(playGame()); }

Routine StartMenu::playGame() {
  show(loadingPanel.get(), true);
  show(settingButton.get(), false);
  co_await WaitForSeconds(0.5f);
  if (!gm) co_return;
  // A locked level may be selected on the carousel; the match then takes the highest unlocked.
  if (!isLevelUnlocked(gm->currentEnvironment())) {
    for (int i = levelCount() - 1; i >= 0; --i)
      if (isLevelUnlocked(i)) {
        gm->currentEnvironment(i);
        break;
      }
  }
  gm->playerAnimalIndex(gm->getAnimalIndex(selectedAnimal));
  show(infoPanel.get(), true);
  show(gamePlay.get(), true);
  gm->LoadGame(gm->currentEnvironment());
  // Stays last: it triggers onDisable, and this coroutine was started on the very object being
  // switched off.
  gameObject()->setActive(false);
}
