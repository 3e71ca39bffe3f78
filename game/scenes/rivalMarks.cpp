#include "game/scenes/rivalMarks.h"

#include <algorithm>
#include <cmath>

#include "animals/AiScript.h"
#include "animals/player.h"
#include "game/looks/crowdColours.h"
#include "match/gameManager.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/scene/gameObject.h"
#include "platform/ui/ui.h"
#include "platform/window/screen.h"

namespace grazers {

using namespace platform;

namespace {

constexpr float kPopupSeconds = 0.9f;
constexpr float kBannerSeconds = 2.0f;

GameObject* element(const std::string& name, Transform* parent, Vector2 size) {
  GameObject* go = createUiObject(name, parent);
  auto* rt = go->getComponent<RectTransform>();
  rt->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rt->setPivot({0.5f, 0.5f});
  rt->setSizeDelta(size);
  return go;
}

Text* text(GameObject* go, const std::string& s, float size, Color c) {
  auto* t = go->addComponent<Text>();
  t->setText(s);
  t->setFontSize(size);
  t->setAlignment(TextAnchor::MiddleCenter);
  t->setColor(c);
  t->setOutline({0, 0, 0, 0.85f}, 0.25f);
  t->setBold(true);
  return t;
}

}  // namespace

void RivalMarks::build() {
  Canvas* c = canvas.get();
  if (!c || layer_) return;
  // Under the in-match interface, before its board and panels, so they stay on top.
  Transform* root = c->transform()->find("GamePlay");
  if (!root) root = c->transform();
  GameObject* layer = createUiObject("RivalMarks", root, true);
  layer->transform()->setSiblingIndex(0);
  layer_ = layer;
  GameObject* banner = createUiObject("Banner", layer->transform());
  auto* rt = banner->getComponent<RectTransform>();
  rt->setAnchors({0, 0.5f}, {1, 0.5f});
  rt->setPivot({0.5f, 0.5f});
  rt->setAnchoredPosition({0, 360});
  rt->setSizeDelta({0, 130});
  banner->addComponent<UIImage>()->setColor({0.05f, 0.06f, 0.1f, 0.8f});
  GameObject* label = createUiObject("Text", banner->transform(), true);
  bannerText_ = text(label, "", 72, Color::white());
  banner->setActive(false);
  banner_ = banner;
}

RivalMarks::Mark& RivalMarks::markOf(const std::string& crowd, int k) {
  auto it = marks_.find(crowd);
  if (it != marks_.end()) return it->second;
  Mark& m = marks_[crowd];
  const Color colour = crowdColour(k);
  GameObject* name = element("Name " + crowd, layer_->transform(), {300, 60});
  m.nameText = text(name, boardName(crowd), 40, colour);
  name->setActive(false);
  m.name = name;
  GameObject* pointer = element("Pointer " + crowd, layer_->transform(), {120, 120});
  auto* disc = pointer->addComponent<UIImage>();
  disc->setColor(colour);
  GameObject* count = createUiObject("Count", pointer->transform(), true);
  m.countText = text(count, "0", 52, {0.05f, 0.05f, 0.08f, 1});
  m.countText->setOutline({1, 1, 1, 0.6f}, 0.1f);
  pointer->setActive(false);
  m.pointer = pointer;
  return m;
}

std::string RivalMarks::boardName(const std::string& crowd) const {
  // The board's row shows the display name, two spaces, then the share.
  const gameManager* gm = gm_.get();
  Transform* row = gm && gm->scoreBoardUI ? gm->scoreBoardUI->find(crowd + "/Percentage-Text") : nullptr;
  Text* t = row ? row->gameObject()->getComponent<Text>() : nullptr;
  if (!t) return crowd;
  const std::string& s = t->text();
  return s.substr(0, s.find("  "));
}

bool RivalMarks::place(GameObject* go, Vector3 world, Vector2 lift) const {
  Camera* cam = canvas ? canvas->camera() : nullptr;
  if (!cam || !go) return false;
  Vector3 s = cam->worldToScreenPoint(world);
  Vector2 local;
  if (!canvas->screenToCanvasPoint({s.x, s.y}, local)) return false;
  go->getComponent<RectTransform>()->setAnchoredPosition(local + lift);
  return true;
}

void RivalMarks::popMinusOne(Vector3 at, Color c) {
  GameObject* go = element("MinusOne", layer_->transform(), {140, 70});
  text(go, "-1", 52, c);
  popups_.push_back({go, at, 0});
  place(go, at, {0, 120});
}

void RivalMarks::showBanner(const std::string& s) {
  if (!banner_) return;
  bannerText_->setText(s);
  banner_->setActive(true);
  bannerLeft_ = kBannerSeconds;
}

void RivalMarks::lateUpdate() {
  if (!gm_) gm_ = scene()->findObjectOfType<gameManager>();
  gameManager* gm = gm_.get();
  Camera* cam = canvas ? canvas->camera() : nullptr;
  if (!gm || !cam || !gm->gameStarted && !gm->Ai_players) return;
  build();
  if (!layer_) return;
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  const float sf = std::max(canvas->scaleFactor(), 1e-6f);

  auto follow = [&](const std::string& crowd, Transform* leader, bool alive, bool rival) {
    const int k = gm->scoreBoard.indexOf(crowd);
    if (k < 0 || !leader) return;
    Mark& m = markOf(crowd, k);
    const int followers = gm->getMyMinionCount(crowd);
    if (m.followers >= 0 && followers < m.followers && gm->gameStarted)
      popMinusOne(leader->position(), crowdColour(k));
    m.followers = followers;
    if (m.alive && !alive && gm->gameStarted)
      showBanner(rival ? boardName(crowd) + " is out!" : std::string("You are out!"));
    m.alive = alive;
    if (!rival) return;
    const bool shown = alive && leader->gameObject()->activeInHierarchy();
    Vector3 s = cam->worldToScreenPoint(leader->position());
    const float margin = 70 * sf;
    const bool onScreen = s.x >= 0 && s.x <= w && s.y >= 0 && s.y <= h;
    if (m.nameText->text() != boardName(crowd)) m.nameText->setText(boardName(crowd));
    m.name->setActive(shown && onScreen);
    if (shown && onScreen) place(m.name.get(), leader->position(), {0, 200});
    m.pointer->setActive(shown && !onScreen);
    if (shown && !onScreen) {
      // On the edge, on the line from the screen's middle towards the leader.
      const float cx = w / 2, cy = h / 2;
      float dx = s.x - cx, dy = s.y - cy;
      const float t = std::min((cx - margin) / std::max(std::abs(dx), 1e-3f),
                               (cy - margin) / std::max(std::abs(dy), 1e-3f));
      Vector2 local;
      if (canvas->screenToCanvasPoint({cx + dx * t, cy + dy * t}, local))
        m.pointer->getComponent<RectTransform>()->setAnchoredPosition(local);
      m.countText->setText(std::to_string(followers));
    }
  };
  if (Transform* p = gm->player.get()) {
    auto* pl = p->gameObject()->getComponent<player>();
    follow("Player", p, pl ? pl->isAlive : true, false);
  }
  if (Transform* rivals = gm->Ai_players.get())
    for (Transform* r : rivals->children())
      if (auto* ai = r->gameObject()->getComponent<AiScript>()) follow(ai->playerName, r, ai->isAlive, true);

  const float dt = Time::deltaTime();
  for (Popup& p : popups_) {
    p.age += dt;
    if (GameObject* go = p.object.get()) {
      place(go, p.at, {0, 120 + 140 * p.age / kPopupSeconds});
      if (p.age >= kPopupSeconds) scene()->destroy(go);
    }
  }
  popups_.erase(
      std::remove_if(popups_.begin(), popups_.end(), [](const Popup& p) { return p.age >= kPopupSeconds; }),
      popups_.end());
  if (bannerLeft_ > 0) {
    bannerLeft_ -= dt;
    if (bannerLeft_ <= 0 && banner_) banner_->setActive(false);
  }
}

}  // namespace grazers
