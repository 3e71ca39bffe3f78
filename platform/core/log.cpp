/*
 * Each message goes to the active captures and then, unless one of them silences it, to the
 * console. The captures form a linked list through outer_, headed by g_capture: a constructor
 * pushes itself and the destructor pops it, so they must end in reverse order.
 */
#include "platform/core/log.h"

#include <cstdio>

namespace platform {

namespace {
LogCapture* g_capture = nullptr;
bool g_toStdout = false;
}  // namespace

void Log::write(LogLevel level, std::string_view message) {
  bool silenced = false;
  // The walk does not stop at a silent capture, so outer ones still get the line, and one silent
  // capture at any depth mutes the console.
  for (LogCapture* c = g_capture; c; c = c->outer_) {
    c->lines_.push_back({level, std::string(message)});
    silenced = silenced || c->silence_;
  }
  if (silenced) return;
  std::FILE* out = g_toStdout ? stdout : stderr;
  const char* tag = level == LogLevel::Info ? "" : (level == LogLevel::Warning ? "warning: " : "error: ");
  // A string_view need not end in a null, so the length is passed explicitly.
  std::fprintf(out, "%s%.*s\n", tag, static_cast<int>(message.size()), message.data());
  std::fflush(out);
}

void Log::info(std::string_view m) { write(LogLevel::Info, m); }
void Log::warning(std::string_view m) { write(LogLevel::Warning, m); }
void Log::error(std::string_view m) { write(LogLevel::Error, m); }
void Log::setToStdout(bool v) { g_toStdout = v; }

LogCapture::LogCapture(bool silence) : silence_(silence), outer_(g_capture) { g_capture = this; }

LogCapture::~LogCapture() {
  // Captures end in reverse order of their start; anything else is a test bug.
  if (g_capture == this) g_capture = outer_;
}

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

// Counts matching lines, not occurrences: a line holding the text twice adds one.
int LogCapture::count(std::string_view text) const {
  int n = 0;
  for (const auto& l : lines_)
    if (l.text.find(text) != std::string::npos) ++n;
  return n;
}

std::vector<std::string> LogCapture::texts() const {
  std::vector<std::string> r;
  for (const auto& l : lines_) r.push_back(l.text);
  return r;
}

}  // namespace platform
