#pragma once
// The start menu in a real scene: the match controller with its animal models and four empty
// level objects, the carousel of carouselRig.h with four cards, and the menu's panels and labels
// under a camera-space canvas, laid out as the menu expects them:
//
//   Canvas
//     PricePanel / Row / Diamond-Text / Mirror     the price and its mirror label
//                  Row / Animal                    where the second preview goes
//     Best-Text, Bar / Fill (the filled image), GamePlay, Settings, InfoPanel, Loading,
//     AnimalButtons
//   AnimalParent, Lock                             moved onto the selected card
//   StartMenu                                      the menu; its pose places the previews
//
// The store is the fixture's own, in memory; what it holds before the menu starts is set with
// the options, and the whole scene is built as a scene load builds it.
#include <memory>
#include <string>
#include <vector>

#include "carouselRig.h"
#include "match/gameManager.h"
#include "menu/StartMenu.h"
#include "platform/render/animator.h"
#include "platform/render/material.h"
#include "platform/render/meshRenderer.h"
#include "platform/storage/storage.h"
#include "platform/ui/ui.h"
#include "support/freshState.h"

namespace menutest {

inline constexpr float kTemplateOutline = 0.3f;

// An animal model shaped as the game's: an Animator on the root, a rig first, and the skinned
// renderer on the second child, whose material (shared by every copy) has an outline.
inline Template menuAnimal(int id) {
  auto shared = std::make_shared<Material>();
  shared->setFloat("_Outline", kTemplateOutline);
  return Template(numbered("Animal", id), [shared](GameObject& root) {
    root.addComponent<Animator>();
    Scene& s = *root.scene();
    s.createObject("Rig", root.transform());
    s.createObject("Mesh", root.transform())->addComponent<SkinnedMeshRenderer>()->setSharedMaterial(shared);
  });
}

struct MenuOptions {
  int coins = 0;
  const char* unlocked = nullptr;  // the stored "_lvlUnlock" record; null: none stored
  const char* best = nullptr;      // the stored "playerBestProgress" record
  int animal = 0;                  // the stored "animalIndex"
  int animals = 5;                 // animal models of the match controller
};

struct MenuScene {
  bool fresh = (test::resetProcessState(), resetClassWide(), true);
  MemoryStore store;
  Storage::ScopedStore useStore{store};
  Scene scene;
  Runtime loop{scene};
  std::vector<Template> animals;
  std::unique_ptr<CarouselRig> rig;
  gameManager* gm = nullptr;
  StartMenu* menu = nullptr;
  std::vector<Ref<GameObject>> levels;
  Text* price = nullptr;
  Text* mirror = nullptr;
  Text* best = nullptr;
  UIImage* bar = nullptr;
  GameObject *pricePanel = nullptr, *secondSpot = nullptr, *gamePlay = nullptr, *settings = nullptr,
             *info = nullptr, *loading = nullptr, *animalButtons = nullptr, *lock = nullptr,
             *tutorial = nullptr;
  Transform* animalParent = nullptr;

  explicit MenuScene(MenuOptions o = {}) {
    store.setInt("_coins", o.coins);
    store.setInt("animalIndex", o.animal);
    if (o.unlocked) store.setString("_lvlUnlock", o.unlocked);
    if (o.best) store.setString("playerBestProgress", o.best);
    for (int i = 0; i < o.animals; ++i) animals.push_back(menuAnimal(i));
    scene.registerBuilder(0, [this](Scene& s) { build(s); });
    scene.build([this] { build(scene); });
  }
  ~MenuScene() { resetClassWide(); }

  void build(Scene& s) {
    rig = std::make_unique<CarouselRig>(s, 4);

    GameObject* manager = s.createObject("GameManager");
    gm = manager->addComponent<gameManager>();
    gm->animals = animals;
    levels.clear();
    for (int i = 0; i < 4; ++i) {
      GameObject* level = s.createObject(numbered("Level", i));
      level->setActive(false);
      levels.push_back(level);
      gm->levels.push_back(level);
      gm->levelTime.push_back(60);
    }
    tutorial = s.createObject("TutorialPanel");
    tutorial->setActive(false);
    gm->tutorialPanel = tutorial;

    GameObject* canvas = s.createObject("Canvas");
    canvas->addComponent<Canvas>();
    Transform* c = canvas->transform();
    pricePanel = createUiObject("PricePanel", c);
    GameObject* row = createUiObject("Row", pricePanel->transform());
    GameObject* diamond = createUiObject("Diamond-Text", row->transform());
    price = diamond->addComponent<Text>();
    mirror = createUiObject("Mirror", diamond->transform())->addComponent<Text>();
    secondSpot = createUiObject("Animal", row->transform());
    best = createUiObject("Best-Text", c)->addComponent<Text>();
    GameObject* barBack = createUiObject("Bar", c);
    bar = createUiObject("Fill", barBack->transform())->addComponent<UIImage>();
    bar->setType(ImageType::Filled);
    auto panel = [&](const char* name, bool shown) {
      GameObject* p = createUiObject(name, c);
      p->setActive(shown);
      return p;
    };
    gamePlay = panel("GamePlay", false);
    settings = panel("Settings", true);
    info = panel("InfoPanel", false);
    loading = panel("Loading", false);
    animalButtons = panel("AnimalButtons", true);
    animalParent = s.createObject("AnimalParent")->transform();
    lock = s.createObject("Lock");

    GameObject* m = s.createObject("StartMenu");
    menu = m->addComponent<StartMenu>();
    menu->diamondText = price;
    menu->bestText = best;
    menu->progress = bar;
    menu->gamePlay = gamePlay;
    menu->settingButton = settings;
    menu->infoPanel = info;
    menu->loadingPanel = loading;
    menu->animalParent = animalParent;
    menu->scroll = rig->scroll();
    menu->levelLock = lock;
    menu->changeCharacterButton = animalButtons;
  }

  static constexpr float dt = 1.0f / 60;
  void frame(int n = 1) { loop.runFrames(n, dt); }
  void seconds(float s) { frame(static_cast<int>(s / dt + 0.5f)); }
  InputSystem& input() { return scene.system<InputSystem>(); }

  int coins() const { return store.getInt("_coins"); }
  int environment() const { return store.getInt("_currentEnvironment"); }
  std::string unlocked() const { return store.getString("_lvlUnlock", "(none)"); }
  Transform* card(int i) const { return rig->scroll()->getChild(i); }
  // The previews: the model under animalParent and the one beside the price.
  GameObject* preview() const { return menu->lastAnimal.get(); }
  GameObject* secondPreview() const { return menu->lastAnimal2.get(); }
  static float outlineOf(GameObject* model) {
    auto* skin = model->transform()->getChild(1)->gameObject()->getComponent<SkinnedMeshRenderer>();
    return skin->sharedMaterial()->getFloat("_Outline");
  }
};

}  // namespace menutest
