#include "game/scenes/matchScreen.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "animals/player.h"
#include "game/looks/effects.h"
#include "game/scenes/uiParts.h"
#include "match/gameManager.h"
#include "menu/Billboard.h"
#include "menu/camFollow.h"
#include "menu/infinityTut.h"
#include "platform/core/format.h"
#include "platform/render/camera.h"
#include "platform/render/meshRenderer.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace grazers {

using namespace platform;
using ui::Placement;

namespace {

// The screen's colours: dark glass panels under white text, gold for coins and the win.
constexpr Color kGlass{0.07f, 0.09f, 0.15f, 0.74f};
// The scoreboard's rows hide the world under them (fences, animals, diamonds), so their names in
// the crowds' colours keep 4.5:1 on whatever the field shows.
constexpr Color kRowGlass{0.07f, 0.09f, 0.15f, 0.95f};
constexpr Color kGlassOwn{0.16f, 0.20f, 0.34f, 0.95f};
constexpr Color kShadow{0.05f, 0.06f, 0.10f, 1};
constexpr Color kGold{1, 0.80f, 0.18f, 1};
constexpr Color kTimerCalm{0.30f, 0.84f, 1, 1};
constexpr Color kTimerHurry{1, 0.36f, 0.24f, 1};
// The round backs of the icons.
constexpr Color kIconBack{1, 1, 1, 0.16f};

// Canvas units per model unit for the still animals in the rows and the coin counter, before
// IconFit frames each by its own outline.
constexpr float kIconScale = 58;
// An animal may reach this far past its round back on every side: a little wider than the back,
// still clear of the edges of the row, which cut.
constexpr Vector2 kIconInset{-3, -3};

// Scoreboard rows: their size and the step between the slots, top to bottom.
constexpr float kRowWidth = 540, kRowHeight = 84, kRowStep = 94;

constexpr Vector2 kTopLeft{0, 1}, kTopRight{1, 1}, kTop{0.5f, 1}, kLeft{0, 0.5f}, kRight{1, 0.5f},
    kBottom{0.5f, 0}, kCentre{0.5f, 0.5f};

// An element that holds still animal models: turned three quarters towards the viewer and
// tipped so its back shows, sized and placed by IconFit to show its model whole in `frame`.
GameObject* modelHolder(const std::string& name, Transform* parent, Vector2 anchor, Vector2 feet,
                        UIImage* frame) {
  GameObject* h = ui::element(name, parent, Placement{.position = feet}.anchoredTo(anchor));
  h->transform()->setLocalScale({kIconScale, kIconScale, kIconScale});
  h->transform()->setLocalRotation(Quaternion::euler(-18, 0, 0) * Quaternion::euler(0, 150, 0));
  auto* fit = h->addComponent<IconFit>();
  fit->frame = ui::rectOf(frame->gameObject());
  fit->inset = kIconInset;
  return h;
}

Text* shadowed(Text* t, float width = 0.22f) {
  t->setOutline(kShadow, width);
  return t;
}

void buildTopBar(Transform* root, gameManager& gm) {
  Transform* b = ui::element("TopBar", root,
                             {.anchorMin = kTopLeft,
                              .anchorMax = kTopRight,
                              .pivot = kTop,
                              .position = {0, -24},
                              .size = {0, 96}})
                     ->transform();
  b->gameObject()->addComponent<TopBarFit>();

  gm.levelLabel =
      shadowed(ui::label("LevelLabel", b, Placement{.position = {32, 0}, .size = {280, 96}}.pinnedTo(kLeft),
                         "LEVEL 1", 46, TextAnchor::MiddleLeft),
               0.3f);
  gm.levelLabel->setBold(true);

  UIImage* timer = ui::panel("Timer", b, {.size = {360, 88}}, kGlass);
  UIImage* progress =
      ui::filledBar("timerProgress", timer->transform(), ui::stretched({20, 20}), kTimerCalm, 1);
  gm.timerProgress = progress;
  gm.timeText = shadowed(ui::label("timeText", timer->transform(), ui::stretched(), "01:00", 54), 0.35f);
  gm.timeText->setBold(true);
  auto* look = timer->gameObject()->addComponent<TimerLook>();
  look->bar = progress;
  look->calm = kTimerCalm;
  look->hurry = kTimerHurry;

  UIImage* coins =
      ui::panel("Coins", b, Placement{.position = {-32, 0}, .size = {250, 88}}.pinnedTo(kRight), kGlass);
  UIImage* disc = ui::disc("IconDisc", coins->transform(),
                           Placement{.position = {10, 0}, .size = {70, 70}}.pinnedTo(kLeft), kIconBack);
  gm.diamondTarget = modelHolder("diamondTarget", disc->transform(), kCentre, {0, -18}, disc)->transform();
  gm.poopText = shadowed(ui::label("poopText", coins->transform(),
                                   {.anchorMin = {0, 0},
                                    .anchorMax = {1, 1},
                                    .pivot = kRight,
                                    .position = {-22, 0},
                                    .size = {-100, 0}},
                                   "0", 52, TextAnchor::MiddleRight, kGold),
                         0.3f);
  gm.poopText->setBold(true);
  coins->gameObject()->addComponent<CoinPulse>()->label = gm.poopText;
}

void buildRow(Transform* board, const std::string& identity, int slot) {
  const bool own = identity == "Player";
  Transform* r =
      ui::panel(
          identity, board,
          Placement{.position = {0, -kRowStep * slot}, .size = {kRowWidth, kRowHeight}}.pinnedTo(kTopLeft),
          own ? kGlassOwn : kRowGlass)
          ->transform();
  // While the board re-ranks, a row's animal must not poke over the rows it passes.
  r->gameObject()->addComponent<RectMask>();

  const Placement icon = Placement{.position = {10, 0}, .size = {68, 68}}.pinnedTo(kLeft);
  UIImage* back = ui::disc("IconDisc", r, icon, kIconBack);
  // The leaders look their icons up as "<identity>/MyAnimalIcon": a direct child of the row.
  modelHolder("MyAnimalIcon", r, kLeft, {44, -18}, back);
  // A knocked-out rival's mark, over its icon while it is away: as big as the room its animal
  // fills, so no ear or snout shows past it.
  const Placement room = Placement{.position = {icon.position.x + kIconInset.x, icon.position.y},
                                   .size = icon.size - kIconInset * 2}
                             .pinnedTo(kLeft);
  UIImage* death = ui::panel("Death-Image", r, room, {0.78f, 0.10f, 0.12f, 0.88f}, 0.35f);
  ui::label("Cross", death->transform(), ui::stretched(), "\u2716", 44);
  death->gameObject()->setActive(false);

  shadowed(ui::label("Percentage-Text", r,
                     {.anchorMin = {0, 0},
                      .anchorMax = {1, 1},
                      .pivot = kLeft,
                      .position = {92, 0},
                      .size = {-92 - 104, 0}},
                     own ? "You  <b>0.00%</b>" : "\u2026  <b>0.00%</b>", 38, TextAnchor::MiddleLeft),
           0.2f);

  // The crowd's followers: a count beside a small figure.
  Text* count =
      ui::label("Count-Text", r, Placement{.position = {-16, 0}, .size = {88, kRowHeight}}.pinnedTo(kRight),
                "0", 40, TextAnchor::MiddleRight);
  shadowed(count, 0.12f)->setBold(true);
  shadowed(ui::label("Figure", count->transform(), Placement{.size = {40, kRowHeight}}.pinnedTo(kLeft),
                     "\u265F", 36, TextAnchor::MiddleLeft, {0.85f, 0.90f, 1, 1}),
           0.12f);
}

void buildScoreBoard(Transform* root, gameManager& gm, const Environment& env) {
  GameObject* board = ui::element(
      "scoreBoardUI", root,
      Placement{.position = {24, -140}, .size = {kRowWidth, kRowStep * 3 + kRowHeight}}.pinnedTo(kTopLeft));
  gm.scoreBoardUI = board->transform();
  // Sibling order gives the slots, and the rows start where the first board refresh mostly
  // puts them: the user's on top (its animal grazes from the first frame, before any rival is
  // out), then the rivals as equal counts rank them, the first registered lowest.
  buildRow(board->transform(), "Player", 0);
  const int rivals = static_cast<int>(env.rivals.size());
  for (int k = rivals - 1; k >= 0; --k) buildRow(board->transform(), env.rivals[k].name, rivals - k);
}

void buildTutorial(Transform* root, gameManager& gm) {
  GameObject* tut = ui::element(
      "tutorialPanel", root,
      {.anchorMin = {0, 0}, .anchorMax = {1, 0}, .pivot = kBottom, .position = {0, 250}, .size = {0, 660}});
  Transform* t = tut->transform();
  shadowed(ui::label("Title", t, Placement{.size = {1000, 100}}.pinnedTo(kTop), "<b>TAP TO START</b>", 76),
           0.35f);
  // The hint sits on a glass strip: a thick outline would swallow its thin letters, and over
  // striped grass they read on nothing less.
  UIImage* strip =
      ui::panel("HintBack", t, Placement{.position = {0, -104}, .size = {920, 70}}.pinnedTo(kTop), kRowGlass);
  shadowed(ui::label("Hint", strip->transform(), ui::stretched(),
                     "Hold and drag to steer. Graze the most grass!", 38),
           0.1f)
      ->setBold(true);

  // The figure the hand traces, as a trail of dots, and the hand on it.
  constexpr float xScale = 220, yScale = 90, speed = 4;
  const Vector2 centre{0, -70};
  GameObject* path = ui::element("Path", t, {.position = centre});
  constexpr int dots = 28;
  for (int i = 0; i < dots; ++i) {
    float a = 4 * Mathf::pi * static_cast<float>(i) / dots;  // t * speed over one figure
    Vector2 p{std::sin(0.5f * a) * xScale, -std::sin(a) * yScale};
    ui::disc("Dot", path->transform(), {.position = p, .size = {16, 16}}, {1, 1, 1, 0.45f});
  }
  // A pointing hand (the font's right-pointing one, turned to point up), its fingertip on the
  // figure.
  GameObject* hand = ui::element("infinityTut", t, {.position = centre});
  Text* glyph = ui::label("Hand", hand->transform(), {.pivot = {0.95f, 0.5f}, .size = {190, 150}}, "\u261B",
                          150, TextAnchor::MiddleRight);
  glyph->transform()->setLocalRotation(Quaternion::euler(0, 0, 90));
  shadowed(glyph, 0.25f);
  auto* moves = hand->addComponent<infinityTut>();
  moves->xScale = xScale;
  moves->yScale = yScale;
  moves->speed = speed;
  tut->setActive(false);
  gm.tutorialPanel = tut;
}

void buildJoystick(Transform* root, gameManager& gm) {
  GameObject* stick = ui::element("joysticCanvas", root, ui::stretched());
  UIImage* base = ui::disc("Base", stick->transform(), {.size = {300, 300}}, {1, 1, 1, 0.22f});
  ui::disc("Ring", base->transform(), ui::stretched({24, 24}), {0.07f, 0.09f, 0.15f, 0.25f});
  UIImage* handle = ui::disc("Handle", stick->transform(), {.size = {130, 130}}, {1, 1, 1, 0.9f});
  auto* j = stick->addComponent<OnScreenJoystick>();
  j->base = ui::rectOf(base->gameObject());
  j->handle = ui::rectOf(handle->gameObject());
  stick->setActive(false);
  gm.joysticCanvas = stick;
}

struct EndLook {
  const char* name;
  const char* button;
  const char* badge;
  Color badgeColour;
  const char* title;
  const char* action;
  Color buttonColour;
};

GameObject* buildEndPanel(Transform* root, const EndLook& look) {
  // The dim over the field takes every press: the match is over.
  UIImage* dim = ui::image(look.name, root, ui::stretched(), {0.02f, 0.03f, 0.06f, 0.4f});
  dim->raycastTarget = true;
  GameObject* panel = dim->gameObject();
  Transform* p = panel->transform();
  Transform* c = ui::panel("Card", p, {.position = {0, 60}, .size = {820, 760}}, {0.09f, 0.11f, 0.19f, 0.94f})
                     ->transform();
  shadowed(ui::label("Badge", c, Placement{.position = {0, -30}, .size = {300, 220}}.pinnedTo(kTop),
                     look.badge, 190, TextAnchor::MiddleCenter, look.badgeColour),
           0.25f);
  shadowed(ui::label("Title", c, Placement{.position = {0, -260}, .size = {780, 110}}.pinnedTo(kTop),
                     look.title, 80),
           0.3f);
  Text* detail = ui::label("Detail", c, Placement{.position = {0, -370}, .size = {760, 120}}.pinnedTo(kTop),
                           "", 40, TextAnchor::MiddleCenter, {0.86f, 0.90f, 1, 1});
  detail->setWrapping(true);
  Text* coins =
      shadowed(ui::label("Coins", c, Placement{.position = {0, -494}, .size = {760, 60}}.pinnedTo(kTop), "",
                         50, TextAnchor::MiddleCenter, kGold),
               0.25f);
  coins->setBold(true);
  auto* summary = panel->addComponent<EndPanelSummary>();
  summary->detail = detail;
  summary->coins = coins;

  // The match controller reveals the button as the panel's direct child; it sits on the
  // card's lower edge.
  Button* button = ui::button(look.button, p, {.position = {0, 60 - 380 + 125}, .size = {520, 150}},
                              look.buttonColour, look.action, 68);
  shadowed(ui::captionOf(button), 0.3f)->setBold(true);
  GameObject* b = button->gameObject();
  b->addComponent<RestartButton>();
  b->setActive(false);
  panel->setActive(false);
  return panel;
}

Vector2 lower(Vector2 a, Vector2 b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }
Vector2 upper(Vector2 a, Vector2 b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }

std::string placeName(int place) {
  static const char* const names[] = {"1st", "2nd", "3rd", "4th"};
  return place >= 1 && place <= 4 ? names[place - 1] : std::to_string(place) + "th";
}

}  // namespace

UIImage* addProgressBar(Scene& scene, Transform* animal, Color fillColour) {
  GameObject* holder = scene.createObject("HelthBarCanvas", animal);
  holder->transform()->setLocalPosition({0, 1.9f, 0});
  holder->transform()->setLocalScale({0.01f, 0.01f, 0.01f});
  holder->addComponent<Canvas>(CanvasRenderMode::WorldSpace)->rectTransform()->setSizeDelta({130, 24});
  holder->addComponent<Billboard>();
  UIImage* back =
      ui::panel("Progressbar", holder->transform(), ui::stretched(), {0.05f, 0.06f, 0.10f, 0.8f}, 0.3f);
  return ui::filledBar("progress", back->transform(), ui::stretched({8, 8}), fillColour, 0);
}

GameObject* buildMatchScreen(Scene& s, gameManager& gm, const Content& content, Camera& camera) {
  GameObject* canvasObj = s.createObject("Canvas");
  auto* canvas = canvasObj->addComponent<Canvas>();
  canvas->worldCamera = &camera;
  canvas->planeDistance = 10;

  GameObject* gamePlay = ui::element("GamePlay", canvasObj->transform(), ui::stretched());
  gamePlay->addComponent<CoinsAtStart>();
  Transform* root = gamePlay->transform();
  buildTopBar(root, gm);
  buildScoreBoard(root, gm, content.environments.at(0));
  buildTutorial(root, gm);
  buildJoystick(root, gm);
  gm.levelCompletePanel = buildEndPanel(root, {"levelCompletePanel",
                                               "nextBtn",
                                               "\u2605",
                                               kGold,
                                               "<b>LEVEL COMPLETE!</b>",
                                               "NEXT",
                                               {0.20f, 0.72f, 0.32f, 1}});
  gm.gameOverPanel = buildEndPanel(root, {"gameOverPanel",
                                          "retryBtn",
                                          "\u2716",
                                          {1, 0.36f, 0.30f, 1},
                                          "<b>GAME OVER</b>",
                                          "RETRY",
                                          {0.93f, 0.50f, 0.16f, 1}});
  gamePlay->setActive(false);

  gm.crown = s.instantiate(crownTemplate())->transform();
  return gamePlay;
}

// ---------------------------------------------------------------------------------------------

void BoardRowNames::awake() {
  Transform* b = board.get();
  if (!b) return;
  // The rival rows run from the last rival at the top to the first at the bottom, as they are built.
  std::size_t next = 0;
  const auto& rows = b->children();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if ((*it)->gameObject()->name == "Player") continue;
    if (next < rivals.size()) (*it)->gameObject()->name = rivals[next++];
  }
}

void CoinsAtStart::onEnable() {
  if (auto* gm = platform::findObjectOfType<gameManager>()) coins = gm->COINS();
}

void EndPanelSummary::onEnable() {
  Text* t = detail.get();
  auto* gm = platform::findObjectOfType<gameManager>();
  if (!gm) return;
  if (t) t->setText(summaryOf(*gm));
  shownCoins_ = -1;
  lateUpdate();
}

std::string EndPanelSummary::summaryOf(gameManager& gm) {
  const std::string share = Format::fixed(gm.getPercentageOfGrass("Player")) + "%";
  const std::vector<ScoreBoard::Entry> ranking = gm.scoreBoard.ranked(true);
  // On a loss the panel names who took the match: the best crowd but the user's (a knocked-out
  // user may still have led).
  std::string winner;
  for (const auto& [id, count] : ranking)
    if (id != "Player") {
      winner = gm.displayName(id) + " wins with " + Format::fixed(gm.getPercentageOfGrass(id), 1) + "%\n";
      break;
    }
  const ::player* user = gm.player ? gm.player->gameObject()->getComponent<::player>() : nullptr;
  if (user && !user->isAlive) return winner + "Knocked out with " + share + " of the field";
  int place = 1;
  for (const auto& [id, count] : ranking) {
    if (id == "Player") break;
    ++place;
  }
  return (place == 1 ? "" : winner) + placeName(place) + " place with <b>" + share + "</b> of the field";
}

// The followers' coins may still land after the panel opens: the line follows the total.
void EndPanelSummary::lateUpdate() {
  Text* t = coins.get();
  auto* gm = platform::findObjectOfType<gameManager>();
  if (!t || !gm) return;
  auto* start =
      transform()->parent() ? transform()->parent()->gameObject()->getComponent<CoinsAtStart>() : nullptr;
  const int earned = std::max(0, gm->COINS() - (start ? start->coins : gm->COINS()));
  if (earned == shownCoins_) return;
  shownCoins_ = earned;
  // Appended piecewise: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string.
  std::string line = "+";
  line += std::to_string(earned);
  line += earned == 1 ? " coin" : " coins";
  t->setText(line);
}

void RestartButton::awake() {
  auto* button = getComponent<Button>();
  if (!button) return;
  Ref<RestartButton> self = this;
  clicked_ = button->onClick.subscribe([self] {
    if (!self) return;
    if (auto* gm = platform::findObjectOfType<gameManager>()) gm->NextRestartGame();
  });
}

void MatchView::lateUpdate() {
  if (turned_) return;
  auto* follow = getComponent<camFollow>();
  Transform* target = follow ? follow->target.get() : nullptr;
  if (!target) return;
  turned_ = true;
  Transform* rig = transform();
  rig->setRotation(Quaternion::euler(angles.x, angles.y, angles.z));
  rig->setPosition(target->position() - rig->forward() * distance);
  // The rig may have measured its distance already, along the old angle.
  follow->offset = rig->position() - target->position();
}

void CoinPulse::lateUpdate() {
  Text* t = label.get();
  if (!t) return;
  const std::string& now = t->text();
  if (seen_ && now == last_) return;
  const bool up = seen_ && Format::parseFloat(now).value_or(0) > Format::parseFloat(last_).value_or(0);
  seen_ = true;
  last_ = now;
  if (!up) return;
  Transform* self = transform();
  self->setLocalScale(Vector3::one());
  Sequence::create()
      .append(Tween::scale(self, 1.18f, 0.08f).setEase(Ease::OutQuad))
      .append(Tween::scale(self, 1.0f, 0.16f).setEase(Ease::InOutSine))
      .setTarget(self);
}

void TopBarFit::lateUpdate() {
  auto* rt = getComponent<RectTransform>();
  RectTransform* parent = rt ? rt->parentRect() : nullptr;
  if (!parent || !(needs > 0)) return;
  const float w = parent->size().x;
  if (!(w > 0)) return;
  const float s = std::min(1.0f, w / needs);
  // Anchored to both sides, the bar's own width is w / s, which shows w wide at scale s.
  const float widen = w / s - w;
  if (transform()->localScale().x != s) transform()->setLocalScale({s, s, 1});
  if (rt->sizeDelta().x != widen) rt->setSizeDelta({widen, rt->sizeDelta().y});
}

void IconFit::lateUpdate() {
  Transform* holder = transform();
  Transform* parent = holder->parent();
  RectTransform* box = frame.get();
  auto* rt = getComponent<RectTransform>();
  if (!parent || !box || !rt || holder->childCount() == 0) return;
  Transform* model = holder->getChild(0);
  if (measured_.get() != model) {
    measured_ = model;
    settled_ = false;
    points_.clear();
    const Matrix4x4 toHolder = holder->worldToLocalMatrix();
    auto take = [&](const MeshPtr& mesh, Transform* at) {
      if (!mesh || !at) return;
      const Matrix4x4 m = toHolder * at->localToWorldMatrix();
      for (Vector3 v : mesh->vertices()) points_.push_back(m.multiplyPoint3x4(v));
    };
    for (auto* r : model->gameObject()->getComponentsInChildren<SkinnedMeshRenderer>(true)) {
      if (r->parts.empty()) take(r->sharedMesh, r->rootBone ? r->rootBone.get() : r->transform());
      for (const auto& part : r->parts) take(part.mesh, part.bone ? part.bone.get() : r->transform());
    }
    for (auto* r : model->gameObject()->getComponentsInChildren<MeshRenderer>(true))
      if (MeshFilter* f = r->filter()) take(f->sharedMesh(), r->transform());
  }
  if (points_.empty()) return;

  // The model is seen in perspective from the canvas's camera: its near parts look bigger and,
  // off the middle of the screen, further out, so its outline is measured as the eye sees it on
  // the canvas plane.
  auto* canvas = gameObject()->getComponentInParent<Canvas>();
  Camera* cam = canvas ? canvas->camera() : Camera::main();
  const bool perspective = cam && !cam->orthographic;
  const Vector3 eye = perspective ? parent->inverseTransformPoint(cam->transform()->position()) : Vector3{};
  const auto corners = box->worldCorners();
  const Vector3 a = parent->inverseTransformPoint(corners[0]), b = parent->inverseTransformPoint(corners[2]);
  const Vector2 want0 = lower({a.x, a.y}, {b.x, b.y}) + inset;
  const Vector2 want1 = upper({a.x, a.y}, {b.x, b.y}) - inset;
  // The eye is worked out again each frame from the camera's and the canvas's poses, which the
  // camera's travel over the field leaves a little uneven: a hundredth of a unit is no change.
  auto still = [](Vector3 was, Vector3 now) { return (now - was).sqrMagnitude() < 1e-4f; };
  if (settled_ && still(eye_, eye) && still({want0_.x, want0_.y, 0}, {want0.x, want0.y, 0}) &&
      still({want1_.x, want1_.y, 0}, {want1.x, want1.y, 0}))
    return;

  const Matrix4x4 toParent = parent->worldToLocalMatrix() * holder->localToWorldMatrix();
  constexpr float inf = std::numeric_limits<float>::infinity();
  Vector2 lo{inf, inf}, hi{-inf, -inf};
  for (Vector3 p : points_) {
    const Vector3 q = toParent.multiplyPoint3x4(p);
    Vector2 s{q.x, q.y};
    if (perspective && q.z != eye.z) {
      const float t = -eye.z / (q.z - eye.z);
      s = {eye.x + (q.x - eye.x) * t, eye.y + (q.y - eye.y) * t};
    }
    lo = lower(lo, s);
    hi = upper(hi, s);
  }
  const Vector2 size = hi - lo, room = want1 - want0;
  if (!(size.x > 0 && size.y > 0 && room.x > 0 && room.y > 0)) return;

  // Scaled about the holder's origin, the model's middle moves to the frame's. Perspective
  // makes this a close guess, not the exact answer: it closes in over the next frames.
  const float f = std::min(room.x / size.x, room.y / size.y);
  const Vector3 at = holder->localPosition();
  const Vector2 origin{at.x, at.y};
  const Vector2 move = (want0 + want1) * 0.5f + (origin - (lo + hi) * 0.5f) * f - origin;
  settled_ = std::abs(f - 1) < 1e-4f && std::abs(move.x) < 1e-3f && std::abs(move.y) < 1e-3f;
  eye_ = eye;
  want0_ = want0;
  want1_ = want1;
  if (settled_) return;
  holder->setLocalScale(holder->localScale() * f);
  rt->setAnchoredPosition(rt->anchoredPosition() + move);
}

void TimerLook::lateUpdate() {
  UIImage* b = bar.get();
  if (!b) return;
  Color want = b->fillAmount() < hurryBelow ? hurry : calm;
  if (!(b->color() == want)) b->setColor(want);
}

}  // namespace grazers
