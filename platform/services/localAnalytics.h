#pragma once
// LocalAnalytics: every call becomes one JSON line appended to a file (events.jsonl in the data
// directory), for the developer to read; nothing leaves the machine. Each line is written when
// its call happens, so a killed process loses none of the events it reported; lines that cannot
// be written stay buffered and go with the next line that can, with sendEventsBuffer(), or when
// the backend is destroyed (at exit). Each line is one appending write; a line torn by a killed writer stays
// on a line of its own, so readers skip the one line that does not parse and read on. Each line is an object
// whose first members are "time" (UTC, ISO 8601), "seq" (the line's number in this session), "service" and
// "event":
//
//   {"time":"2026-01-02T10:11:12.345Z","seq":3,"service":"appMetrics","event":"level_start",
//    "parameters":{"level_number":3,"level_name":"forest"}}
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/services/analytics.h"

namespace platform {

class LocalAnalytics final : public AnalyticsBackend {
 public:
  static constexpr const char* defaultFileName = "events.jsonl";

  explicit LocalAnalytics(std::filesystem::path file, TrackingAuthorizationStatus authorization =
                                                          TrackingAuthorizationStatus::NotDetermined);
  ~LocalAnalytics() override;

  const std::filesystem::path& file() const { return file_; }
  // Lines not yet written because the file could not take them (each ends in a newline).
  size_t buffered() const { return buffer_.size(); }
  // Writes the buffered lines; false (reported once per run of failures) when the file cannot be
  // written, in which case the lines stay buffered, up to a limit.
  bool flush();

  void initialize() override;
  void addProgressionEvent(ProgressionStatus status, std::string_view progression) override;
  void reportEvent(std::string_view name, const EventParameters& parameters) override;
  void sendEventsBuffer() override { flush(); }
  bool isInitialized() const override { return socialInitialized_; }
  void initialize(std::function<void()> onInitialized) override;
  void activateApp() override;
  TrackingAuthorizationStatus authorizationStatus() const override { return authorization_; }
  std::string advertisingIdentifier() const override;

 private:
  void append(std::string line);

  std::filesystem::path file_;
  TrackingAuthorizationStatus authorization_;
  bool socialInitialized_ = false;
  std::uint64_t seq_ = 0;
  std::vector<std::string> buffer_;
  bool failing_ = false;
};

}  // namespace platform
