/*
 * Forwards match starts and results to two reporting services through a single surviving object.
 * awake settles which object is `instance`, and start then initialises the services for that
 * object alone. initialise sets `tracking`, and the report methods return early until it is set.
 * Wins and losses share levelEnded, so they differ only in the status and result text passed to
 * it.
 */
#include "analytics/analytics.h"

#include <string>

#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/scene/gameObject.h"
#include "platform/scene/scene.h"

using namespace platform;

namespace {

// A level_count of 7 gives "Level_07".
std::string progressionName(int level_count) { return "Level_" + Format::padded(level_count); }
// The number comes first here: a level_name of 3 gives "03_envt".
std::string environmentName(int level_name) { return Format::padded(level_name) + "_envt"; }

}  // namespace

void analytics::awake() {
  if (instance) {
    // The comparison with `this` keeps a repeated awake on the surviving object from destroying
    // it.
    if (instance.get() != this) scene()->destroy(gameObject());
    return;
  }
  instance = this;
  gameObject()->dontDestroyOnLoad();
}

// The check keeps a duplicate whose start still runs from initialising the services a second time.
void analytics::start() {
  if (instance.get() == this) initialise();
}

void analytics::onApplicationQuit() {
  if (instance.get() == this) Analytics::appMetrics().sendEventsBuffer();
}

void analytics::initialise() {
  Log::info("initialised =======");
  // Set before the SDK calls, so reports do not wait for the social SDK's callback.
  tracking = true;
  SocialSdk& social = Analytics::socialSdk();
  if (social.isInitialized()) {
    social.activateApp();
  } else {
    // The lambda captures nothing and is stored statically, so it stays valid whatever happens to
    // the reporter that registered it.
    if (!initCallback_) initCallback_ = [] { Analytics::socialSdk().activateApp(); };
    social.initialize(initCallback_);
  }
  Analytics::gameAnalytics().initialize();
}

// The status chooses only the log line; each outcome goes on to initialise.
void analytics::OnAuthorizationRequestDone(TrackingAuthorizationStatus status) {
  switch (status) {
    case TrackingAuthorizationStatus::NotDetermined:
      Log::info("AuthorizationStatus: NOT_DETERMINED");
      break;
    case TrackingAuthorizationStatus::Restricted:
      Log::info("AuthorizationStatus: RESTRICTED");
      break;
    case TrackingAuthorizationStatus::Denied:
      Log::info("AuthorizationStatus: DENIED");
      break;
    case TrackingAuthorizationStatus::Authorized:
      Log::info("approved ====");
      break;
  }
  initialise();
  Log::info("IDFA: " + Analytics::appTracking().advertisingIdentifier());
}

// The progression event carries only the level counter, while the app-metrics event carries all
// five values.
void analytics::levelStarted(int level_number, int level_name, int level_count, int level_random,
                             int selectedAnimal) {
  if (!tracking) return;
  Analytics::gameAnalytics().addProgressionEvent(ProgressionStatus::Start, progressionName(level_count));
  Analytics::appMetrics().reportEvent("level_start", EventParameters{}
                                                         .add("level_number", level_number)
                                                         .add("level_name", environmentName(level_name))
                                                         .add("level_count", level_count)
                                                         .add("level_random", level_random)
                                                         .add("player_skin", selectedAnimal));
}

// `status` goes to game analytics and `result` to app metrics, so the two must describe the same
// outcome; the callers below pair them.
void analytics::levelEnded(ProgressionStatus status, const char* result, int level_number, int level_name,
                           int level_count, int selectedAnimal) {
  if (!tracking) return;
  Analytics::gameAnalytics().addProgressionEvent(status, progressionName(level_count));
  Analytics::appMetrics().reportEvent("level_finish", EventParameters{}
                                                          .add("level_number", level_number)
                                                          .add("level_name", environmentName(level_name))
                                                          .add("level_count", level_count)
                                                          .add("result", result)
                                                          .add("player_skin", selectedAnimal));
}

// level_random is accepted but not sent; only the start event reports it.
void analytics::levelFinished(int level_number, int level_name, int level_count, int /*level_random*/,
                              int selectedAnimal) {
  levelEnded(ProgressionStatus::Complete, "win", level_number, level_name, level_count, selectedAnimal);
}

void analytics::levelFailed(int level_number, int level_name, int level_count, int /*level_random*/,
                            int selectedAnimal) {
  levelEnded(ProgressionStatus::Fail, "lose", level_number, level_name, level_count, selectedAnimal);
}
