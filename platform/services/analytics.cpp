/*
 * Holds the backend in use and hands it out through each of its service interfaces, together with
 * the event parameter list and the enum texts. Every accessor asks current() again, so a call
 * reaches whichever backend is installed or lent at that moment.
 */
#include "platform/services/analytics.h"

#include "platform/core/installable.h"
#include "platform/services/recordingAnalytics.h"

namespace platform {

std::string_view toString(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "start";
    case ProgressionStatus::Complete:
      return "complete";
    case ProgressionStatus::Fail:
      return "fail";
  }
  return "unknown";
}

std::string_view toString(TrackingAuthorizationStatus status) {
  switch (status) {
    case TrackingAuthorizationStatus::NotDetermined:
      return "notDetermined";
    case TrackingAuthorizationStatus::Restricted:
      return "restricted";
    case TrackingAuthorizationStatus::Denied:
      return "denied";
    case TrackingAuthorizationStatus::Authorized:
      return "authorized";
  }
  return "unknown";
}

// A linear search keeps keys unique: adding a=1, b=2, then a=3 leaves a=3, b=2.
EventParameters& EventParameters::addValue(std::string key, MetricValue value) {
  for (auto& [k, v] : entries_) {
    if (k == key) {
      v = std::move(value);
      return *this;
    }
  }
  entries_.emplace_back(std::move(key), std::move(value));
  return *this;
}

// The pointer leads into entries_, so a later addValue may invalidate it. A missing key gives
// null.
const MetricValue* EventParameters::find(std::string_view key) const {
  for (const auto& [k, v] : entries_)
    if (k == key) return &v;
  return nullptr;
}

namespace Analytics {

namespace {

// Built on first use, so it also works when called during static initialization elsewhere.
Installable<AnalyticsBackend, RecordingAnalytics>& current() {
  static Installable<AnalyticsBackend, RecordingAnalytics> c;
  return c;
}

}  // namespace

AnalyticsBackend& backend() { return current().get(); }
GameAnalytics& gameAnalytics() { return backend(); }
AppMetrics& appMetrics() { return backend(); }
SocialSdk& socialSdk() { return backend(); }
AppTracking& appTracking() { return backend(); }

// The old backend goes (and writes what it buffered) as the new one takes over.
AnalyticsBackend& install(std::unique_ptr<AnalyticsBackend> b) { return current().install(std::move(b)); }

ScopedBackend::ScopedBackend(AnalyticsBackend& b) : previous_(current().lend(b)) {}

// Hands back what lend() returned, so nested scopes must end in reverse order of their creation.
ScopedBackend::~ScopedBackend() { current().endLoan(previous_); }

}  // namespace Analytics
}  // namespace platform
