#pragma once
// The four kinds of outside service the game reports to, as interfaces, and the backend the
// game currently uses. Nothing here goes over the network: the backends are LocalAnalytics (one
// JSON line per event in a file) and RecordingAnalytics (kept in memory, for tests).
//
//   Analytics::install(std::make_unique<LocalAnalytics>(dataDir / "events.jsonl"));   // main
//   Analytics::gameAnalytics().addProgressionEvent(ProgressionStatus::Start, "Level_03");
//   Analytics::appMetrics().reportEvent("level_start", EventParameters{}.add("level_number", 3));
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

enum class ProgressionStatus { Start, Complete, Fail };
std::string_view toString(ProgressionStatus status);

// A number or a text.
using MetricValue = std::variant<std::int64_t, double, std::string>;

// Parameters of an app-metrics event, in the order they were added.
class EventParameters {
 public:
  using Entry = std::pair<std::string, MetricValue>;

  // Adding a key that is there already replaces its value where it stands.
  EventParameters& addValue(std::string key, MetricValue value);
  template <std::integral T>
  EventParameters& add(std::string key, T value) {
    return addValue(std::move(key), MetricValue(static_cast<std::int64_t>(value)));
  }
  template <std::floating_point T>
  EventParameters& add(std::string key, T value) {
    return addValue(std::move(key), MetricValue(static_cast<double>(value)));
  }
  EventParameters& add(std::string key, std::string value) {
    return addValue(std::move(key), std::move(value));
  }
  EventParameters& add(std::string key, std::string_view value) {
    return add(std::move(key), std::string(value));
  }
  EventParameters& add(std::string key, const char* value) { return add(std::move(key), std::string(value)); }

  const MetricValue* find(std::string_view key) const;
  const std::vector<Entry>& entries() const { return entries_; }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  bool operator==(const EventParameters&) const = default;

 private:
  std::vector<Entry> entries_;
};

// Progression events (level start, complete, fail).
class GameAnalytics {
 public:
  virtual ~GameAnalytics() = default;
  virtual void initialize() = 0;
  virtual void addProgressionEvent(ProgressionStatus status, std::string_view progression) = 0;
};

// Named events with parameters, buffered by the service until it sends them.
class AppMetrics {
 public:
  virtual ~AppMetrics() = default;
  virtual void reportEvent(std::string_view name, const EventParameters& parameters) = 0;
  virtual void sendEventsBuffer() = 0;
};

class SocialSdk {
 public:
  virtual ~SocialSdk() = default;
  virtual bool isInitialized() const = 0;
  // `onInitialized` runs once the SDK is ready (it may run before this call returns).
  virtual void initialize(std::function<void()> onInitialized) = 0;
  virtual void activateApp() = 0;
};

enum class TrackingAuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };
std::string_view toString(TrackingAuthorizationStatus status);

class AppTracking {
 public:
  virtual ~AppTracking() = default;
  virtual TrackingAuthorizationStatus authorizationStatus() const = 0;
  virtual std::string advertisingIdentifier() const = 0;
};

// One object that serves all four kinds.
class AnalyticsBackend : public GameAnalytics, public AppMetrics, public SocialSdk, public AppTracking {
 public:
  // What a device without (or before) the user's consent reports as its advertising identifier.
  static constexpr const char* zeroAdvertisingIdentifier = "00000000-0000-0000-0000-000000000000";
};

namespace Analytics {

// The backend in use; a RecordingAnalytics until another one is installed.
AnalyticsBackend& backend();
GameAnalytics& gameAnalytics();
AppMetrics& appMetrics();
SocialSdk& socialSdk();
AppTracking& appTracking();
// Makes `backend` the one in use; the one it replaces is destroyed (and so flushed).
AnalyticsBackend& install(std::unique_ptr<AnalyticsBackend> backend);

// Uses a backend owned by the caller for as long as it lives, then returns to the installed one.
class ScopedBackend {
 public:
  explicit ScopedBackend(AnalyticsBackend& backend);
  ~ScopedBackend();
  ScopedBackend(const ScopedBackend&) = delete;
  ScopedBackend& operator=(const ScopedBackend&) = delete;

 private:
  AnalyticsBackend* previous_;
};

}  // namespace Analytics
}  // namespace platform
