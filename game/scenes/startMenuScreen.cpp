#include "game/scenes/startMenuScreen.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "field/core/levelLayout.h"
#include "match/gameManager.h"
#include "menu/StartMenu.h"
#include "menu/zScrollController.h"
#include "platform/core/core.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace grazers {

using namespace platform;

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

// --- Building blocks ----------------------------------------------------------------------

struct Rect2 {
  Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f}, position, size{100, 100};
};

Rect2 at(Vector2 position, Vector2 size, Vector2 anchor = {0.5f, 0.5f}, Vector2 pivot = {0.5f, 0.5f}) {
  return {anchor, anchor, pivot, position, size};
}
Rect2 stretched(Vector2 inset = {}) { return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {-inset.x, -inset.y}}; }

GameObject* element(const std::string& name, Transform* parent, const Rect2& r) {
  GameObject* go = createUiObject(name, parent);
  go->getComponent<RectTransform>()->set(r.anchorMin, r.anchorMax, r.pivot, r.position, r.size);
  return go;
}

UIImage* image(GameObject* go, Color color, const SpritePtr& sprite = nullptr, float border = 1) {
  auto* img = go->addComponent<UIImage>();
  img->setColor(color);
  if (sprite) {
    img->setSprite(sprite);
    if (sprite == UiAtlas::shared().roundedRect()) {
      img->setType(ImageType::Sliced);
      img->setBorderScale(border);
    }
  }
  return img;
}

UIImage* box(const std::string& name, Transform* parent, const Rect2& r, Color color, float border = 1) {
  return image(element(name, parent, r), color, UiAtlas::shared().roundedRect(), border);
}
UIImage* disc(const std::string& name, Transform* parent, const Rect2& r, Color color) {
  return image(element(name, parent, r), color, UiAtlas::shared().circle());
}

Text* label(const std::string& name, Transform* parent, const Rect2& r, const std::string& text, float size,
            TextAnchor align = TextAnchor::MiddleCenter, Color color = Color::white()) {
  auto* t = element(name, parent, r)->addComponent<Text>();
  t->setText(text);
  t->setFontSize(size);
  t->setAlignment(align);
  t->setColor(color);
  return t;
}

Button* button(const std::string& name, Transform* parent, const Rect2& r, Color color, bool round,
               const std::string& caption, float captionSize) {
  UIImage* face = round ? disc(name, parent, r, color) : box(name, parent, r, color);
  GameObject* go = face->gameObject();
  auto* b = go->addComponent<Button>();
  b->targetGraphic = face;
  Text* t = label("Label", go->transform(), stretched(), caption, captionSize);
  t->setBold(true);
  t->setOutline(kShadow, 0.3f);
  return b;
}

Color darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// --- Behaviours of the menu's look ----------------------------------------------------------

// The carousel's looks: the cards fade out as they leave the marker, the first preview shrinks
// with its card, the dot of the selected level lights up, and the backdrop takes the colour of
// the selected level. It also puts the canvas in front of the camera on the first frame, before
// the carousel takes its resting position (the match controller may widen the camera then).
class menuCarouselLook : public Behaviour {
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
    for (std::size_t i = 0; i < cards.size(); ++i) {
      Transform* card = cards[i].get();
      if (!card) continue;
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

// The banner that names the level as the match starts, then goes.
class levelBanner : public Behaviour {
 public:
  Ref<Text> title;
  std::vector<std::string> names;
  float showFor = 2.5f;

  void onEnable() override {
    gameManager* gm = scene()->findObjectOfType<gameManager>();
    int e = gm ? gm->currentEnvironment() : 0;
    if (Text* t = title.get())
      t->setText("LEVEL " + std::to_string(e + 1) +
                 (e >= 0 && e < static_cast<int>(names.size()) ? "  \u00b7  " + names[e] : std::string()));
    startCoroutine(hideLater());
  }

 private:
  Routine hideLater() {
    co_await WaitForSeconds(showFor);
    gameObject()->setActive(false);
  }
};

// Opens and closes a panel.
class panelToggle : public Behaviour {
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

// The field of an environment as a small map: each row's runs of one chunk template as a bar in
// that template's grass colour, on the soil colour, row 0 at the bottom as the camera sees it.
void fieldMap(Transform* card, const Environment& env) {
  float width = env.columns * env.chunkWidth, depth = env.rows * env.chunkHeight;
  if (width <= 0 || depth <= 0) return;
  float unit = std::min(kMapSize.x / width, kMapSize.y / depth);
  Vector2 size{width * unit, depth * unit};
  GameObject* map = element("Map", card, at({0, kMapRise}, size, {0.5f, kCardPivot.y}));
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
  element("Edge", map->transform(), stretched())->addComponent<UIRects>()->setPieces(std::move(soil));
  element("Grass", map->transform(), stretched())->addComponent<UIRects>()->setPieces(std::move(grass));
}

GameObject* levelCard(Transform* carousel, int index, const Environment& env, Vector3 local) {
  Rect2 r = at({0, 0}, {kCardWidth, kCardHeight}, {0.5f, 0.5f}, kCardPivot);
  UIImage* frame = box(std::to_string(index), carousel, r, Color::white(), 1.4f);
  GameObject* card = frame->gameObject();
  card->transform()->setLocalPosition(local);
  Transform* t = card->transform();
  box("Face", t, stretched({18, 18}), env.background, 1.2f);
  box("Band", t, {{0, 1}, {1, 1}, {0.5f, 1}, {0, -9}, {-18, 120}}, darker(env.soil.top, 0.8f), 1.2f);
  Text* number = label("Number", t, {{0, 1}, {0, 1}, {0, 1}, {44, -9}, {360, 120}},
                       "LEVEL " + std::to_string(index + 1), 62, TextAnchor::MiddleLeft);
  number->setBold(true);
  number->setOutline(kShadow, 0.35f);
  Text* name = label("Name", t, {{1, 1}, {1, 1}, {1, 1}, {-44, -9}, {420, 120}}, env.name, 56,
                     TextAnchor::MiddleRight);
  name->setBold(true);
  name->setOutline(kShadow, 0.3f);
  fieldMap(t, env);
  label("Time", t, {{0, 0}, {1, 0}, {0.5f, 0}, {0, 22}, {-60, 60}},
        std::to_string(static_cast<int>(std::lround(env.levelTime))) + " s  \u00b7  " +
            std::to_string(env.rivals.size()) + " rivals",
        40, TextAnchor::MiddleCenter, kInk);
  return card;
}

// A padlock over a veil that darkens the card.
GameObject* lockSign(Transform* parent) {
  GameObject* lock = element("LevelLock", parent, at({0, 0}, {10, 10}));
  Transform* t = lock->transform();
  float up = kCardHeight * (0.5f - kCardPivot.y);
  box("Veil", t, at({0, up}, {kCardWidth - 18, kCardHeight - 18}), {0.06f, 0.08f, 0.10f, 0.55f}, 1.2f);
  disc("Shackle", t, at({0, 228}, {150, 150}), {0.80f, 0.82f, 0.86f, 1});
  disc("Hole", t, at({0, 228}, {88, 88}), {0.22f, 0.25f, 0.30f, 1});
  box("Body", t, at({0, 150}, {204, 150}), kGold, 0.8f);
  disc("Keyhole", t, at({0, 160}, {40, 40}), {0.35f, 0.22f, 0.05f, 1});
  box("Slot", t, at({0, 136}, {16, 44}), {0.35f, 0.22f, 0.05f, 1}, 0.2f);
  Text* caption = label("Caption", t, at({0, 30}, {600, 70}), "LOCKED", 60);
  caption->setBold(true);
  caption->setOutline(kShadow, 0.4f);
  label("Price", t, at({0, -32}, {700, 50}), "", 40, TextAnchor::MiddleCenter, {1, 1, 1, 0.9f});
  return lock;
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
  GameObject* canvasObj = s.createObject(kMenuCanvasName);
  auto* canvas = canvasObj->addComponent<Canvas>();
  canvas->worldCamera = cam;
  // Deep enough that the cards further down the stack, which lie nearer the camera, stay in
  // front of it.
  canvas->planeDistance = 30;
  canvas->sortingOrder = 10;
  canvas->place();
  Transform* root = canvasObj->transform();
  // Made before the carousel, so that its first frame places the canvas before the carousel
  // takes its resting position.
  auto* look = canvasObj->addComponent<menuCarouselLook>();

  // The level banner of the match's start lives beside the menu, which goes when play is pressed.
  GameObject* info =
      box("InfoPanel", root, at({0, 330}, {760, 140}), {0.05f, 0.08f, 0.06f, 0.72f})->gameObject();
  Text* infoText = label("Text", info->transform(), stretched(), "", 60);
  infoText->setBold(true);
  infoText->setOutline(kShadow, 0.3f);
  auto* banner = info->addComponent<levelBanner>();
  banner->title = infoText;
  for (const Environment& e : content.environments) banner->names.push_back(e.name);
  info->setActive(false);

  GameObject* menuObj = element("StartMenu", root, stretched());
  Transform* menuT = menuObj->transform();
  UIImage* backdrop = image(element("Backdrop", menuT, stretched()), {0.30f, 0.55f, 0.35f, 1});
  // Rolling hills along the bottom of the screen.
  disc("HillBack", menuT, at({-380, -220}, {1500, 900}, {0.5f, 0}), {0.24f, 0.50f, 0.22f, 1});
  disc("HillFront", menuT, at({420, -300}, {1700, 900}, {0.5f, 0}), {0.30f, 0.60f, 0.25f, 1});
  // The menu is laid out for the reference portrait screen and shrunk to fit others whole.
  Transform* layoutT = element("Layout", menuT, at({0, 0}, kReference))->transform();
  Text* title = label("Title", layoutT, at({0, 610}, {1000, 190}), "GRAZERS", 150);
  title->setBold(true);
  title->setOutline({0.08f, 0.30f, 0.10f, 1}, 0.35f);

  // The carousel. Its cards go down the screen; world z runs up it, partly into the screen, so
  // card i sits i steps down and i steps deeper along the canvas's view of world z.
  GameObject* carouselObj = element("Carousel", layoutT, at(kSlot, {kCardWidth, kCardHeight}));
  carouselObj->setLayer(LayerMask::nameToLayer("UI"));
  Transform* scroll = carouselObj->transform();
  Vector3 zDir = root->inverseTransformDirection(Vector3::forward());
  const float along = std::abs(zDir.y) > 0.05f ? kCardStep / std::abs(zDir.y) : kCardStep;
  if (std::abs(zDir.y) <= 0.05f)
    Log::error("start menu: the camera looks along world z, the cards cannot move on screen");
  const Vector3 stepLocal = zDir * (-along * (zDir.y >= 0 ? 1.0f : -1.0f));
  std::vector<Ref<Transform>> cards;
  std::vector<Color> backdrops;
  const int levels = static_cast<int>(std::min<std::size_t>(content.environments.size(), gm.levels.size()));
  for (int i = 0; i < levels; ++i) {
    const Environment& env = content.environments[i];
    cards.push_back(levelCard(scroll, i, env, stepLocal * static_cast<float>(i))->transform());
    backdrops.push_back(Color::lerp(env.background, {0.18f, 0.42f, 0.24f, 1}, 0.55f));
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
  GameObject* markerObj = element("SnapMarker", layoutT, at(kSlot, {10, 10}));
  GameObject* dragViewObj = s.createObject("CarouselDragView");
  dragViewObj->transform()->setPositionAndRotation({0, 100, 0}, Quaternion::euler(90, 0, 0));
  auto* dragView = dragViewObj->addComponent<Camera>();
  dragView->setEnabled(false);  // reads the finger, draws nothing
  look->view = cam;
  look->dragView = dragView;
  auto* carousel = carouselObj->addComponent<zScrollController>();
  carousel->cam = dragView;
  carousel->scroll = scroll;
  carousel->snapObject = markerObj->transform();
  carousel->clampZ = {-1e6f, 1e6f};  // set on the first frame from where the cards are

  // The page dots beside the cards.
  std::vector<Ref<UIImage>> dots;
  for (int i = 0; i < levels; ++i) {
    float y = kSlot.y + kCardHeight * (0.5f - kCardPivot.y) + (levels - 1) * 28.0f - i * 56.0f;
    dots.push_back(disc("Dot" + std::to_string(i), layoutT, at({488, y}, {26, 26}), {1, 1, 1, 0.45f}));
  }

  // The first preview and the lock, which the menu moves onto the selected card.
  GameObject* animalParent = s.createObject("AnimalParent", layoutT);
  const Vector3 previewScale{210, 210, 210};
  animalParent->transform()->setLocalScale(previewScale);
  animalParent->transform()->setLocalRotation(Quaternion::euler(12, 205, 0));
  GameObject* lock = lockSign(layoutT);

  // Previous and next animal, either side of the preview.
  GameObject* changeButtons = element("AnimalButtons", layoutT, stretched());
  float buttonsY = kSlot.y + 130;
  Button* prev = button("Prev", changeButtons->transform(), at({-360, buttonsY}, {124, 124}),
                        {1, 1, 1, 0.92f}, true, "<", 80);
  Button* next = button("Next", changeButtons->transform(), at({360, buttonsY}, {124, 124}), {1, 1, 1, 0.92f},
                        true, ">", 80);
  for (Button* b : {prev, next})
    b->gameObject()->getComponentInChildren<Text>()->setColor({0.20f, 0.45f, 0.20f, 1});

  // The price panel: the chosen animal's portrait beside the coins against the next level's price.
  UIImage* pricePanel =
      box("PricePanel", layoutT, at({36, -36}, {780, 190}, {0, 1}, {0, 1}), {0.05f, 0.10f, 0.07f, 0.62f});
  pricePanel->raycastTarget = true;
  GameObject* row = element("Row", pricePanel->transform(), stretched());
  disc("Portrait", row->transform(), at({105, 0}, {150, 150}, {0, 0.5f}), {1, 1, 1, 0.22f});
  GameObject* secondSpot = element("Animal", row->transform(), at({105, -52}, {10, 10}, {0, 0.5f}));
  secondSpot->transform()->setLocalScale({62, 62, 62});
  secondSpot->transform()->setLocalRotation(Quaternion::euler(10, 210, 0));
  label("Caption", row->transform(), {{0, 0.5f}, {0, 0.5f}, {0, 0}, {215, 18}, {520, 60}}, "NEXT LEVEL", 40,
        TextAnchor::MiddleLeft, {1, 1, 1, 0.8f});
  disc("Coin", row->transform(), at({245, -30}, {64, 64}, {0, 0.5f}), kGold);
  disc("CoinFace", row->transform(), at({245, -30}, {40, 40}, {0, 0.5f}), {1, 0.9f, 0.45f, 1});
  Text* price =
      label("Diamond-Text", row->transform(), {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {298, -35}, {440, 90}},
            "0/20", 76, TextAnchor::MiddleLeft, kShadow);
  price->setBold(true);
  Text* mirror = label("Mirror", price->transform(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-4, 5}, {0, 0}}, "0/20",
                       76, TextAnchor::MiddleLeft, Color::white());
  mirror->setBold(true);

  // The best share of the selected level, over its bar.
  UIImage* track = box("Best", layoutT, at({0, -300}, {720, 46}), {0.05f, 0.08f, 0.06f, 0.55f}, 0.5f);
  UIImage* fill = image(element("Fill", track->transform(), stretched({10, 10})), kGold);
  fill->setType(ImageType::Filled);
  fill->setFillAmount(0);
  Text* best = label("Best-Text", track->transform(), at({0, 62}, {720, 70}), "Best 0.00%", 52);
  best->setBold(true);
  best->setOutline(kShadow, 0.35f);

  Button* play = button("PlayButton", layoutT, at({0, -490}, {620, 190}), kPlayGreen, false, "PLAY", 104);
  play->gameObject()->getComponentInChildren<Text>()->setOutline({0.08f, 0.30f, 0.06f, 1}, 0.45f);
  label("Hint", layoutT, at({0, -660}, {1000, 60}), "Swipe the cards to choose a level", 40,
        TextAnchor::MiddleCenter, {1, 1, 1, 0.75f});

  Button* settings = button("HelpButton", layoutT, at({-166, -70}, {118, 118}, {1, 1}, {1, 1}),
                            {0.05f, 0.10f, 0.07f, 0.62f}, true, "?", 72);
  // The settings panel (settingsPanel.h) opens from this gear, over both screens.
  Button* gear = button("SettingsButton", layoutT, at({-36, -70}, {118, 118}, {1, 1}, {1, 1}),
                        {0.05f, 0.10f, 0.07f, 0.62f}, true, "\u2699", 84);

  // What the settings button opens: how the game is played, over a veil that keeps the menu
  // from taking presses while it shows.
  UIImage* helpVeil = image(element("Settings", menuT, stretched()), {0, 0, 0, 0.55f});
  helpVeil->raycastTarget = true;
  GameObject* help = helpVeil->gameObject();
  Transform* helpFit = element("Fit", help->transform(), at({0, 0}, kReference))->transform();
  UIImage* card = box("Panel", helpFit, at({0, 0}, {940, 1380}), {0.97f, 0.96f, 0.90f, 1});
  Transform* ht = card->transform();
  Text* helpTitle = label("Title", ht, {{0, 1}, {1, 1}, {0.5f, 1}, {0, -40}, {0, 110}}, "HOW TO PLAY", 80,
                          TextAnchor::MiddleCenter, kInk);
  helpTitle->setBold(true);
  Text* helpText = label("Text", ht, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 40}, {-120, -380}},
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
  helpText->setWrapping(true);
  helpText->setLineSpacing(1.1f);
  Button* close = button("Close", ht, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 50}, {420, 140}}, kPlayGreen,
                         false, "GOT IT", 64);
  help->setActive(false);
  auto* toggle = menuObj->addComponent<panelToggle>();
  toggle->open = settings;
  toggle->close = close;
  toggle->panel = help;

  UIImage* loading = image(element("Loading", menuT, stretched()), {0.04f, 0.07f, 0.05f, 0.82f});
  loading->raycastTarget = true;
  Text* loadingText = label("Text", loading->transform(), at({0, 0}, {900, 120}), "Loading...", 80);
  loadingText->setBold(true);
  loading->gameObject()->setActive(false);

  look->canvas = canvas;
  look->fitted = {layoutT, helpFit};
  look->carousel = carousel;
  look->marker = markerObj->transform();
  look->preview = animalParent->transform();
  look->previewScale = previewScale;
  look->lock = lock->transform();
  look->cards = cards;
  look->dots = dots;
  look->backdrop = backdrop;
  look->backdrops = backdrops;

  auto* menu = menuObj->addComponent<StartMenu>();
  look->lockPrice = lock->transform()->find("Price")->gameObject()->getComponent<Text>();
  look->prices.assign(menu->unlockLevelAt.begin(), menu->unlockLevelAt.end());
  menu->diamondText = price;
  menu->bestText = best;
  menu->progress = fill;
  menu->playButton = play->gameObject();
  menu->gamePlay = gamePlay;
  menu->settingButton = gear->gameObject();
  menu->infoPanel = info;
  menu->loadingPanel = loading->gameObject();
  menu->animalParent = animalParent->transform();
  menu->scroll = scroll;
  menu->levelLock = lock;
  menu->changeCharacterButton = changeButtons;

  Ref<StartMenu> m = menu;
  play->onClick.add([m] {
    if (StartMenu* sm = m.get()) sm->onPlayButtonClick();
  });
  next->onClick.add([m] {
    if (StartMenu* sm = m.get()) sm->OnNextButtonClick();
  });
  prev->onClick.add([m] {
    if (StartMenu* sm = m.get()) sm->OnPreviousButtonClick();
  });
}

}  // namespace grazers
