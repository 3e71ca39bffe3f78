#pragma once
// The run of matches behind --matches and --autoplay: it watches the match scene after every
// frame, writes one line per finished match to standard output, ends the loop once the asked
// number of matches is done, and ends it with a failure when the run stops making progress.
//
//   MatchRunner runner(scene, loop, {.matches = 3, .watchdog = true, .bot = &bot});
//   loop.run(0, dt);
//   if (!runner.failure().empty()) { print(runner.failure()); return 1; }
//
// A match counts from its first tap to its end panel. Its line (README, "The match line"):
//   match=2 env=1 result=won Player=31.25%/3 Rival1=22.10%/1 Rival2=9.80%/0 Rival3=12.00%/1
//     coins=14 price=0/20 best=Best_0.00% spread=0.93 overlap=1.2% frame_ms=0.912 rss_kb=81234
// tokens "key=value" split by single spaces, in this order: the match's number in the run, the
// environment index, won or lost, each crowd's share (two decimals) and living followers when
// the match stopped, in scoreboard order, the stored coins when the end panel opened, what the
// start menu showed before the match (its price and best-share labels, spaces as "_", "-" for a
// hidden label), how spread the user's crowd stood (the median distance from a follower to its
// nearest fellow, and the share of followers sunk more than half a body into another, sampled
// twice a second while the crowd had 6 or more; "-" when it never had), the median frame time of
// the match in milliseconds (the frame loop's own work,
// without the pacing wait) and the resident set size in kilobytes when the panel opened. All but
// the last two repeat exactly in a run with a fixed --dt and --seed.
#include <cstdio>
#include <string>
#include <vector>

#include "game/app/sceneLookup.h"
#include "platform/core/callbacks.h"
#include "platform/core/vector.h"

namespace platform {
class Scene;
class Runtime;
}  // namespace platform

class gameManager;
class StartMenu;

namespace grazers {

class Autopilot;

class MatchRunner {
 public:
  struct Settings {
    int matches = 0;           // the loop ends after this many; 0 for no end
    bool watchdog = false;     // fail a run in which no match ends for too long
    Autopilot* bot = nullptr;  // its stuck() fails the run too
    std::FILE* out = stdout;   // null: no lines printed
  };
  struct Crowd {
    std::string identity;
    float share = 0;
    int followers = 0;
  };
  struct Match {
    int number = 0;
    int environment = 0;
    bool won = false;
    std::vector<Crowd> crowds;
    int coins = 0;
    std::string price = "-", best = "-";
    float spread = -1, overlap = -1;  // below 0: never sampled
    double frameMs = 0;
    long rssKb = 0;
  };

  MatchRunner(platform::Scene& scene, platform::Runtime& loop, Settings settings);
  MatchRunner(const MatchRunner&) = delete;
  MatchRunner& operator=(const MatchRunner&) = delete;

  // Looks at the scene after a frame (attached to the loop's end of frame by the constructor).
  void afterFrame();

  int finished() const { return static_cast<int>(done_.size()); }
  const std::vector<Match>& matches() const { return done_; }
  // Raised when a match has ended (its end panel opened), before the loop is told to end.
  platform::CallbackList<const Match&> onMatchEnd;
  // Why the run was stopped, empty while it goes well.
  const std::string& failure() const { return failure_; }
  // Seconds of game time a run may go without a finished match beyond the longest match.
  float slack = 120;

  static std::string line(const Match& m);
  // Adds each follower's distance to its nearest fellow (on the ground plane) to `nearest`.
  static void nearestFellows(const std::vector<platform::Vector3>& followers, std::vector<float>& nearest);
  // The crowd's spread figures from those distances, for bodies of `radius`.
  static void spreadFigures(std::vector<float> nearest, float radius, float& spread, float& overlap);
  // This process's resident set size in kilobytes, 0 where it cannot be read.
  static long residentKb();

 private:
  void fail(std::string why);

  platform::Scene& scene_;
  platform::Runtime& loop_;
  Settings settings_;
  platform::CallbackList<>::Subscription frameEnd_;
  SceneLookup<gameManager> gm_;
  SceneLookup<StartMenu> menu_;

  bool running_ = false;  // a match is between its first tap and its panel
  bool stopped_ = false;  // ... and it has stopped (the end routine cleared gameStarted)
  Match current_;
  std::vector<double> frameTimes_;
  std::vector<float> nearest_;  // the spread samples of the match
  int sampleClock_ = 0;
  std::string menuPrice_ = "-", menuBest_ = "-";
  std::vector<Match> done_;
  double lastProgress_ = 0;  // Time::playTime() of the last finished match
  std::string failure_;
};

}  // namespace grazers
