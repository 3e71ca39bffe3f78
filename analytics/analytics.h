#pragma once
// analytics/: the reporter of match starts, wins and losses to the game-analytics and
// app-metrics services (platform/services), and the social SDK's app activation.
//
//   // one object in the match scene carries it; the first one made stays for the whole run
//   if (analytics::instance) analytics::instance->levelStarted(level, env, level, 0, animal);
//
// - The first reporter becomes `instance` and survives scene reloads; any later one (the copy a
//   reloaded scene brings along) destroys its own object.
// - Reports sent before the reporter's first frame (before `initialise`) are dropped.
// - Progression names are "Level_" + the level counter with at least two digits; the event
//   parameters go in a fixed key order, which the services keep.
// - At quit the app-metrics service is asked to send what it has buffered.
#include <functional>

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/services/analytics.h"

class analytics : public platform::Behaviour {
 public:
  static inline platform::Ref<analytics> instance;
  bool tracking = false;

  void awake() override;
  void start() override;
  void onApplicationQuit() override;

  void levelStarted(int level_number, int level_name, int level_count, int level_random, int selectedAnimal);
  void levelFinished(int level_number, int level_name, int level_count, int level_random, int selectedAnimal);
  void levelFailed(int level_number, int level_name, int level_count, int level_random, int selectedAnimal);

 private:
  friend struct AnalyticsProbe;
  void initialise();
  void OnAuthorizationRequestDone(platform::TrackingAuthorizationStatus status);
  void levelEnded(platform::ProgressionStatus status, const char* result, int level_number, int level_name,
                  int level_count, int selectedAnimal);

  // Made on first need and kept: asks the social SDK to activate the app once it is ready.
  static inline std::function<void()> initCallback_;
};
