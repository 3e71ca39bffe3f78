#pragma once
// The debug log. Lines go to stderr (or stdout, see setStream) with their level; tests capture
// them with LogCapture.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

namespace Log {
void info(std::string_view message);
void warning(std::string_view message);
void error(std::string_view message);
void write(LogLevel level, std::string_view message);
// Where lines go when no capture is active: true for stdout, false for stderr (the default).
void setToStdout(bool toStdout);
}  // namespace Log

struct LogLine {
  LogLevel level;
  std::string text;
};

// Collects every line logged while it lives; nests (the innermost capture sees each line, and
// so do outer ones). Console output continues unless `silence` is set.
class LogCapture {
 public:
  explicit LogCapture(bool silence = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  bool contains(std::string_view text) const;
  int count(std::string_view text) const;
  std::vector<std::string> texts() const;
  void clear() { lines_.clear(); }

 private:
  friend void Log::write(LogLevel, std::string_view);
  std::vector<LogLine> lines_;
  bool silence_;
  LogCapture* outer_;
};

}  // namespace platform
