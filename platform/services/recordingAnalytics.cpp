/*
 * Turns the analytics calls that report something into records appended to one in-memory list, so
 * a test can run code and then read back what it reported, in order. Social initialisation has two
 * halves: the call is recorded and its callback stored, then completion, at once or when asked
 * for, sets the initialised flag and runs the callback.
 */
#include "platform/services/recordingAnalytics.h"

namespace platform {

namespace {
AnalyticsCall callOf(AnalyticsCall::Kind kind) {
  AnalyticsCall c;
  c.kind = kind;
  return c;
}
}  // namespace

std::vector<AnalyticsCall> RecordingAnalytics::callsOf(Kind kind) const {
  std::vector<AnalyticsCall> out;
  for (const auto& c : calls_)
    if (c.kind == kind) out.push_back(c);
  return out;
}

int RecordingAnalytics::count(Kind kind) const {
  int n = 0;
  for (const auto& c : calls_) n += c.kind == kind;
  return n;
}

void RecordingAnalytics::initialize() { calls_.push_back(callOf(Kind::GameAnalyticsInitialize)); }

void RecordingAnalytics::addProgressionEvent(ProgressionStatus status, std::string_view progression) {
  calls_.push_back({Kind::Progression, status, std::string(progression), {}});
}

void RecordingAnalytics::reportEvent(std::string_view name, const EventParameters& parameters) {
  // The status is filler: Start matches the field's default and carries no meaning for an event.
  calls_.push_back({Kind::Event, ProgressionStatus::Start, std::string(name), parameters});
}

void RecordingAnalytics::sendEventsBuffer() { calls_.push_back(callOf(Kind::SendEventsBuffer)); }

void RecordingAnalytics::initialize(std::function<void()> onInitialized) {
  calls_.push_back(callOf(Kind::SocialInitialize));
  pendingCallback_ = std::move(onInitialized);
  if (completesAtOnce_) completeSocialInitialization();
}

void RecordingAnalytics::completeSocialInitialization() {
  socialInitialized_ = true;
  // Taken out first: the callback may start another initialisation.
  auto callback = std::move(pendingCallback_);
  // A moved-from std::function is left in an unspecified state, so it is emptied here; completing
  // twice then runs the callback once.
  pendingCallback_ = nullptr;
  if (callback) callback();
}

void RecordingAnalytics::activateApp() { calls_.push_back(callOf(Kind::ActivateApp)); }

}  // namespace platform
