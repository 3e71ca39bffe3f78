#include "platform/services/localAnalytics.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/core/log.h"

namespace platform {

namespace fs = std::filesystem;
using Line = nlohmann::ordered_json;

namespace {

// Lines kept while the file cannot be written; beyond this the oldest go.
constexpr size_t maxBuffered = 10000;

std::string utcNow() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char buf[40];
  size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(buf + n, sizeof buf - n, ".%03dZ", static_cast<int>(ms));
  return buf;
}

Line valueOf(const MetricValue& v) {
  return std::visit([](const auto& x) { return Line(x); }, v);
}

}  // namespace

LocalAnalytics::LocalAnalytics(fs::path file, TrackingAuthorizationStatus authorization)
    : file_(std::move(file)), authorization_(authorization) {}

LocalAnalytics::~LocalAnalytics() { flush(); }

void LocalAnalytics::append(std::string line) {
  buffer_.push_back(std::move(line));
  if (buffer_.size() >= flushAt && !failing_) flush();
  if (buffer_.size() > maxBuffered)
    buffer_.erase(buffer_.begin(), buffer_.begin() + (buffer_.size() - maxBuffered));
}

namespace {

Line header(std::uint64_t seq, const char* service, std::string_view event) {
  Line j;
  j["time"] = utcNow();
  j["seq"] = seq;
  j["service"] = service;
  j["event"] = event;
  return j;
}

// Texts come from the game and may hold anything; invalid UTF-8 must not stop the line.
std::string text(const Line& j) { return j.dump(-1, ' ', false, Line::error_handler_t::replace); }

}  // namespace

void LocalAnalytics::initialize() { append(text(header(++seq_, "gameAnalytics", "initialize"))); }

void LocalAnalytics::addProgressionEvent(ProgressionStatus status, std::string_view progression) {
  Line j = header(++seq_, "gameAnalytics", "progression");
  j["status"] = toString(status);
  j["progression"] = progression;
  append(text(j));
}

void LocalAnalytics::reportEvent(std::string_view name, const EventParameters& parameters) {
  Line j = header(++seq_, "appMetrics", name);
  Line params = Line::object();
  for (const auto& [key, value] : parameters) params[key] = valueOf(value);
  j["parameters"] = std::move(params);
  append(text(j));
}

void LocalAnalytics::initialize(std::function<void()> onInitialized) {
  append(text(header(++seq_, "socialSdk", "initialize")));
  socialInitialized_ = true;
  if (onInitialized) onInitialized();
}

void LocalAnalytics::activateApp() { append(text(header(++seq_, "socialSdk", "activateApp"))); }

std::string LocalAnalytics::advertisingIdentifier() const { return zeroAdvertisingIdentifier; }

bool LocalAnalytics::flush() {
  if (buffer_.empty()) return true;
  std::error_code ec;
  if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
  std::ofstream out(file_, std::ios::binary | std::ios::app);
  if (out) {
    std::string chunk;
    for (const auto& line : buffer_) {
      chunk += line;
      chunk += '\n';
    }
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    out.flush();
  }
  if (!out) {
    if (!failing_)
      Log::error("analytics: cannot write " + file_.string() + "; events are kept in memory for now");
    failing_ = true;
    return false;
  }
  if (failing_) Log::info("analytics: writing " + file_.string() + " works again");
  failing_ = false;
  buffer_.clear();
  return true;
}

}  // namespace platform
