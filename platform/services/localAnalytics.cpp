#include "platform/services/localAnalytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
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
  line += '\n';
  buffer_.push_back(std::move(line));
  // Written at once: a process killed later loses none of the events it has reported.
  flush();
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

namespace {

// One write call per line with O_APPEND: a line reaches the file whole or, if the process dies in
// the call, as its only torn piece, never mixed with another writer's bytes.
bool writeAll(int fd, const std::string& bytes) {
  for (;;) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n >= 0 && static_cast<size_t>(n) == bytes.size()) return true;
    if (n >= 0) {
      errno = EFBIG;  // only part of it fitted: the file system is full or the file at its limit
      return false;
    }
    if (errno != EINTR) return false;
  }
}

// A file whose last line was torn by a killed writer: end that line first, so the next event
// starts a line of its own and only the torn one fails to parse.
bool endTornLine(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  if (st.st_size == 0) return true;
  char last = 0;
  if (::pread(fd, &last, 1, st.st_size - 1) != 1) return false;
  return last == '\n' || writeAll(fd, "\n");
}

}  // namespace

bool LocalAnalytics::flush() {
  if (buffer_.empty()) return true;
  std::error_code ec;
  if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
  size_t written = 0;
  int fd = ::open(file_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  int why = errno;
  if (fd >= 0) {
    if (endTornLine(fd))
      while (written < buffer_.size() && writeAll(fd, buffer_[written])) ++written;
    why = errno;
    ::close(fd);
  }
  // A line cut short by a failed write is written again whole; its torn start stays alone.
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(written));
  if (!buffer_.empty()) {
    if (!failing_)
      Log::error("analytics: cannot write " + file_.string() + " (" + std::strerror(why) +
                 "); events are kept in memory for now");
    failing_ = true;
    return false;
  }
  if (failing_) Log::info("analytics: writing " + file_.string() + " works again");
  failing_ = false;
  return true;
}

}  // namespace platform
