#include "game/app/autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "animals/AiScript.h"
#include "animals/minion.h"
#include "animals/player.h"
#include "field/cutter.h"
#include "field/soilChunk.h"
#include "match/gameManager.h"
#include "menu/StartMenu.h"
#include "platform/core/mathf.h"
#include "platform/input/input.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "platform/window/screen.h"

namespace grazers {

using namespace platform;

namespace {

// The user's animal faces the stick's angle turned 45 degrees clockwise, so to walk along a
// world heading the stick points 45 degrees anticlockwise of it.
constexpr float kStickTurn = 45;
// How far the handle is dragged, as a part of the joystick's radius.
constexpr float kDrag = 0.9f;
// Pauses between presses, in seconds of game time: a button's click needs its release first,
// and a press that did nothing is tried again only after the scene had time to answer.
constexpr float kPressPause = 0.5f;
constexpr float kPlayPause = 1.0f;
// Scoring of a heading.
constexpr float kSampleStep = 0.25f;
constexpr float kSwitchMargin = 0.3f;
constexpr float kOffFieldCost = 3;
constexpr float kThreatCost = 40;
constexpr float kDiamondReach = 0.8f;
constexpr float kDiamondValue = 3;
constexpr float kKeepCourse = 0.6f;
constexpr float kFarPull = 2;
constexpr float kLittleGrass = 1;
// Rivals are foreseen along their velocity for at most this long.
constexpr float kForesight = 1;
constexpr float kDangerHorizon = 3;

const char* phaseName(Autopilot::Phase p) {
  switch (p) {
    case Autopilot::Phase::Waiting:
      return "waiting for the start menu or the match";
    case Autopilot::Phase::Menu:
      return "start menu, pressing its play button";
    case Autopilot::Phase::Ready:
      return "tutorial panel, tapping to start";
    case Autopilot::Phase::Playing:
      return "match";
    case Autopilot::Phase::Ended:
      return "end of the match, waiting for the end panel's button";
  }
  return "";
}

Vector2 flat(Vector3 v) { return {v.x, v.z}; }

Button* buttonOf(GameObject* panel, const char* child) {
  if (!panel || !panel->activeInHierarchy()) return nullptr;
  Transform* t = panel->transform()->find(child);
  return t ? t->gameObject()->getComponent<Button>() : nullptr;
}

}  // namespace

Autopilot::Autopilot(Scene& scene) : Autopilot(scene, Skill{}) {}

Autopilot::Autopilot(Scene& scene, Skill skill)
    : scene_(scene), input_(scene.system<InputSystem>()), skill_(skill), phaseSince_(Time::playTime()) {}

void Autopilot::attach(Runtime& loop) {
  frameEnd_ = loop.endOfFrame.subscribe([this] { afterFrame(); });
}

void Autopilot::setPhase(Phase p) {
  if (p == phase_) return;
  phase_ = p;
  phaseSince_ = Time::playTime();
}

void Autopilot::pressAt(Vector2 screen) {
  input_.pointerDown(screen);
  releasePending_ = true;
  releaseAt_ = screen;
  lastPressTime_ = Time::unscaledTime();
  ++presses_;
}

void Autopilot::releaseStick() {
  if (!stickHeld_) return;
  input_.pointerUp();
  stickHeld_ = false;
}

bool Autopilot::pressButton(Button* button) {
  auto* rect = button->gameObject()->getComponent<RectTransform>();
  Canvas* canvas = button->gameObject()->getComponentInParent<Canvas>();
  Camera* cam = canvas ? canvas->camera() : nullptr;
  if (!rect || !cam) return false;
  Vector2 centre;
  for (const Vector3& corner : rect->worldCorners()) {
    Vector3 s = cam->worldToScreenPoint(corner);
    centre += Vector2{s.x, s.y} * 0.25f;
  }
  pressAt(centre);
  return true;
}

Vector2 Autopilot::freeScreenPoint() const {
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // Where a thumb rests on a phone held upright, then the rest of the screen's middle.
  const Vector2 tries[] = {{0.5f, 0.25f}, {0.5f, 0.4f}, {0.3f, 0.3f}, {0.7f, 0.3f}, {0.5f, 0.55f}};
  UiSystem* ui = scene_.findSystem<UiSystem>();
  for (Vector2 t : tries) {
    Vector2 p{t.x * w, t.y * h};
    if (!ui || !ui->raycast(p)) return p;
  }
  return {tries[0].x * w, tries[0].y * h};
}

void Autopilot::tapField() { pressAt(freeScreenPoint()); }

void Autopilot::afterFrame() {
  const float now = Time::unscaledTime();
  if (releasePending_) {
    input_.pointerUp(releaseAt_);
    releasePending_ = false;
    return;
  }
  gameManager* gm = gm_.get(scene_);
  StartMenu* menu = menu_.get(scene_);
  if (menu && !menu->isLive()) menu = nullptr;
  if (gm) {
    Button* end = buttonOf(gm->levelCompletePanel.get(), "nextBtn");
    if (!end) end = buttonOf(gm->gameOverPanel.get(), "retryBtn");
    if (end) {
      setPhase(Phase::Ended);
      if (stickHeld_) return releaseStick();
      if (end->takesPresses() && now - lastPressTime_ >= kPressPause) pressButton(end);
    } else if (gm->gameStarted) {
      setPhase(Phase::Playing);
      steer(*gm);
    } else if (gm->tutorialPanel && gm->tutorialPanel->activeInHierarchy()) {
      setPhase(Phase::Ready);
      if (stickHeld_) return releaseStick();
      if (now - lastPressTime_ >= kPressPause) tapField();
    } else if (menu) {
      setPhase(Phase::Menu);
      releaseStick();
      Button* play = menu->playButton ? menu->playButton->getComponent<Button>() : nullptr;
      if (play && play->takesPresses() && now - lastPressTime_ >= kPlayPause) pressButton(play);
    } else {
      // Between LoadGame and the tutorial, or between the end of the match and its panel.
      setPhase(phase_ == Phase::Playing ? Phase::Ended : phase_);
      releaseStick();
    }
  } else {
    setPhase(Phase::Waiting);
  }
  // Patience runs in game time: a process stopped and continued later has not waited.
  const double waited = Time::playTime() - phaseSince_;
  if (phase_ != Phase::Playing && stuck_.empty() && waited > static_cast<double>(patience)) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "the autopilot made no progress for %.0f s of game time (%s)", waited,
                  phaseName(phase_));
    stuck_ = buf;
  }
}

void Autopilot::steer(gameManager& gm) {
  Transform* userT = gm.player.get();
  player* user = userT ? userT->gameObject()->getComponent<player>() : nullptr;
  if (!user || !user->isAlive) return releaseStick();
  const float now = Time::unscaledTime();
  if (!stickHeld_) {
    // The press that puts the floating joystick under the thumb; the drag follows from the
    // next frame on.
    stickOrigin_ = freeScreenPoint();
    input_.pointerDown(stickOrigin_);
    stickHeld_ = true;
    nextDecision_ = now;
    return;
  }
  if (now >= nextDecision_) {
    if (cutter* field = gm.cutterScript.get()) readField(*field);
    heading_ = chooseHeading(gm, flat(userT->position()));
    nextDecision_ = now + skill_.decisionInterval;
  }
  const float a = std::atan2(heading_.x, heading_.y) - kStickTurn * Mathf::deg2Rad;
  const float radius = input_.joystickRadius > 0
                           ? input_.joystickRadius
                           : 0.12f * static_cast<float>(std::min(Screen::width(), Screen::height()));
  input_.pointerMove(stickOrigin_ + Vector2{std::sin(a), std::cos(a)} * (radius * kDrag));
}

void Autopilot::readField(cutter& field) {
  Transform* parent = field.soilParent ? field.soilParent.get() : field.transform();
  const auto& chunks = parent->children();
  auto centreOf = [](const soilChunk& c) {
    if (c.path.empty()) return Vector2{};
    auto [minX, maxX] = std::minmax_element(c.path.begin(), c.path.end(),
                                            [](const auto& a, const auto& b) { return a.X < b.X; });
    auto [minY, maxY] = std::minmax_element(c.path.begin(), c.path.end(),
                                            [](const auto& a, const auto& b) { return a.Y < b.Y; });
    return Vector2{static_cast<float>(minX->X + maxX->X), static_cast<float>(minY->Y + maxY->Y)} * 0.005f;
  };
  if (field_.get() != &field) {
    // A new level: the grid covers the laid-out field; its cells that hold grass now are the
    // field the animal keeps to.
    field_ = &field;
    standing_.clear();
    chunksSeen_ = 0;
    hasFar_ = false;
    gridMin_ = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    gridMax_ = -gridMin_;
    for (Transform* t : chunks)
      if (soilChunk* c = t->gameObject()->getComponent<soilChunk>()) {
        Vector2 at = centreOf(*c);
        gridMin_ = {std::min(gridMin_.x, at.x), std::min(gridMin_.y, at.y)};
        gridMax_ = {std::max(gridMax_.x, at.x), std::max(gridMax_.y, at.y)};
      }
    if (gridMin_.x > gridMax_.x) gridMin_ = gridMax_ = {};
    gridMin_ -= Vector2{cell_, cell_};
    gridMax_ += Vector2{cell_, cell_};
    columns_ = static_cast<int>(std::ceil((gridMax_.x - gridMin_.x) / cell_));
    rows_ = static_cast<int>(std::ceil((gridMax_.y - gridMin_.y) / cell_));
    counts_.assign(static_cast<std::size_t>(columns_) * rows_, 0);
    onField_.assign(counts_.size(), false);
    for (Transform* t : chunks)
      if (soilChunk* c = t->gameObject()->getComponent<soilChunk>())
        if (int i = cellIndex(centreOf(*c)); i >= 0) onField_[i] = true;
  }
  // Pieces split off by cuts join the end of the list unclaimed; what is claimed stays claimed.
  for (std::size_t i = chunksSeen_; i < chunks.size(); ++i) {
    soilChunk* c = chunks[i]->gameObject()->getComponent<soilChunk>();
    if (c && !c->claimed && c->gameObject()->activeInHierarchy()) standing_.push_back({c, centreOf(*c)});
  }
  chunksSeen_ = static_cast<int>(chunks.size());
  std::erase_if(standing_, [](const Standing& s) {
    const soilChunk* c = s.chunk.get();
    return !c || c->claimed || !c->gameObject()->activeInHierarchy();
  });
  std::fill(counts_.begin(), counts_.end(), 0);
  for (const Standing& s : standing_) {
    int i = cellIndex(s.at);
    if (i < 0) continue;
    if (counts_[i] < std::numeric_limits<std::uint16_t>::max()) ++counts_[i];
  }
}

int Autopilot::cellIndex(Vector2 at) const {
  const int cx = static_cast<int>(std::floor((at.x - gridMin_.x) / cell_));
  const int cz = static_cast<int>(std::floor((at.y - gridMin_.y) / cell_));
  if (cx < 0 || cz < 0 || cx >= columns_ || cz >= rows_) return -1;
  return cz * columns_ + cx;
}

float Autopilot::grassAt(Vector2 at) const {
  // Bilinear between cell centres, so that a heading's worth changes smoothly as the animal
  // moves and turns, rather than jumping as a sampled line crosses cells.
  const float fx = (at.x - gridMin_.x) / cell_ - 0.5f, fz = (at.y - gridMin_.y) / cell_ - 0.5f;
  const int x0 = static_cast<int>(std::floor(fx)), z0 = static_cast<int>(std::floor(fz));
  const float tx = fx - x0, tz = fz - z0;
  auto count = [&](int x, int z) -> float {
    if (x < 0 || z < 0 || x >= columns_ || z >= rows_) return 0;
    return counts_[static_cast<std::size_t>(z) * columns_ + x];
  };
  return (count(x0, z0) * (1 - tx) + count(x0 + 1, z0) * tx) * (1 - tz) +
         (count(x0, z0 + 1) * (1 - tx) + count(x0 + 1, z0 + 1) * tx) * tz;
}

bool Autopilot::onFieldAt(Vector2 at) const {
  const int c = cellIndex(at);
  return c >= 0 && onField_[c];
}

Vector2 Autopilot::chooseHeading(gameManager& gm, Vector2 at) {
  readThreats(gm);
  readDiamonds(gm);
  const Vector2 far = farDirection(at);
  return bestHeading(gm, at, far);
}

void Autopilot::readThreats(gameManager& gm) {
  const int myFollowers = gm.getMyMinionCount("Player");
  const int myCount = gm.scoreBoard.count("Player");
  // Crowds that would win a fight: every one while the user's crowd has no follower to lose
  // (a hit then knocks the user's animal out), else those with at least as many followers or
  // a larger count.
  auto reachOf = [&](const std::string& crowd) {
    if (myFollowers == 0) return skill_.knockOutCaution;
    const bool bigger = gm.getMyMinionCount(crowd) >= myFollowers || gm.scoreBoard.count(crowd) > myCount;
    return bigger ? skill_.caution : skill_.caution * 0.4f;
  };
  // The other grazers: the rival leaders and every follower, from the field's list of grazers
  // (a follower the roster reuses stands in it more than once).
  threats_.clear();
  grazers_.clear();
  if (cutter* field = gm.cutterScript.get())
    for (const Ref<Transform>& ref : field->cutters) {
      Transform* t = ref.get();
      if (!t || !t->gameObject()->activeInHierarchy() ||
          std::find(grazers_.begin(), grazers_.end(), t) != grazers_.end())
        continue;
      grazers_.push_back(t);
      if (AiScript* ai = t->gameObject()->getComponent<AiScript>()) {
        if (!ai->isAlive) continue;
        Vector2 velocity;
        if (NavMeshAgent* agent = ai->agent.get()) velocity = flat(agent->velocity());
        threats_.push_back({flat(t->position()), velocity, reachOf(ai->playerName)});
      } else if (minion* m = t->gameObject()->getComponent<minion>()) {
        if (m->isAlive && m->playerName != "Player")
          threats_.push_back({flat(t->position()), {}, reachOf(m->playerName) * 0.6f});
      }
    }
}

void Autopilot::readDiamonds(gameManager& gm) {
  // Diamonds lie on the level, beside the user's animal.
  diamonds_.clear();
  if (Transform* level = gm.player ? gm.player->parent() : nullptr)
    for (Transform* t : level->children()) {
      if (t->gameObject()->tag != "diamond" || !t->gameObject()->activeInHierarchy()) continue;
      auto* c = t->gameObject()->getComponent<Collider>();
      if (c && c->enabled()) diamonds_.push_back(flat(t->position()));
    }
}

Vector2 Autopilot::farDirection(Vector2 at) {
  // Where most grass still stands, for when none stands near: the middle of the unclaimed
  // chunks of the best block of cells, kept until that block is grazed, so that the pull does
  // not swing from one block to the next as the animal goes.
  const int block = 5;
  auto blockCount = [&](int bx, int bz) {
    int n = 0;
    for (int z = bz; z < std::min(rows_, bz + block); ++z)
      for (int x = bx; x < std::min(columns_, bx + block); ++x)
        n += counts_[static_cast<std::size_t>(z) * columns_ + x];
    return n;
  };
  if (hasFar_ && blockCount(farBlock_[0], farBlock_[1]) == 0) hasFar_ = false;
  if (!hasFar_) {
    float farBest = 0;
    for (int bz = 0; bz < rows_; bz += block)
      for (int bx = 0; bx < columns_; bx += block) {
        const int n = blockCount(bx, bz);
        if (n == 0) continue;
        const Vector2 c = gridMin_ + Vector2{(bx + block * 0.5f) * cell_, (bz + block * 0.5f) * cell_};
        const float value = n / (Vector2::distance(c, at) + 2 * block * cell_);
        if (value > farBest) {
          farBest = value;
          farBlock_[0] = bx;
          farBlock_[1] = bz;
          farTarget_ = c;
          hasFar_ = true;
        }
      }
  }
  return hasFar_ ? (farTarget_ - at).normalized() : Vector2{};
}

float Autopilot::scoreAlong(Vector2 at, Vector2 dir, float speed, float& grass) const {
  const int steps = std::max(1, static_cast<int>(skill_.lookAhead / kSampleStep));
  float score = kKeepCourse * Vector2::dot(dir, heading_), found = 0;
  std::vector<bool> taken(diamonds_.size(), false);
  for (int i = 1; i <= steps; ++i) {
    const float s = i * kSampleStep;
    const Vector2 q = at + dir * s;
    const float weight = kSampleStep / (1 + 0.35f * s);
    if (!onFieldAt(q))
      score -= kOffFieldCost * weight;
    else
      found += weight * grassAt(q);
    // Danger counts near at hand only: the heading is chosen again long before the far end.
    const float t = std::min(s / speed, kForesight);
    if (s <= kDangerHorizon)
      for (const Threat& th : threats_) {
        const float dd = Vector2::distance(q, th.at + th.velocity * t);
        if (dd < th.reach) score -= kThreatCost * weight * (th.reach - dd) / th.reach;
      }
    for (std::size_t j = 0; j < diamonds_.size(); ++j)
      if (!taken[j] && Vector2::distance(q, diamonds_[j]) < kDiamondReach) {
        taken[j] = true;
        score += kDiamondValue / (1 + 0.35f * s);
      }
  }
  grass = found;
  return score;
}

Vector2 Autopilot::bestHeading(gameManager& gm, Vector2 at, Vector2 far) const {
  Transform* userT = gm.player.get();
  const player* user = userT ? userT->gameObject()->getComponent<player>() : nullptr;
  const float speed = user && Time::fixedDeltaTime() > 0 ? user->speed / Time::fixedDeltaTime() : 5;
  const int headings = std::clamp(skill_.headings, 4, 64);
  auto direction = [headings](int k) {
    const float angle = 2 * Mathf::pi * k / headings;
    return Vector2{std::sin(angle), std::cos(angle)};
  };
  float scores[64];
  float mostGrass = 0;
  for (int k = 0; k < headings; ++k) {
    float found = 0;
    const float score = scoreAlong(at, direction(k), speed, found);
    scores[k] = score + found;
    mostGrass = std::max(mostGrass, found);
  }
  // With little grass in reach, the block where most stands pulls.
  const float pull = mostGrass < kLittleGrass ? kFarPull : 0;
  Vector2 best = heading_;
  float bestScore = -std::numeric_limits<float>::max(), currentScore = bestScore;
  for (int k = 0; k < headings; ++k) {
    const Vector2 dir = direction(k);
    const float score = scores[k] + pull * Vector2::dot(dir, far);
    if (Vector2::dot(dir, heading_) > 0.999f) currentScore = score;
    if (score > bestScore) {
      bestScore = score;
      best = dir;
    }
  }
  // A new heading has to be clearly better than holding the course.
  if (bestScore < currentScore + kSwitchMargin) return heading_;
  return best;
}

}  // namespace grazers
