#include "game/scenes/startMenuScreen.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "field/core/levelLayout.h"
#include "game/looks/animalModels.h"
#include "game/scenes/settingsPanel.h"
#include "game/scenes/uiParts.h"
#include "match/gameManager.h"
#include "menu/StartMenu.h"
#include "menu/zScrollController.h"
#include "platform/core/core.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/input/inputSystem.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace grazers {

using namespace platform;
using ui::Placement;

namespace {

// Canvas units (the reference resolution is 1080 x 1920, the canvas's centre at 0, 0).
constexpr Vector2 kReference{1080, 1920};
constexpr float kCardWidth = 860, kCardHeight = 640;
// The card's origin, where the preview stands and the lock sits, as a fraction of its rect.
constexpr Vector2 kCardPivot{0.5f, 170 / kCardHeight};
// Where the selected card's origin rests, and the step down the screen from card to card.
constexpr Vector2 kSlot{0, -10};
constexpr float kCardStep = 720;
// How far past the first and the last card a drag may pull, in card steps.
constexpr float kOverscroll = 0.25f;
// The field map on the card.
constexpr Vector2 kMapSize{660, 390};
constexpr float kMapRise = 127;

const Color kInk{0.10f, 0.16f, 0.12f, 1};
const Color kShadow{0.05f, 0.09f, 0.06f, 0.55f};
const Color kGold{1.00f, 0.78f, 0.16f, 1};
const Color kPlayGreen{0.30f, 0.78f, 0.25f, 1};

Color darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// --- Behaviours of the menu's look ----------------------------------------------------------

// The carousel's looks: the cards fade out as they leave the marker, the first preview shrinks
// with its card, the dot of the selected level lights up, and the backdrop takes the colour of
// the selected level. It also puts the canvas in front of the camera on the first frame, before
// the carousel takes its resting position (the match controller may widen the camera then).
class MenuCarouselLook : public Behaviour {
 public:
  Ref<Canvas> canvas;
  Ref<zScrollController> carousel;
  Ref<Transform> marker;
  Ref<Transform> preview;
  Vector3 previewScale = Vector3::one();
  Ref<Transform> lock;
  std::vector<Ref<Transform>> cards;
  std::vector<Ref<UIImage>> dots;
  // The lock's line under "LOCKED": the price of the level it sits on.
  Ref<Text> lockPrice;
  std::vector<int> prices;
  Ref<UIImage> backdrop;
  std::vector<Color> backdrops;
  // The carousel reads the finger through dragView, which looks straight down at world z with
  // the match camera's scale divided by the share of world z in that camera's up: so a card
  // follows the finger one to one, where the match camera's own view of the drag would move it
  // at that share squared (two thirds at the match's angle).
  Ref<Camera> view, dragView;
  // Laid out at the reference size, scaled down to fit a screen of another shape whole.
  std::vector<Ref<Transform>> fitted;
  // Where the gamepad's focus rests on the selected card; the card's frame turns gold then, and
  // the rim around its slot shows.
  Ref<PadStop> slot;
  Ref<GameObject> focusRim;

  void start() override {
    fitDragView();
    if (Canvas* c = canvas.get()) c->place();
    fit();
    scene()->system<UiSystem>().layoutNow();
    for (const Ref<Transform>& card : cards) faded_.push_back(collect(card.get()));
    if (lock) lockFaded_ = collect(lock.get());
    fitClamp();
    if (backdrop && !backdrops.empty()) shownBackdrop_ = backdrop->color();
  }

  void lateUpdate() override {
    fitDragView();
    fit();
    fitClamp();
    if (!marker || step_ <= 0) return;
    const Vector3 m = marker->position();
    const bool padOnCard = slot && slot->isLive() && scene()->system<UiSystem>().focused() == slot.get();
    if (GameObject* rim = focusRim.get(); rim && rim->activeSelf() != padOnCard) rim->setActive(padOnCard);
    for (std::size_t i = 0; i < cards.size(); ++i) {
      Transform* card = cards[i].get();
      if (!card) continue;
      if (auto* frame = card->gameObject()->getComponent<UIImage>()) {
        // Only the colour: the fade below keeps to the alpha.
        Color want =
            padOnCard && static_cast<int>(i) == zScrollController::selectedIndex ? kGold : Color::white();
        Color c = frame->color();
        if (c.r != want.r || c.g != want.g || c.b != want.b) frame->setColor({want.r, want.g, want.b, c.a});
      }
      float f = fade(Vector3::distance(card->position(), m) / step_);
      apply(faded_[i], f);
      if (lock && lock->parent() == card) {
        apply(lockFaded_, f);
        if (Text* p = lockPrice.get(); p && i < prices.size())
          p->setText("Unlocks at " + std::to_string(prices[i]) + " coins");
      }
      if (preview && preview->parent() == card) preview->setLocalScale(previewScale * (0.35f + 0.65f * f));
    }
    int selected = zScrollController::selectedIndex;
    for (std::size_t i = 0; i < dots.size(); ++i)
      if (UIImage* d = dots[i].get()) {
        bool on = static_cast<int>(i) == selected;
        Color c = on ? kGold : Color{1, 1, 1, 0.45f};
        if (d->color() != c) d->setColor(c);
        float s = on ? 1.25f : 1;
        d->transform()->setLocalScale({s, s, 1});
      }
    if (UIImage* b = backdrop.get(); b && selected >= 0 && selected < static_cast<int>(backdrops.size())) {
      shownBackdrop_ =
          Color::lerp(shownBackdrop_, backdrops[selected], std::min(1.0f, Time::deltaTime() * 6));
      if (b->color() != shownBackdrop_) b->setColor(shownBackdrop_);
    }
  }

 private:
  // The drag's bounds: where the carousel stands with its first and with its last card on the
  // marker, and a little past them. Worked out afresh from where things are, so a screen of
  // another size keeps them right.
  void fitClamp() {
    zScrollController* c = carousel.get();
    Transform *first = cards.empty() ? nullptr : cards.front().get(),
              *last = cards.empty() ? nullptr : cards.back().get();
    if (!c || !marker || !first || !last || cards.size() < 2 || !cards[1]) return;
    step_ = std::abs(first->position().z - cards[1]->position().z);
    float here = c->transform()->position().z, m = marker->position().z;
    float a = here + m - first->position().z, b = here + m - last->position().z;
    c->clampZ = {std::min(a, b) - step_ * kOverscroll, std::max(a, b) + step_ * kOverscroll};
  }

  void fit() {
    Canvas* c = canvas.get();
    if (!c) return;
    Vector2 size = c->rectTransform()->size();
    float s = std::min({1.0f, size.x / kReference.x, size.y / kReference.y});
    // A taller screen gives the layout the height: what hangs from its top stays at the top.
    Vector2 box{kReference.x, std::max(kReference.y, size.y / s)};
    for (const Ref<Transform>& t : fitted) {
      if (!t) continue;
      if (t->localScale().x != s) t->setLocalScale({s, s, s});  // whole: the cards lie along z too
      if (auto* r = t->gameObject()->getComponent<RectTransform>(); r && r->sizeDelta() != box)
        r->setSizeDelta(box);
    }
  }

  void fitDragView() {
    Camera *v = view.get(), *d = dragView.get();
    if (!v || !d) return;
    d->orthographic = true;
    d->orthographicSize = v->orthographicSize / std::max(0.05f, std::abs(v->transform()->up().z));
  }

  struct Faded {
    Ref<Graphic> graphic;
    float alpha, outline;
  };
  static std::vector<Faded> collect(Transform* t) {
    std::vector<Faded> out;
    if (!t) return out;
    for (Graphic* g : t->gameObject()->getComponentsInChildren<Graphic>(true)) {
      auto* text = dynamic_cast<Text*>(g);
      out.push_back({g, g->color().a, text ? text->outlineColor().a : 0});
    }
    return out;
  }
  // A label's outline fades with its face, or it would linger as a ghost of the text.
  static void apply(std::vector<Faded>& list, float f) {
    for (Faded& e : list) {
      Graphic* g = e.graphic.get();
      if (!g) continue;
      Color c = g->color();
      if (std::abs(c.a - e.alpha * f) > 1e-4f) g->setColor({c.r, c.g, c.b, e.alpha * f});
      if (auto* text = dynamic_cast<Text*>(g)) {
        Color o = text->outlineColor();
        if (std::abs(o.a - e.outline * f) > 1e-4f) text->setOutlineColor({o.r, o.g, o.b, e.outline * f});
      }
    }
  }
  // Full on the marker, gone three quarters of a step away.
  static float fade(float steps) {
    float f = std::clamp(1 - steps / 0.75f, 0.0f, 1.0f);
    return f * f * (3 - 2 * f);
  }

  std::vector<std::vector<Faded>> faded_;
  std::vector<Faded> lockFaded_;
  float step_ = 0;
  Color shownBackdrop_;
};

// The gamepad on the level cards: with the focus on the selected card, left and right step to the
// previous and the next level as a swipe does, and the south button presses PLAY; the shoulder
// buttons step the cards wherever the focus is. Up and down take the focus on to the buttons.
class MenuCardPad : public Behaviour {
 public:
  Ref<PadStop> slot;
  Ref<zScrollController> carousel;
  Ref<Button> play;
  // While one of these shows, the cards under it stay as they are: the level being loaded is
  // the one selected when PLAY was pressed.
  Ref<GameObject> helpPanel, loadingPanel;

  void start() override {
    if (PadStop* s = slot.get()) {
      Ref<MenuCardPad> self = this;
      s->onMove = [self](Vector2 d) {
        MenuCardPad* p = self.get();
        if (!p || d.x == 0) return false;
        p->step(d.x > 0 ? 1 : -1);
        return true;
      };
      pressed_ = s->onPress.subscribe([this] {
        if (Button* b = play.get(); b && b->takesPresses()) b->click();
      });
    }
  }

  void update() override {
    const InputSystem* in = Input::system();
    if (!in) return;
    if (in->getPadButtonDown(PadButton::LeftShoulder)) step(-1);
    if (in->getPadButtonDown(PadButton::RightShoulder)) step(1);
  }

 private:
  void step(int by) {
    for (const Ref<GameObject>& over : {helpPanel, loadingPanel})
      if (over && over->activeInHierarchy()) return;
    if (auto* s = scene()->findObjectOfType<settingsPanel>(); s && s->isOpen()) return;
    if (zScrollController* c = carousel.get()) c->glideTo(zScrollController::selectedIndex + by);
  }
  CallbackList<>::Subscription pressed_;
};

// The banner that names the field as the match starts, then goes. It reads as the level cards
// do ("Island  ·  2 / 4"): a "LEVEL 2" here would contradict the top bar's count of levels played.
class LevelBanner : public Behaviour {
 public:
  Ref<Text> title;
  std::vector<std::string> names;
  float showFor = 2.5f;

  void onEnable() override {
    gameManager* gm = scene()->findObjectOfType<gameManager>();
    int e = gm ? gm->currentEnvironment() : 0;
    const int count = static_cast<int>(names.size());
    if (Text* t = title.get())
      t->setText(e >= 0 && e < count
                     ? names[e] + "  \u00b7  " + std::to_string(e + 1) + " / " + std::to_string(count)
                     : std::string());
    startCoroutine(hideLater());
    lateUpdate();
  }

  // Over the middle of a tall screen; on a wide, low one it would reach the match's top bar
  // (which ends 120 units below the top): it hangs under it instead, where the board, on the
  // left, leaves the width free.
  void lateUpdate() override {
    auto* rt = getComponent<RectTransform>();
    RectTransform* parent = rt ? rt->parentRect() : nullptr;
    if (!parent) return;
    const float highest = parent->size().y * 0.5f - kUnderTopBar - rt->size().y * 0.5f;
    const float y = std::min(kRaised, highest);
    if (rt->anchoredPosition().y != y) rt->setAnchoredPosition({rt->anchoredPosition().x, y});
  }

  static constexpr float kRaised = 330, kUnderTopBar = 136;

 private:
  Routine hideLater() {
    co_await WaitForSeconds(showFor);
    gameObject()->setActive(false);
  }
};

// Opens and closes a panel.
class PanelToggle : public Behaviour {
 public:
  Ref<Button> open, close;
  Ref<GameObject> panel;

  void start() override {
    if (Button* b = open.get()) opened_ = b->onClick.subscribe([this] { show(true); });
    if (Button* b = close.get()) closed_ = b->onClick.subscribe([this] { show(false); });
  }

 private:
  void show(bool on) {
    if (GameObject* p = panel.get()) p->setActive(on);
  }
  CallbackList<>::Subscription opened_, closed_;
};

// --- The parts of the menu ------------------------------------------------------------------

// The menu's buttons: a bold caption with a soft shadow.
Button* menuButton(const std::string& name, Transform* parent, const Placement& at, Color face,
                   ui::ButtonShape shape, const std::string& caption, float captionSize) {
  Button* b = ui::button(name, parent, at, face, caption, captionSize, shape);
  Text* t = ui::captionOf(b);
  t->setBold(true);
  t->setOutline(kShadow, 0.3f);
  return b;
}

// The field of an environment as a small map: each row's runs of one chunk template as a bar in
// that template's grass colour, on the soil colour, row 0 at the bottom as the camera sees it.
void fieldMap(Transform* card, const Environment& env) {
  float width = env.columns * env.chunkWidth, depth = env.rows * env.chunkHeight;
  if (width <= 0 || depth <= 0) return;
  float unit = std::min(kMapSize.x / width, kMapSize.y / depth);
  Vector2 size{width * unit, depth * unit};
  GameObject* map = ui::element(
      "Map", card, Placement{.position = {0, kMapRise}, .size = size}.anchoredTo({0.5f, kCardPivot.y}));
  // Each row's runs of one template, drawn twice: a little wider in the soil's colour for the
  // field's edge, then in the template's grass.
  struct Run {
    Vector2 at, size;
    int look;
  };
  std::vector<Run> runs;
  for (int r = 0; r < static_cast<int>(env.lines.size()); ++r) {
    const std::u16string& line = env.lines[r];
    const int n = static_cast<int>(line.size());
    for (int c = 0; c < n;) {
      int t = field::templateIndexFor(line[c]);
      int end = c + 1;
      while (end < n && field::templateIndexFor(line[end]) == t) ++end;
      if (t >= 0)
        runs.push_back({{c * env.chunkWidth * unit, r * env.chunkHeight * unit},
                        {(end - c) * env.chunkWidth * unit, env.chunkHeight * unit},
                        t});
      c = end;
    }
  }
  const float edge = 7;
  std::vector<UIRects::Piece> soil, grass;
  for (const Run& run : runs) {
    soil.push_back({Rect(run.at.x - edge, run.at.y - edge, run.size.x + 2 * edge, run.size.y + 2 * edge),
                    env.soil.color});
    Color look = run.look < static_cast<int>(env.chunkLooks.size()) ? Color(env.chunkLooks[run.look].grass)
                                                                    : Color::green();
    // A hair taller than the row, so that rows meet without a seam.
    grass.push_back({Rect(run.at.x, run.at.y, run.size.x, run.size.y + 0.6f), look});
  }
  ui::element("Edge", map->transform(), ui::stretched())->addComponent<UIRects>()->setPieces(std::move(soil));
  ui::element("Grass", map->transform(), ui::stretched())
      ->addComponent<UIRects>()
      ->setPieces(std::move(grass));
}

// The card names its environment first: the match's top bar counts every level played ("LEVEL 6"
// after five wins), so a card's own "LEVEL 1" would contradict it; the card's place among the
// fields ("1 / 4") says the rest.
GameObject* levelCard(Transform* carousel, int index, int count, const Environment& env, Vector3 local) {
  UIImage* frame = ui::panel(std::to_string(index), carousel,
                             {.pivot = kCardPivot, .size = {kCardWidth, kCardHeight}}, Color::white(), 1.4f);
  GameObject* card = frame->gameObject();
  card->transform()->setLocalPosition(local);
  Transform* t = card->transform();
  ui::panel("Face", t, ui::stretched({18, 18}), env.background, 1.2f);
  ui::panel(
      "Band", t,
      {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .position = {0, -9}, .size = {-18, 120}},
      darker(env.soil.top, 0.8f), 1.2f);
  Text* name = ui::label("Name", t, Placement{.position = {44, -9}, .size = {560, 120}}.pinnedTo({0, 1}),
                         env.name, 62, TextAnchor::MiddleLeft);
  name->setBold(true);
  name->setOutline(kShadow, 0.35f);
  Text* number =
      ui::label("Number", t, Placement{.position = {-44, -9}, .size = {240, 120}}.pinnedTo({1, 1}),
                std::to_string(index + 1) + " / " + std::to_string(count), 48, TextAnchor::MiddleRight);
  number->setBold(true);
  number->setOutline(kShadow, 0.15f);
  fieldMap(t, env);
  ui::label(
      "Time", t,
      {.anchorMin = {0, 0}, .anchorMax = {1, 0}, .pivot = {0.5f, 0}, .position = {0, 22}, .size = {-60, 60}},
      std::to_string(static_cast<int>(std::lround(env.levelTime))) + " s  \u00b7  " +
          std::to_string(env.rivals.size()) + " rivals",
      40, TextAnchor::MiddleCenter, kInk);
  return card;
}

// A padlock over a veil that darkens the card.
GameObject* lockSign(Transform* parent) {
  GameObject* lock = ui::element("LevelLock", parent, {.size = {10, 10}});
  Transform* t = lock->transform();
  float up = kCardHeight * (0.5f - kCardPivot.y);
  ui::panel("Veil", t, {.position = {0, up}, .size = {kCardWidth - 18, kCardHeight - 18}},
            {0.06f, 0.08f, 0.10f, 0.55f}, 1.2f);
  ui::disc("Shackle", t, {.position = {0, 228}, .size = {150, 150}}, {0.80f, 0.82f, 0.86f, 1});
  ui::disc("Hole", t, {.position = {0, 228}, .size = {88, 88}}, {0.22f, 0.25f, 0.30f, 1});
  ui::panel("Body", t, {.position = {0, 150}, .size = {204, 150}}, kGold, 0.8f);
  ui::disc("Keyhole", t, {.position = {0, 160}, .size = {40, 40}}, {0.35f, 0.22f, 0.05f, 1});
  ui::panel("Slot", t, {.position = {0, 136}, .size = {16, 44}}, {0.35f, 0.22f, 0.05f, 1}, 0.2f);
  Text* caption = ui::label("Caption", t, {.position = {0, 30}, .size = {600, 70}}, "LOCKED", 60);
  caption->setBold(true);
  caption->setOutline(kShadow, 0.4f);
  ui::label("Price", t, {.position = {0, -32}, .size = {700, 50}}, "", 40, TextAnchor::MiddleCenter,
            {1, 1, 1, 0.9f});
  return lock;
}

// The canvas in front of the camera, before anything is built on it.
Canvas* menuCanvas(Scene& s, Camera* cam) {
  auto* canvas = s.createObject(kMenuCanvasName)->addComponent<Canvas>();
  canvas->worldCamera = cam;
  // Deep enough that the cards further down the stack, which lie nearer the camera, stay in
  // front of it.
  canvas->planeDistance = 30;
  canvas->sortingOrder = 10;
  canvas->place();
  return canvas;
}

// The level banner of the match's start lives beside the menu, which goes when play is pressed.
GameObject* levelBannerPanel(Transform* root, const Content& content) {
  GameObject* info = ui::panel("InfoPanel", root, {.position = {0, LevelBanner::kRaised}, .size = {760, 140}},
                               {0.05f, 0.08f, 0.06f, 0.72f})
                         ->gameObject();
  Text* infoText = ui::label("Text", info->transform(), ui::stretched(), "", 60);
  infoText->setBold(true);
  infoText->setOutline(kShadow, 0.3f);
  auto* banner = info->addComponent<LevelBanner>();
  banner->title = infoText;
  for (const Environment& e : content.environments) banner->names.push_back(e.name);
  info->setActive(false);
  return info;
}

// The carousel of level cards with what reads and drives it.
struct CarouselParts {
  zScrollController* controller = nullptr;
  Transform* scroll = nullptr;
  Transform* marker = nullptr;
  std::vector<Ref<Transform>> cards;
  std::vector<Color> backdrops;
  GameObject* focusRim = nullptr;
};

// The carousel. Its cards go down the screen; world z runs up it, partly into the screen, so
// card i sits i steps down and i steps deeper along the canvas's view of world z.
CarouselParts buildCarousel(Scene& s, Transform* root, Transform* layoutT, const Content& content, int levels,
                            Camera* cam, MenuCarouselLook& look) {
  CarouselParts out;
  // The gamepad's focus on the selected card: a gold rim around the slot, under the cards.
  out.focusRim = ui::panel("CardFocus", layoutT,
                           {.position = {kSlot.x, kSlot.y + kCardHeight * (0.5f - kCardPivot.y)},
                            .size = {kCardWidth + 30, kCardHeight + 30}},
                           kGold, 1.6f)
                     ->gameObject();
  out.focusRim->setActive(false);
  GameObject* carouselObj =
      ui::element("Carousel", layoutT, {.position = kSlot, .size = {kCardWidth, kCardHeight}});
  carouselObj->setLayer(LayerMask::nameToLayer("UI"));
  out.scroll = carouselObj->transform();
  Vector3 zDir = root->inverseTransformDirection(Vector3::forward());
  const float along = std::abs(zDir.y) > 0.05f ? kCardStep / std::abs(zDir.y) : kCardStep;
  if (std::abs(zDir.y) <= 0.05f)
    Log::error("start menu: the camera looks along world z, the cards cannot move on screen");
  const Vector3 stepLocal = zDir * (-along * (zDir.y >= 0 ? 1.0f : -1.0f));
  for (int i = 0; i < levels; ++i) {
    const Environment& env = content.environments[i];
    out.cards.push_back(
        levelCard(out.scroll, i, levels, env, stepLocal * static_cast<float>(i))->transform());
    out.backdrops.push_back(Color::lerp(env.background, {0.18f, 0.42f, 0.24f, 1}, 0.55f));
  }
  // Presses anywhere on the stack of cards reach the carousel.
  auto* hit = carouselObj->addComponent<BoxCollider>();
  {
    float top = kCardHeight * (1 - kCardPivot.y), bottom = -kCardHeight * kCardPivot.y;
    Vector3 last = stepLocal * static_cast<float>(std::max(levels - 1, 0));
    float y0 = std::max(top, last.y + top), y1 = std::min(bottom, last.y + bottom);
    hit->setCenter({0, (y0 + y1) / 2, last.z / 2});
    hit->setSize({kCardWidth, y0 - y1, std::abs(last.z) + 40});
  }
  out.marker = ui::element("SnapMarker", layoutT, {.position = kSlot, .size = {10, 10}})->transform();
  GameObject* dragViewObj = s.createObject("CarouselDragView");
  dragViewObj->transform()->setPositionAndRotation({0, 100, 0}, Quaternion::euler(90, 0, 0));
  auto* dragView = dragViewObj->addComponent<Camera>();
  dragView->setEnabled(false);  // reads the finger, draws nothing
  look.view = cam;
  look.dragView = dragView;
  out.controller = carouselObj->addComponent<zScrollController>();
  out.controller->cam = dragView;
  out.controller->scroll = out.scroll;
  out.controller->snapObject = out.marker;
  out.controller->clampZ = {-1e6f, 1e6f};  // set on the first frame from where the cards are
  return out;
}

// The page dots beside the cards.
std::vector<Ref<UIImage>> pageDots(Transform* layoutT, int levels) {
  std::vector<Ref<UIImage>> dots;
  for (int i = 0; i < levels; ++i) {
    float y = kSlot.y + kCardHeight * (0.5f - kCardPivot.y) + (levels - 1) * 28.0f - i * 56.0f;
    dots.push_back(ui::disc("Dot" + std::to_string(i), layoutT, {.position = {488, y}, .size = {26, 26}},
                            {1, 1, 1, 0.45f}));
  }
  return dots;
}

// The chosen animal's name under its preview, following the menu's choice.
class AnimalNameLook : public Behaviour {
 public:
  Ref<Text> label;

  void update() override {
    if (!menu_) menu_ = scene()->findObjectOfType<StartMenu>();
    StartMenu* m = menu_.get();
    Text* t = label.get();
    if (!m || !t || m->selectedAnimal == shown_) return;
    shown_ = m->selectedAnimal;
    t->setText(animalName(shown_));
  }

 private:
  Ref<StartMenu> menu_;
  int shown_ = -1;
};

// Previous and next animal, close either side of the preview so that they read as the animal's
// choice, not the level's, and the animal's name under it.
struct AnimalButtons {
  GameObject* holder = nullptr;
  Button *prev = nullptr, *next = nullptr;
};
AnimalButtons animalButtons(Transform* layoutT) {
  AnimalButtons out;
  out.holder = ui::element("AnimalButtons", layoutT, ui::stretched());
  const float y = kSlot.y + 130;
  const Color face{1, 1, 1, 0.92f};
  out.prev = menuButton("Prev", out.holder->transform(), {.position = {-250, y}, .size = {104, 104}}, face,
                        ui::ButtonShape::Round, "<", 68);
  out.next = menuButton("Next", out.holder->transform(), {.position = {250, y}, .size = {104, 104}}, face,
                        ui::ButtonShape::Round, ">", 68);
  for (Button* b : {out.prev, out.next}) ui::captionOf(b)->setColor({0.20f, 0.45f, 0.20f, 1});
  Text* name = ui::label("AnimalName", out.holder->transform(), {.position = {0, y - 168}, .size = {400, 60}},
                         "", 40, TextAnchor::MiddleCenter);
  name->setBold(true);
  name->setOutline(kShadow, 0.15f);
  out.holder->addComponent<AnimalNameLook>()->label = name;
  return out;
}

// The price panel: the chosen animal's portrait beside the coins against the next level's
// price. Gives the price's label.
Text* pricePanel(Transform* layoutT) {
  UIImage* panel =
      ui::panel("PricePanel", layoutT, Placement{.position = {36, -36}, .size = {780, 190}}.pinnedTo({0, 1}),
                {0.05f, 0.10f, 0.07f, 0.62f});
  panel->raycastTarget = true;
  Transform* row = ui::element("Row", panel->transform(), ui::stretched())->transform();
  const Vector2 left{0, 0.5f};
  ui::disc("Portrait", row, Placement{.position = {105, 0}, .size = {150, 150}}.anchoredTo(left),
           {1, 1, 1, 0.22f});
  GameObject* secondSpot =
      ui::element("Animal", row, Placement{.position = {105, -52}, .size = {10, 10}}.anchoredTo(left));
  secondSpot->transform()->setLocalScale({62, 62, 62});
  secondSpot->transform()->setLocalRotation(Quaternion::euler(10, 210, 0));
  ui::label("Caption", row,
            {.anchorMin = left, .anchorMax = left, .pivot = {0, 0}, .position = {215, 18}, .size = {520, 60}},
            "NEXT LEVEL", 40, TextAnchor::MiddleLeft, {1, 1, 1, 0.8f});
  ui::disc("Coin", row, Placement{.position = {245, -30}, .size = {64, 64}}.anchoredTo(left), kGold);
  ui::disc("CoinFace", row, Placement{.position = {245, -30}, .size = {40, 40}}.anchoredTo(left),
           {1, 0.9f, 0.45f, 1});
  Text* price =
      ui::label("Diamond-Text", row, Placement{.position = {298, -35}, .size = {440, 90}}.pinnedTo(left),
                "0/20", 76, TextAnchor::MiddleLeft, kShadow);
  price->setBold(true);
  Text* mirror = ui::label("Mirror", price->transform(),
                           {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .position = {-4, 5}, .size = {0, 0}},
                           "0/20", 76, TextAnchor::MiddleLeft, Color::white());
  mirror->setBold(true);
  return price;
}

// The best share of the selected level, over its bar.
struct BestBar {
  UIImage* fill = nullptr;
  Text* text = nullptr;
};
BestBar bestBar(Transform* layoutT) {
  BestBar out;
  UIImage* track = ui::panel("Best", layoutT, {.position = {0, -300}, .size = {720, 46}},
                             {0.05f, 0.08f, 0.06f, 0.55f}, 0.5f);
  out.fill = ui::filledBar("Fill", track->transform(), ui::stretched({10, 10}), kGold, 0);
  out.text =
      ui::label("Best-Text", track->transform(), {.position = {0, 62}, .size = {720, 70}}, "Best 0.00%", 52);
  out.text->setBold(true);
  out.text->setOutline(kShadow, 0.35f);
  return out;
}

// What the settings button opens: how the game is played, over a veil that keeps the menu from
// taking presses while it shows.
struct HelpPanel {
  GameObject* panel = nullptr;
  Transform* fitted = nullptr;
  Button* close = nullptr;
};
HelpPanel helpPanel(Transform* menuT) {
  HelpPanel out;
  UIImage* veil = ui::image("Settings", menuT, ui::stretched(), {0, 0, 0, 0.55f});
  veil->raycastTarget = true;
  out.panel = veil->gameObject();
  out.fitted = ui::element("Fit", out.panel->transform(), {.size = kReference})->transform();
  Transform* ht =
      ui::panel("Panel", out.fitted, {.size = {940, 1380}}, {0.97f, 0.96f, 0.90f, 1})->transform();
  Text* title = ui::label(
      "Title", ht,
      {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .position = {0, -40}, .size = {0, 110}},
      "HOW TO PLAY", 80, TextAnchor::MiddleCenter, kInk);
  title->setBold(true);
  Text* text = ui::label(
      "Text", ht, {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .position = {0, 40}, .size = {-120, -380}},
      "Hold and drag anywhere to steer your animal, or use the arrow keys or WASD.\n\n"
      "Graze! Every patch of grass you cut first is yours. The more grass you own, the "
      "more followers join your crowd, and the wider you all graze.\n\n"
      "Bump into a rival's crowd to knock off its followers. A leader with no followers "
      "left is out!\n\n"
      "Own the most grass when the time runs out to win. Followers and diamonds turn "
      "into coins.\n\n"
      "Coins unlock new levels: the top of the menu shows your coins against the next "
      "level's price. Best is the largest share of a level you ever owned.",
      42, TextAnchor::UpperLeft, kInk);
  text->setWrapping(true);
  text->setLineSpacing(1.1f);
  out.close = menuButton("Close", ht, Placement{.position = {0, 50}, .size = {420, 140}}.pinnedTo({0.5f, 0}),
                         kPlayGreen, ui::ButtonShape::Rounded, "GOT IT", 64);
  out.panel->setActive(false);
  return out;
}

// What covers the menu while the match is made.
GameObject* loadingPanel(Transform* menuT) {
  UIImage* loading = ui::image("Loading", menuT, ui::stretched(), {0.04f, 0.07f, 0.05f, 0.82f});
  loading->raycastTarget = true;
  Text* text = ui::label("Text", loading->transform(), {.size = {900, 120}}, "Loading...", 80);
  text->setBold(true);
  loading->gameObject()->setActive(false);
  return loading->gameObject();
}

// Everything of the menu its behaviours are given, as it is built.
struct MenuParts {
  Canvas* canvas = nullptr;
  GameObject* info = nullptr;
  GameObject* menu = nullptr;
  UIImage* backdrop = nullptr;
  Transform* layout = nullptr;
  CarouselParts carousel;
  std::vector<Ref<UIImage>> dots;
  GameObject* animalParent = nullptr;
  Vector3 previewScale{210, 210, 210};
  GameObject* lock = nullptr;
  AnimalButtons change;
  Text* price = nullptr;
  BestBar best;
  Button *play = nullptr, *settings = nullptr, *gear = nullptr;
  HelpPanel help;
  GameObject* loading = nullptr;
};

// The menu's root "StartMenu" over the backdrop and its hills, and the layout at the reference
// size with the title.
void menuBackdrop(MenuParts& p, Transform* root) {
  p.menu = ui::element("StartMenu", root, ui::stretched());
  Transform* menuT = p.menu->transform();
  p.backdrop = ui::image("Backdrop", menuT, ui::stretched(), {0.30f, 0.55f, 0.35f, 1});
  // Rolling hills along the bottom of the screen.
  ui::disc("HillBack", menuT, Placement{.position = {-380, -220}, .size = {1500, 900}}.anchoredTo({0.5f, 0}),
           {0.24f, 0.50f, 0.22f, 1});
  ui::disc("HillFront", menuT, Placement{.position = {420, -300}, .size = {1700, 900}}.anchoredTo({0.5f, 0}),
           {0.30f, 0.60f, 0.25f, 1});
  // The menu is laid out for the reference portrait screen and shrunk to fit others whole.
  p.layout = ui::element("Layout", menuT, {.size = kReference})->transform();
  Text* title = ui::label("Title", p.layout, {.position = {0, 610}, .size = {1000, 190}}, "GRAZERS", 150);
  title->setBold(true);
  title->setOutline({0.08f, 0.30f, 0.10f, 1}, 0.35f);
}

// Play, its hint, the help button and the settings gear.
void menuButtons(MenuParts& p) {
  p.play = menuButton("PlayButton", p.layout, {.position = {0, -490}, .size = {620, 190}}, kPlayGreen,
                      ui::ButtonShape::Rounded, "PLAY", 104);
  ui::captionOf(p.play)->setOutline({0.08f, 0.30f, 0.06f, 1}, 0.45f);
  ui::label("Hint", p.layout, {.position = {0, -660}, .size = {1000, 60}},
            "Swipe the cards to choose a level", 40, TextAnchor::MiddleCenter, {1, 1, 1, 0.75f});
  p.settings = menuButton("HelpButton", p.layout,
                          Placement{.position = {-166, -70}, .size = {118, 118}}.pinnedTo({1, 1}),
                          {0.05f, 0.10f, 0.07f, 0.62f}, ui::ButtonShape::Round, "?", 72);
  // The settings panel (settingsPanel.h) opens from this gear, over both screens.
  p.gear = menuButton("SettingsButton", p.layout,
                      Placement{.position = {-36, -70}, .size = {118, 118}}.pinnedTo({1, 1}),
                      {0.05f, 0.10f, 0.07f, 0.62f}, ui::ButtonShape::Round, "\u2699", 84);
}

void connectLook(MenuCarouselLook& look, const MenuParts& p) {
  look.canvas = p.canvas;
  look.fitted = {p.layout, p.help.fitted};
  look.carousel = p.carousel.controller;
  look.marker = p.carousel.marker;
  look.preview = p.animalParent->transform();
  look.previewScale = p.previewScale;
  look.lock = p.lock->transform();
  look.cards = p.carousel.cards;
  look.dots = p.dots;
  look.backdrop = p.backdrop;
  look.backdrops = p.carousel.backdrops;
}

void connectMenu(StartMenu& menu, const MenuParts& p, GameObject* gamePlay) {
  menu.diamondText = p.price;
  menu.bestText = p.best.text;
  menu.progress = p.best.fill;
  menu.playButton = p.play->gameObject();
  menu.gamePlay = gamePlay;
  menu.settingButton = p.gear->gameObject();
  menu.infoPanel = p.info;
  menu.loadingPanel = p.loading;
  menu.animalParent = p.animalParent->transform();
  menu.scroll = p.carousel.scroll;
  menu.levelLock = p.lock;
  menu.changeCharacterButton = p.change.holder;

  Ref<StartMenu> m = &menu;
  p.play->onClick.add([m] {
    if (StartMenu* sm = m.get()) sm->onPlayButtonClick();
  });
  p.change.next->onClick.add([m] {
    if (StartMenu* sm = m.get()) sm->OnNextButtonClick();
  });
  p.change.prev->onClick.add([m] {
    if (StartMenu* sm = m.get()) sm->OnPreviousButtonClick();
  });
}

}  // namespace

void buildStartMenu(Scene& s, gameManager& gm, const Content& content, GameObject* gamePlay) {
  // The scene is still being built, so the camera is looked up by its tag rather than as the
  // live main camera.
  GameObject* camObj = s.findWithTag("MainCamera");
  Camera* cam = camObj ? camObj->getComponent<Camera>() : nullptr;
  if (!cam) {
    Log::error("start menu: the scene has no main camera to draw the menu in front of");
    return;
  }
  MenuParts p;
  p.canvas = menuCanvas(s, cam);
  Transform* root = p.canvas->transform();
  // Made before the carousel, so that its first frame places the canvas before the carousel
  // takes its resting position.
  auto* look = p.canvas->gameObject()->addComponent<MenuCarouselLook>();
  p.info = levelBannerPanel(root, content);
  menuBackdrop(p, root);

  const int levels = static_cast<int>(std::min<std::size_t>(content.environments.size(), gm.levels.size()));
  p.carousel = buildCarousel(s, root, p.layout, content, levels, cam, *look);
  p.dots = pageDots(p.layout, levels);

  // The first preview and the lock, which the menu moves onto the selected card.
  p.animalParent = s.createObject("AnimalParent", p.layout);
  p.animalParent->transform()->setLocalScale(p.previewScale);
  p.animalParent->transform()->setLocalRotation(Quaternion::euler(12, 205, 0));
  p.lock = lockSign(p.layout);

  p.change = animalButtons(p.layout);
  p.price = pricePanel(p.layout);
  p.best = bestBar(p.layout);
  menuButtons(p);

  Transform* menuT = p.menu->transform();
  p.help = helpPanel(menuT);
  auto* toggle = p.menu->addComponent<PanelToggle>();
  toggle->open = p.settings;
  toggle->close = p.help.close;
  toggle->panel = p.help.panel;
  p.loading = loadingPanel(menuT);

  // The gamepad's place on the selected card, over the whole card in its slot.
  auto* slot = ui::element("CardSlot", p.layout,
                           {.position = {kSlot.x, kSlot.y + kCardHeight * (0.5f - kCardPivot.y)},
                            .size = {kCardWidth, kCardHeight}})
                   ->addComponent<PadStop>();
  auto* pad = p.menu->addComponent<MenuCardPad>();
  pad->slot = slot;
  pad->carousel = p.carousel.controller;
  pad->play = p.play;
  pad->helpPanel = p.help.panel;
  pad->loadingPanel = p.loading;
  look->slot = slot;
  look->focusRim = p.carousel.focusRim;

  connectLook(*look, p);
  auto* menu = p.menu->addComponent<StartMenu>();
  look->lockPrice = p.lock->transform()->find("Price")->gameObject()->getComponent<Text>();
  look->prices.assign(menu->unlockLevelAt.begin(), menu->unlockLevelAt.end());
  connectMenu(*menu, p, gamePlay);
}

}  // namespace grazers
