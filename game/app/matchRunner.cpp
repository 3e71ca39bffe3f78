/*
 * Follows matches from the end of each frame and turns each one into a record and a line of text.
 * While the manager reports a started match, follower counts and frame times are gathered; when it
 * stops, the grass shares are added; when an end panel shows, the record is completed, stored,
 * printed and raised to listeners. The flags running_ and stopped_ carry that progress between
 * frames. A stuck bot or a match overdue on game time sets a failure and quits the loop.
 */
#include "game/app/matchRunner.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "animals/minion.h"
#include "game/app/autopilot.h"
#include "game/scenes/matchScene.h"
#include "match/gameManager.h"
#include "menu/StartMenu.h"
#include "platform/core/format.h"
#include "platform/core/orderStats.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

namespace grazers {

using namespace platform;

namespace {

// A text as one token of the line: spaces and "=" become "_".
std::string token(std::string s) {
  std::replace(s.begin(), s.end(), ' ', '_');
  std::replace(s.begin(), s.end(), '=', '_');
  return s;
}

// A label's text as a token; a hidden or missing label reads "-".
std::string shown(const Ref<Text>& label) {
  const Text* t = label.get();
  if (!t || !t->gameObject()->activeInHierarchy() || t->text().empty()) return "-";
  return token(t->text());
}

}  // namespace

MatchRunner::MatchRunner(Scene& scene, Runtime& loop, Settings settings)
    : scene_(scene), loop_(loop), settings_(settings) {
  frameEnd_ = loop.endOfFrame.subscribe([this] { afterFrame(); });
  lastProgress_ = Time::playTime();
}

void MatchRunner::fail(std::string why) {
  // The first failure is kept; later ones are dropped, and afterFrame does nothing more once one
  // is set.
  if (!failure_.empty()) return;
  failure_ = std::move(why);
  loop_.quit();
}

void MatchRunner::afterFrame() {
  if (!failure_.empty()) return;
  // Game time: a run stopped and continued later (SIGSTOP, SIGCONT) has not stalled.
  const double now = Time::playTime();
  StartMenu* menu = menu_.get(scene_);
  if (menu && menu->isLive()) {
    // Copied while the menu is live, because the match that starts later takes its price and best
    // from these copies.
    menuPrice_ = shown(menu->diamondText);
    menuBest_ = shown(menu->bestText);
  }
  gameManager* gm = gm_.get(scene_);
  if (gm && gm->gameStarted) {
    if (!running_) {
      running_ = true;
      stopped_ = false;
      current_ = Match{};
      current_.number = finished() + 1;
      current_.environment = gm->currentEnvironment();
      current_.price = menuPrice_;
      current_.best = menuBest_;
      frameTimes_.clear();
      nearest_.clear();
      sampleClock_ = 0;
    }
    // Every 30th frame of a running match is sampled, and the distances add up in nearest_ until
    // the next match clears it.
    if (++sampleClock_ >= 30) {
      sampleClock_ = 0;
      std::vector<Vector3> crowd;
      for (minion* m : scene_.findObjectsOfType<minion>())
        if (m->isAlive && m->playerName == "Player") crowd.push_back(m->transform()->position());
      if (crowd.size() >= 6) nearestFellows(crowd, nearest_);
    }
    const Runtime::PhaseTimes& p = loop_.lastPhaseTimes();
    frameTimes_.push_back((p.input + p.fixed + p.update + p.routines + p.late + p.render) * 1000);
    // Followers as they stand while the match runs: the end sends them off to become coins.
    current_.crowds.clear();
    // The share stays 0 here and is filled in once the match has stopped.
    for (const auto& [identity, count] : gm->scoreBoard)
      current_.crowds.push_back({identity, 0, gm->getMyMinionCount(identity)});
  } else if (gm && running_) {
    // The end panel may take more frames to show, so this flag keeps the shares from being read
    // again meanwhile.
    if (!stopped_) {
      stopped_ = true;
      // Shares once the match has stopped: the last frame's claims included.
      for (Crowd& c : current_.crowds) c.share = gm->getPercentageOfGrass(c.identity);
    }
    GameObject* won = gm->levelCompletePanel.get();
    GameObject* lost = gm->gameOverPanel.get();
    const bool wonShown = won && won->activeInHierarchy();
    // Clearing running_ here records the match once, however long the panel stays up. If both
    // panels show, it counts as won.
    if (wonShown || (lost && lost->activeInHierarchy())) {
      running_ = false;
      current_.won = wonShown;
      current_.coins = gm->COINS();
      current_.frameMs = median(frameTimes_);
      spreadFigures(nearest_, grazers::kBodyRadius, current_.spread, current_.overlap);
      current_.rssKb = residentKb();
      done_.push_back(current_);
      if (settings_.out) {
        std::fprintf(settings_.out, "%s\n", line(current_).c_str());
        std::fflush(settings_.out);
      }
      onMatchEnd.raise(current_);
      lastProgress_ = now;
      if (settings_.matches > 0 && finished() >= settings_.matches) loop_.quit();
    }
  } else if (!gm) {
    // With no manager in the scene, a match still under way is dropped without a record.
    running_ = false;
  }

  if (settings_.bot && !settings_.bot->stuck().empty()) return fail(settings_.bot->stuck());
  if (settings_.watchdog && gm) {
    float longest = 0;
    for (int t : gm->levelTime) longest = std::max(longest, static_cast<float>(t));
    // The limit is the longest level time plus slack: with levels of 60 and 90 seconds, 90 + slack
    // since the last match ended, or since construction before the first.
    if (now - lastProgress_ > static_cast<double>(longest + slack)) {
      char buf[200];
      std::snprintf(buf, sizeof buf, "no match ended in %.0f s of game time (%s)", now - lastProgress_,
                    running_ ? "a match is still on" : "no match is running");
      fail(buf);
    }
  }
}

// A won match 1 in environment 2, with Player at 41.5 and 12 followers, begins "match=1 env=2
// result=won Player=41.50%/12".
std::string MatchRunner::line(const Match& m) {
  // Appended piecewise: GCC 12 warns falsely (-Wrestrict) on chains of "literal" + std::string.
  std::string s = "match=";
  s += std::to_string(m.number);
  s += " env=";
  s += std::to_string(m.environment);
  s += m.won ? " result=won" : " result=lost";
  for (const Crowd& c : m.crowds) {
    s += ' ';
    s += token(c.identity);
    s += '=';
    s += Format::fixed(c.share, 2);
    s += "%/";
    s += std::to_string(c.followers);
  }
  s += " coins=";
  s += std::to_string(m.coins);
  s += " price=";
  s += m.price;
  s += " best=";
  s += m.best;
  // A negative spread marks a match without distance samples, so both figures print as "-".
  if (m.spread < 0) {
    s += " spread=- overlap=-";
  } else {
    s += " spread=";
    s += Format::fixed(m.spread, 2);
    s += " overlap=";
    s += Format::fixed(m.overlap, 1);
    s += '%';
  }
  char tail[64];
  std::snprintf(tail, sizeof tail, " frame_ms=%.3f rss_kb=%ld", m.frameMs, m.rssKb);
  return s + tail;
}

long MatchRunner::residentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  // The count is in pages: with 4096-byte pages, 25000 of them give 100000 KB.
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Distances are measured on the ground, ignoring height. Followers at x = 0, 1 and 3 on one line
// add 1, 1 and 2; a lone follower adds nothing.
void MatchRunner::nearestFellows(const std::vector<Vector3>& followers, std::vector<float>& nearest) {
  // A crowd holds tens of followers: every pair is cheap enough.
  for (std::size_t i = 0; i < followers.size(); ++i) {
    float best = -1;
    for (std::size_t j = 0; j < followers.size(); ++j) {
      if (i == j) continue;
      const float dx = followers[i].x - followers[j].x, dz = followers[i].z - followers[j].z;
      const float d = std::sqrt(dx * dx + dz * dz);
      if (best < 0 || d < best) best = d;
    }
    if (best >= 0) nearest.push_back(best);
  }
}

void MatchRunner::spreadFigures(std::vector<float> nearest, float radius, float& spread, float& overlap) {
  // Both stay -1 when there are no samples, which line() relies on.
  spread = overlap = -1;
  if (nearest.empty()) return;
  std::vector<double> d(nearest.begin(), nearest.end());
  spread = static_cast<float>(median(d));
  // Two bodies of radius r sunk more than half a body (r) into each other stand closer than r.
  std::size_t sunk = 0;
  // With radius 0.5 and distances 0.3, 0.4, 0.6 and 0.8, two count as sunk and the overlap is 50.
  // A distance equal to the radius does not count.
  for (float x : nearest) sunk += x < radius;
  overlap = 100.0f * static_cast<float>(sunk) / static_cast<float>(nearest.size());
}

}  // namespace grazers
