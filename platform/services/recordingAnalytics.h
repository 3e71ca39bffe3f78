#pragma once
// RecordingAnalytics: keeps every call in memory, in order, for tests to read.
#include <functional>
#include <string>
#include <vector>

#include "platform/services/analytics.h"

namespace platform {

struct AnalyticsCall {
  enum class Kind {
    GameAnalyticsInitialize,
    Progression,
    Event,
    SendEventsBuffer,
    SocialInitialize,
    ActivateApp,
  };
  Kind kind = Kind::Event;
  ProgressionStatus status = ProgressionStatus::Start;  // Progression
  std::string name;                                     // Progression: progression; Event: event
  EventParameters parameters;                           // Event
};

class RecordingAnalytics final : public AnalyticsBackend {
 public:
  using Kind = AnalyticsCall::Kind;

  const std::vector<AnalyticsCall>& calls() const { return calls_; }
  std::vector<AnalyticsCall> callsOf(Kind kind) const;
  int count(Kind kind) const;
  void clear() { calls_.clear(); }

  // How the social SDK behaves: already initialised, and whether initialise completes at once
  // or waits for completeSocialInitialization().
  void setSocialSdkInitialized(bool initialized) { socialInitialized_ = initialized; }
  void setInitializationCompletesAtOnce(bool atOnce) { completesAtOnce_ = atOnce; }
  // Completes a waiting initialisation: the SDK is ready and its callback runs.
  void completeSocialInitialization();

  void setAdvertisingIdentifier(std::string id) { advertisingId_ = std::move(id); }

  void initialize() override;
  void addProgressionEvent(ProgressionStatus status, std::string_view progression) override;
  void reportEvent(std::string_view name, const EventParameters& parameters) override;
  void sendEventsBuffer() override;
  bool isInitialized() const override { return socialInitialized_; }
  void initialize(std::function<void()> onInitialized) override;
  void activateApp() override;
  TrackingAuthorizationStatus authorizationStatus() const override { return authorization_; }
  std::string advertisingIdentifier() const override { return advertisingId_; }

 private:
  std::vector<AnalyticsCall> calls_;
  bool socialInitialized_ = false;
  bool completesAtOnce_ = true;
  std::function<void()> pendingCallback_;
  TrackingAuthorizationStatus authorization_ = TrackingAuthorizationStatus::NotDetermined;
  std::string advertisingId_ = zeroAdvertisingIdentifier;
};

}  // namespace platform
