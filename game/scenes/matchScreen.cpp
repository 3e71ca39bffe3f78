#include "game/scenes/matchScreen.h"

#include <cmath>

#include "animals/player.h"
#include "game/looks/effects.h"
#include "game/scenes/uiParts.h"
#include "match/gameManager.h"
#include "menu/Billboard.h"
#include "menu/camFollow.h"
#include "menu/infinityTut.h"
#include "platform/core/format.h"
#include "platform/render/camera.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace grazers {

using namespace platform;
using ui::node;

namespace {

// The screen's colours: dark glass panels under white text, gold for coins and the win.
constexpr Color kGlass{0.07f, 0.09f, 0.15f, 0.74f};
constexpr Color kGlassOwn{0.16f, 0.20f, 0.34f, 0.86f};
constexpr Color kInk{1, 1, 1, 1};
constexpr Color kShadow{0.05f, 0.06f, 0.10f, 1};
constexpr Color kGold{1, 0.80f, 0.18f, 1};
constexpr Color kTimerCalm{0.30f, 0.84f, 1, 1};
constexpr Color kTimerHurry{1, 0.36f, 0.24f, 1};

// Canvas units per model unit for the still animals in the rows and the coin counter; the
// followers that fly to the counter shrink to the same size.
constexpr float kIconScale = 58;

// Scoreboard rows: their size and the step between the slots, top to bottom.
constexpr float kRowWidth = 540, kRowHeight = 84, kRowStep = 94;

const Vector2 kTopLeft{0, 1}, kTopRight{1, 1}, kTop{0.5f, 1}, kCentre{0.5f, 0.5f}, kLeft{0, 0.5f},
    kRight{1, 0.5f}, kBottom{0.5f, 0};

// An element that holds still animal models: turned three quarters towards the viewer and
// tipped so its back shows, with its origin where their feet stand.
GameObject* modelHolder(const std::string& name, Transform* parent, Vector2 anchor, Vector2 feet) {
  GameObject* h = node(name, parent, anchor, anchor, kCentre, feet, {0, 0});
  h->transform()->setLocalScale({kIconScale, kIconScale, kIconScale});
  h->transform()->setLocalRotation(Quaternion::euler(-18, 0, 0) * Quaternion::euler(0, 150, 0));
  return h;
}

Text* shadowed(Text* t, float width = 0.22f) {
  t->setOutline(kShadow, width);
  return t;
}

void buildTopBar(Transform* root, gameManager& gm) {
  GameObject* bar = node("TopBar", root, kTopLeft, kTopRight, kTop, {0, -24}, {0, 96});
  Transform* b = bar->transform();

  GameObject* level = node("LevelLabel", b, kLeft, kLeft, kLeft, {32, 0}, {280, 96});
  gm.levelLabel = shadowed(ui::label(level, "LEVEL 1", 46, TextAnchor::MiddleLeft), 0.3f);
  gm.levelLabel->setBold(true);

  GameObject* timer = node("Timer", b, kCentre, kCentre, kCentre, {0, 0}, {360, 88});
  ui::panel(timer, kGlass);
  GameObject* fill = node("timerProgress", timer->transform(), {0, 0}, {1, 1}, kCentre, {0, 0}, {-20, -20});
  UIImage* progress = ui::filledBar(fill, kTimerCalm, 1);
  gm.timerProgress = progress;
  GameObject* time = ui::fill("timeText", timer->transform());
  gm.timeText = shadowed(ui::label(time, "01:00", 54, TextAnchor::MiddleCenter), 0.35f);
  gm.timeText->setBold(true);
  auto* look = timer->addComponent<timerLook>();
  look->bar = progress;
  look->calm = kTimerCalm;
  look->hurry = kTimerHurry;

  GameObject* coins = node("Coins", b, kRight, kRight, kRight, {-32, 0}, {250, 88});
  ui::panel(coins, kGlass);
  GameObject* disc = node("IconDisc", coins->transform(), kLeft, kLeft, kLeft, {10, 0}, {70, 70});
  ui::image(disc, {1, 1, 1, 0.16f}, UiAtlas::shared().circle());
  gm.diamondTarget = modelHolder("diamondTarget", disc->transform(), kCentre, {0, -18})->transform();
  GameObject* count = node("poopText", coins->transform(), {0, 0}, {1, 1}, kRight, {-22, 0}, {-100, 0});
  gm.poopText = shadowed(ui::label(count, "0", 52, TextAnchor::MiddleRight, kGold), 0.3f);
  gm.poopText->setBold(true);
  coins->addComponent<coinPulse>()->label = gm.poopText;
}

void buildRow(Transform* board, const std::string& identity, int slot) {
  const bool own = identity == "Player";
  GameObject* row =
      node(identity, board, kTopLeft, kTopLeft, kTopLeft, {0, -kRowStep * slot}, {kRowWidth, kRowHeight});
  ui::panel(row, own ? kGlassOwn : kGlass);
  Transform* r = row->transform();

  GameObject* disc = node("IconDisc", r, kLeft, kLeft, kLeft, {10, 0}, {68, 68});
  ui::image(disc, {1, 1, 1, 0.16f}, UiAtlas::shared().circle());
  // The leaders look their icons up as "<identity>/MyAnimalIcon": a direct child of the row.
  modelHolder("MyAnimalIcon", r, kLeft, {44, -18});
  // A knocked-out rival's mark, over its icon while it is away.
  GameObject* death = node("Death-Image", r, kLeft, kLeft, kLeft, {10, 0}, {68, 68});
  ui::image(death, {0.78f, 0.10f, 0.12f, 0.88f}, UiAtlas::shared().circle());
  ui::label(ui::fill("Cross", death->transform()), "\u2716", 44, TextAnchor::MiddleCenter);
  death->setActive(false);

  GameObject* share = node("Percentage-Text", r, {0, 0}, {1, 1}, kLeft, {92, 0}, {-92 - 104, 0});
  shadowed(ui::label(share, own ? "You  <b>0.00%</b>" : "\u2026  <b>0.00%</b>", 38, TextAnchor::MiddleLeft),
           0.2f);

  // The crowd's followers: a count beside a small figure.
  GameObject* count = node("Count-Text", r, kRight, kRight, kRight, {-16, 0}, {88, kRowHeight});
  shadowed(ui::label(count, "0", 40, TextAnchor::MiddleRight), 0.12f)->setBold(true);
  GameObject* figure = node("Figure", count->transform(), kLeft, kLeft, kLeft, {0, 0}, {40, kRowHeight});
  shadowed(ui::label(figure, "\u265F", 36, TextAnchor::MiddleLeft, {0.85f, 0.90f, 1, 1}), 0.12f);
}

void buildScoreBoard(Transform* root, gameManager& gm, const Environment& env) {
  GameObject* board = node("scoreBoardUI", root, kTopLeft, kTopLeft, kTopLeft, {24, -140},
                           {kRowWidth, kRowStep * 3 + kRowHeight});
  gm.scoreBoardUI = board->transform();
  // Sibling order gives the slots: the user's row starts at the bottom, as the first board
  // refresh (all counts 0, registration order) puts it there anyway.
  for (int k = 0; k < static_cast<int>(env.rivals.size()); ++k)
    buildRow(board->transform(), env.rivals[k].name, k);
  buildRow(board->transform(), "Player", static_cast<int>(env.rivals.size()));
}

void buildTutorial(Transform* root, gameManager& gm) {
  GameObject* tut = node("tutorialPanel", root, {0, 0}, {1, 0}, kBottom, {0, 250}, {0, 660});
  Transform* t = tut->transform();
  GameObject* title = node("Title", t, kTop, kTop, kTop, {0, 0}, {1000, 100});
  shadowed(ui::label(title, "<b>TAP TO START</b>", 76, TextAnchor::MiddleCenter), 0.35f);
  GameObject* hint = node("Hint", t, kTop, kTop, kTop, {0, -100}, {1000, 70});
  shadowed(ui::label(hint, "Hold and drag to steer. Graze the most grass!", 38, TextAnchor::MiddleCenter),
           0.3f);

  // The figure the hand traces, as a trail of dots, and the hand on it.
  constexpr float xScale = 220, yScale = 90, speed = 4;
  const Vector2 centre{0, -70};
  GameObject* path = node("Path", t, kCentre, kCentre, kCentre, centre, {0, 0});
  constexpr int dots = 28;
  for (int i = 0; i < dots; ++i) {
    float a = 4 * Mathf::pi * static_cast<float>(i) / dots;  // t * speed over one figure
    Vector2 p{std::sin(0.5f * a) * xScale, -std::sin(a) * yScale};
    GameObject* d = node("Dot", path->transform(), kCentre, kCentre, kCentre, p, {16, 16});
    ui::image(d, {1, 1, 1, 0.45f}, UiAtlas::shared().circle());
  }
  // A pointing hand (the font's right-pointing one, turned to point up), its fingertip on the
  // figure.
  GameObject* hand = node("infinityTut", t, kCentre, kCentre, {0.5f, 0.5f}, centre, {0, 0});
  GameObject* glyph = node("Hand", hand->transform(), kCentre, kCentre, {0.95f, 0.5f}, {0, 0}, {190, 150});
  glyph->transform()->setLocalRotation(Quaternion::euler(0, 0, 90));
  shadowed(ui::label(glyph, "\u261B", 150, TextAnchor::MiddleRight), 0.25f);
  auto* moves = hand->addComponent<infinityTut>();
  moves->xScale = xScale;
  moves->yScale = yScale;
  moves->speed = speed;
  tut->setActive(false);
  gm.tutorialPanel = tut;
}

GameObject* buildJoystick(Transform* root, gameManager& gm) {
  GameObject* stick = ui::fill("joysticCanvas", root);
  GameObject* base = node("Base", stick->transform(), kCentre, kCentre, kCentre, {0, 0}, {300, 300});
  ui::image(base, {1, 1, 1, 0.22f}, UiAtlas::shared().circle());
  GameObject* ring = node("Ring", base->transform(), {0, 0}, {1, 1}, kCentre, {0, 0}, {-24, -24});
  ui::image(ring, {0.07f, 0.09f, 0.15f, 0.25f}, UiAtlas::shared().circle());
  GameObject* handle = node("Handle", stick->transform(), kCentre, kCentre, kCentre, {0, 0}, {130, 130});
  ui::image(handle, {1, 1, 1, 0.9f}, UiAtlas::shared().circle());
  auto* j = stick->addComponent<OnScreenJoystick>();
  j->base = ui::rectOf(base);
  j->handle = ui::rectOf(handle);
  stick->setActive(false);
  gm.joysticCanvas = stick;
  return stick;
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

Button* buildEndPanel(Transform* root, const EndLook& look, GameObject*& panelOut) {
  GameObject* panel = ui::fill(look.name, root);
  // The dim over the field takes every press: the match is over.
  ui::image(panel, {0.02f, 0.03f, 0.06f, 0.4f})->raycastTarget = true;
  Transform* p = panel->transform();
  GameObject* card = node("Card", p, kCentre, kCentre, kCentre, {0, 60}, {820, 760});
  ui::panel(card, {0.09f, 0.11f, 0.19f, 0.94f});
  Transform* c = card->transform();
  GameObject* badge = node("Badge", c, kTop, kTop, kTop, {0, -30}, {300, 220});
  shadowed(ui::label(badge, look.badge, 190, TextAnchor::MiddleCenter, look.badgeColour), 0.25f);
  GameObject* title = node("Title", c, kTop, kTop, kTop, {0, -260}, {780, 110});
  shadowed(ui::label(title, look.title, 80, TextAnchor::MiddleCenter), 0.3f);
  GameObject* detail = node("Detail", c, kTop, kTop, kTop, {0, -380}, {760, 130});
  Text* detailText = ui::label(detail, "", 44, TextAnchor::MiddleCenter, {0.86f, 0.90f, 1, 1});
  detailText->setWrapping(true);
  panel->addComponent<endPanelSummary>()->detail = detailText;

  // The match controller reveals the button as the panel's direct child; it sits on the
  // card's lower edge.
  GameObject* b = node(look.button, p, kCentre, kCentre, kCentre, {0, 60 - 380 + 125}, {520, 150});
  ui::panel(b, look.buttonColour);
  shadowed(ui::label(ui::fill("Label", b->transform()), look.action, 68, TextAnchor::MiddleCenter), 0.3f)
      ->setBold(true);
  auto* button = b->addComponent<Button>();
  b->addComponent<restartButton>();
  b->setActive(false);
  panel->setActive(false);
  panelOut = panel;
  return button;
}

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
  GameObject* back = ui::fill("Progressbar", holder->transform());
  ui::panel(back, {0.05f, 0.06f, 0.10f, 0.8f})->setBorderScale(0.3f);
  GameObject* fill = node("progress", back->transform(), {0, 0}, {1, 1}, kCentre, {0, 0}, {-8, -8});
  return ui::filledBar(fill, fillColour, 0);
}

MatchScreen buildMatchScreen(Scene& s, gameManager& gm, const Content& content, Camera& camera) {
  MatchScreen out;
  GameObject* canvasObj = s.createObject("Canvas");
  out.canvas = canvasObj->addComponent<Canvas>();
  out.canvas->worldCamera = &camera;
  out.canvas->planeDistance = 10;

  GameObject* gamePlay = ui::fill("GamePlay", canvasObj->transform());
  Transform* root = gamePlay->transform();
  buildTopBar(root, gm);
  buildScoreBoard(root, gm, content.environments.at(0));
  buildTutorial(root, gm);
  out.joystick = buildJoystick(root, gm);
  GameObject* won = nullptr;
  GameObject* lost = nullptr;
  out.nextButton = buildEndPanel(root,
                                 {"levelCompletePanel",
                                  "nextBtn",
                                  "\u2605",
                                  kGold,
                                  "<b>LEVEL COMPLETE!</b>",
                                  "NEXT",
                                  {0.20f, 0.72f, 0.32f, 1}},
                                 won);
  out.retryButton = buildEndPanel(root,
                                  {"gameOverPanel",
                                   "retryBtn",
                                   "\u2716",
                                   {1, 0.36f, 0.30f, 1},
                                   "<b>GAME OVER</b>",
                                   "RETRY",
                                   {0.93f, 0.50f, 0.16f, 1}},
                                  lost);
  gm.levelCompletePanel = won;
  gm.gameOverPanel = lost;
  gamePlay->setActive(false);
  out.gamePlay = gamePlay;

  gm.crown = s.instantiate(crownTemplate())->transform();
  return out;
}

// ---------------------------------------------------------------------------------------------

void boardRowNames::awake() {
  Transform* b = board.get();
  if (!b) return;
  std::size_t next = 0;
  for (Transform* row : b->children()) {
    if (row->gameObject()->name == "Player") continue;
    if (next < rivals.size()) row->gameObject()->name = rivals[next++];
  }
}

void endPanelSummary::onEnable() {
  Text* t = detail.get();
  auto* gm = platform::findObjectOfType<gameManager>();
  if (!t || !gm) return;
  const std::string share = Format::fixed(gm->getPercentageOfGrass("Player")) + "%";
  const ::player* user = gm->player ? gm->player->gameObject()->getComponent<::player>() : nullptr;
  if (user && !user->isAlive) {
    t->setText("Knocked out with " + share + " of the field");
    return;
  }
  int place = 1;
  for (const auto& [id, count] : gm->scoreBoard.ranked(true)) {
    if (id == "Player") break;
    ++place;
  }
  t->setText(placeName(place) + " place with <b>" + share + "</b> of the field");
}

void restartButton::awake() {
  auto* button = getComponent<Button>();
  if (!button) return;
  Ref<restartButton> self = this;
  clicked_ = button->onClick.subscribe([self] {
    if (!self) return;
    if (auto* gm = platform::findObjectOfType<gameManager>()) gm->NextRestartGame();
  });
}

void matchView::lateUpdate() {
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

void coinPulse::lateUpdate() {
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

void timerLook::lateUpdate() {
  UIImage* b = bar.get();
  if (!b) return;
  Color want = b->fillAmount() < hurryBelow ? hurry : calm;
  if (!(b->color() == want)) b->setColor(want);
}

}  // namespace grazers
