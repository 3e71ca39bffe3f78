#include "game/scenes/rivalMarks.h"

#include <algorithm>
#include <cmath>

#include "animals/AiScript.h"
#include "animals/player.h"
#include "game/looks/crowdColours.h"
#include "game/scenes/uiParts.h"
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
// A crowd's losses this soon after its last one add to that one's figure.
constexpr float kPopupJoinSeconds = 0.4f;
constexpr float kBannerSeconds = 2.0f;
constexpr float kBannerHeight = 130, kBannerGap = 16;
// In canvas units: the pointers' side and the room kept around them, the name's height and how
// far above (or, when that would go under the interface, below) its leader's feet it floats.
constexpr float kPointerSize = 120, kPointerGap = 12;
constexpr float kNameHeight = 58, kNameAbove = 200, kNameBelow = -80;
// The names' backing, darker and denser than the rows' glass: the crowd colours keep more than
// 4.5:1 on it whether sunlit grass or soil lies behind.
constexpr Color kNameBack{0.03f, 0.04f, 0.08f, 0.95f};
constexpr Color kRim{0.05f, 0.06f, 0.10f, 0.9f};

Rect grown(const Rect& r, float by) {
  return {r.xMin() - by, r.yMin() - by, r.xMax() - r.xMin() + 2 * by, r.yMax() - r.yMin() + 2 * by};
}

// Appended piecewise: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string.
std::string minus(int n) {
  std::string s = "-";
  s += std::to_string(n);
  return s;
}

Rect around(Vector2 centre, Vector2 size) {
  return {centre.x - size.x / 2, centre.y - size.y / 2, size.x, size.y};
}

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

std::vector<Vector2> spreadPointers(const Rect& area, const std::vector<Rect>& keepOut,
                                    const std::vector<Vector2>& towards, float size, float gap) {
  // The pointers' centres run round the edge of the area shrunk by half a pointer and the gap:
  // a position along it is a length s from its bottom-left corner, anticlockwise.
  const float in = size / 2 + gap;
  const float x0 = area.xMin() + in, y0 = area.yMin() + in;
  const float w = std::max(0.0f, area.xMax() - area.xMin() - 2 * in);
  const float h = std::max(0.0f, area.yMax() - area.yMin() - 2 * in);
  const float perimeter = 2 * (w + h);
  auto at = [&](float s) -> Vector2 {
    s = std::fmod(s, perimeter);
    if (s < 0) s += perimeter;
    if (s < w) return {x0 + s, y0};
    if (s < w + h) return {x0 + w, y0 + s - w};
    if (s < 2 * w + h) return {x0 + w - (s - w - h), y0 + h};
    return {x0, y0 + h - (s - 2 * w - h)};
  };
  std::vector<Rect> blocked;
  for (const Rect& r : keepOut) blocked.push_back(grown(r, in));
  const Vector2 mid{x0 + w / 2, y0 + h / 2};
  std::vector<Vector2> placed;
  for (Vector2 target : towards) {
    float dx = target.x - mid.x, dy = target.y - mid.y;
    if (std::abs(dx) < 1e-3f && std::abs(dy) < 1e-3f) dy = -1;
    const float t = std::min(w / 2 / std::max(std::abs(dx), 1e-6f), h / 2 / std::max(std::abs(dy), 1e-6f));
    const Vector2 p{mid.x + dx * t, mid.y + dy * t};
    if (perimeter <= 0) {
      placed.push_back(p);
      continue;
    }
    // Where p lies along the edge.
    float s0;
    if (p.y <= y0 + 1e-3f)
      s0 = p.x - x0;
    else if (p.x >= x0 + w - 1e-3f)
      s0 = w + p.y - y0;
    else if (p.y >= y0 + h - 1e-3f)
      s0 = w + h + x0 + w - p.x;
    else
      s0 = 2 * w + h + y0 + h - p.y;
    auto free = [&](Vector2 q) {
      for (const Rect& r : blocked)
        if (r.contains(q)) return false;
      for (Vector2 o : placed)
        if (std::abs(o.x - q.x) < size + gap && std::abs(o.y - q.y) < size + gap) return false;
      return true;
    };
    // The nearest free spot either way round; with nowhere free, the first wish.
    Vector2 chosen = p;
    const float step = std::max(1.0f, size / 32);
    for (float d = 0; d <= perimeter / 2; d += step) {
      if (free(at(s0 + d))) {
        chosen = at(s0 + d);
        break;
      }
      if (free(at(s0 - d))) {
        chosen = at(s0 - d);
        break;
      }
    }
    placed.push_back(chosen);
  }
  return placed;
}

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
  rt->setSizeDelta({0, kBannerHeight});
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
  UIImage* back =
      ui::panel("Name " + crowd, layer_->transform(), {.size = {300, kNameHeight}}, kNameBack, 0.5f);
  GameObject* name = back->gameObject();
  m.nameText = text(createUiObject("Text", name->transform(), true), boardName(crowd), 40, colour);
  name->setActive(false);
  m.name = name;
  GameObject* pointer = element("Pointer " + crowd, layer_->transform(), {kPointerSize, kPointerSize});
  // The tip turns round the pointer's middle towards its leader, under the disc.
  GameObject* tip = element("Tip", pointer->transform(), {0, 0});
  ui::image("Arrow", tip->transform(), {.position = {kPointerSize * 0.42f, 0}, .size = {54, 54}}, colour)
      ->transform()
      ->setLocalRotation(Quaternion::euler(0, 0, 45));
  m.tip = tip->transform();
  ui::disc("Rim", pointer->transform(), ui::stretched(), kRim);
  ui::disc("Disc", pointer->transform(), ui::stretched({14, 14}), colour);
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

bool RivalMarks::placeAt(GameObject* go, Vector2 screen) const {
  Vector2 local;
  if (!go || !canvas || !canvas->screenToCanvasPoint(screen, local)) return false;
  go->getComponent<RectTransform>()->setAnchoredPosition(local);
  return true;
}

std::vector<Rect> RivalMarks::hudRects() const {
  std::vector<Rect> out;
  Camera* cam = canvas ? canvas->camera() : nullptr;
  const gameManager* gm = gm_.get();
  if (!cam || !gm) return out;
  Transform* bar = canvas->transform()->find("GamePlay/TopBar");
  for (Transform* t : {bar, gm->scoreBoardUI.get()}) {
    auto* rt =
        t && t->gameObject()->activeInHierarchy() ? t->gameObject()->getComponent<RectTransform>() : nullptr;
    if (!rt) continue;
    auto c = rt->worldCorners();
    const Vector3 a = cam->worldToScreenPoint(c[0]), b = cam->worldToScreenPoint(c[2]);
    out.push_back({std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)});
  }
  return out;
}

void RivalMarks::popLoss(const std::string& crowd, int lost, Vector3 at, Color c) {
  for (Popup& p : popups_)
    if (p.crowd == crowd && p.age < kPopupJoinSeconds && p.label) {
      p.lost += lost;
      p.label->setText(minus(p.lost));
      p.at = at;
      p.age = 0;
      return;
    }
  GameObject* go = element("MinusOne", layer_->transform(), {140, 70});
  Text* label = text(go, minus(lost), 52, c);
  popups_.push_back({go, label, crowd, at, 0, lost});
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
  if (!gm || !cam || (!gm->gameStarted && !gm->Ai_players)) return;
  build();
  if (!layer_) return;
  // Once the end panel is up the match is over, and its marks would only peek out round the card.
  auto up = [](const Ref<GameObject>& panel) { return panel && panel->activeInHierarchy(); };
  const bool over = up(gm->levelCompletePanel) || up(gm->gameOverPanel);
  if (layer_->activeSelf() == over) layer_->setActive(!over);
  if (over) return;
  if (gm->gameStarted) started_ = true;
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  const float sf = std::max(canvas->scaleFactor(), 1e-6f);
  // The play area: the screen below the top bar; the board is a hole in it.
  const std::vector<Rect> hud = hudRects();
  float top = h;
  for (const Rect& r : hud)
    if (r.xMin() <= 0 && r.xMax() >= w) top = std::min(top, r.yMin());
  const Rect area{0, 0, w, std::max(0.0f, top)};
  auto underHud = [&](const Rect& r) {
    if (r.yMax() > area.yMax()) return true;
    for (const Rect& o : hud)
      if (!intersection(r, o).empty()) return true;
    return false;
  };
  struct Wanted {
    Mark* mark;
    Vector2 leader;
  };
  std::vector<Wanted> pointers;

  auto follow = [&](const std::string& crowd, Transform* leader, bool alive, bool rival) {
    const int k = gm->scoreBoard.indexOf(crowd);
    if (k < 0 || !leader) return;
    Mark& m = markOf(crowd, k);
    const int followers = gm->getMyMinionCount(crowd);
    if (m.followers >= 0 && followers < m.followers && gm->gameStarted)
      popLoss(crowd, m.followers - followers, leader->position(), crowdColour(k));
    m.followers = followers;
    // The user's knock-out ends the match in the same frame: its banner comes all the same.
    if (m.alive && !alive && started_ && (gm->gameStarted || !rival))
      showBanner(rival ? boardName(crowd) + " is out!" : std::string("You are out!"));
    m.alive = alive;
    if (!rival) return;
    const bool shown = alive && leader->gameObject()->activeInHierarchy();
    const Vector3 s = cam->worldToScreenPoint(leader->position());
    const Vector2 at{s.x, s.y};
    // A leader under the board is as good as out of view.
    bool inView = area.contains(at);
    for (const Rect& r : hud) inView = inView && !r.contains(at);
    if (m.nameText->text() != boardName(crowd)) m.nameText->setText(boardName(crowd));
    bool named = false;
    if (shown && inView) {
      const Vector2 size{m.nameText->preferredSize().x + 36, kNameHeight};
      m.name->getComponent<RectTransform>()->setSizeDelta(size);
      // Whole on the screen, though its leader stands at the side's very edge.
      const float half = size.x * sf / 2;
      const float x = half * 2 < w ? std::clamp(at.x, half, w - half) : w / 2;
      for (float lift : {kNameAbove, kNameBelow})
        if (!underHud(around({x, at.y + lift * sf}, size * sf))) {
          named = placeAt(m.name.get(), {x, at.y + lift * sf});
          break;
        }
    }
    m.name->setActive(named);
    m.pointer->setActive(shown && !inView);
    if (shown && !inView) {
      pointers.push_back({&m, at});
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
  std::vector<Vector2> towards;
  for (const Wanted& p : pointers) towards.push_back(p.leader);
  const std::vector<Vector2> spots = spreadPointers(area, hud, towards, kPointerSize * sf, kPointerGap * sf);
  for (std::size_t i = 0; i < pointers.size(); ++i) {
    Mark& m = *pointers[i].mark;
    placeAt(m.pointer.get(), spots[i]);
    const Vector2 d = pointers[i].leader - spots[i];
    if (Transform* tip = m.tip.get())
      tip->setLocalRotation(Quaternion::euler(0, 0, std::atan2(d.y, d.x) * 180 / 3.14159265f));
  }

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
  if (GameObject* b = banner_.get(); b && b->activeSelf()) {
    // Just under whatever of the interface stands over the screen's middle, where its words
    // go: the top bar on a wide window, the board on a tall one.
    const float half = bannerText_->preferredSize().x * sf / 2;
    float top = area.yMax();
    for (const Rect& r : hud)
      if (r.xMin() < w / 2 + half && r.xMax() > w / 2 - half) top = std::min(top, r.yMin());
    placeAt(b, {w / 2, top - (kBannerGap + kBannerHeight / 2) * sf});
  }
}

}  // namespace grazers
