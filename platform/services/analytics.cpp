#include "platform/services/analytics.h"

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

const MetricValue* EventParameters::find(std::string_view key) const {
  for (const auto& [k, v] : entries_)
    if (k == key) return &v;
  return nullptr;
}

namespace Analytics {

namespace {

struct Current {
  std::unique_ptr<AnalyticsBackend> owned = std::make_unique<RecordingAnalytics>();
  AnalyticsBackend* active = owned.get();
};

Current& current() {
  static Current c;
  return c;
}

}  // namespace

AnalyticsBackend& backend() { return *current().active; }
GameAnalytics& gameAnalytics() { return backend(); }
AppMetrics& appMetrics() { return backend(); }
SocialSdk& socialSdk() { return backend(); }
AppTracking& appTracking() { return backend(); }

AnalyticsBackend& install(std::unique_ptr<AnalyticsBackend> b) {
  if (!b) b = std::make_unique<RecordingAnalytics>();
  Current& c = current();
  // The old backend goes (and writes what it buffered) before the new one takes over.
  bool scoped = c.active != c.owned.get();
  c.owned = std::move(b);
  if (!scoped) c.active = c.owned.get();
  return *c.owned;
}

ScopedBackend::ScopedBackend(AnalyticsBackend& b) : previous_(current().active) {
  // nullptr stands for "the installed one", which may be replaced meanwhile.
  if (previous_ == current().owned.get()) previous_ = nullptr;
  current().active = &b;
}

ScopedBackend::~ScopedBackend() { current().active = previous_ ? previous_ : current().owned.get(); }

}  // namespace Analytics
}  // namespace platform
