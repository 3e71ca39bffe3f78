/*
 * Turns parser failures into JsonError with a readable place and reason. parseDocument catches the
 * library's exception, lineAndColumn converts its byte offset, describe trims its text, and the
 * JsonError constructor joins the parts through messageOf.
 */
#include "platform/services/json.h"

namespace platform {

namespace {

std::string messageOf(const std::string& source, std::size_t line, std::size_t column,
                      const std::string& member, const std::string& detail) {
  if (line > 0) return source + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + detail;
  if (!member.empty()) return source + ": member \"" + member + "\": " + detail;
  return source + ": " + detail;
}

}  // namespace

// The base class is initialized first, so the message is built before the strings are moved into
// the members.
JsonError::JsonError(std::string source, std::size_t line, std::size_t column, std::string member,
                     std::string detail)
    : std::runtime_error(messageOf(source, line, column, member, detail)),
      source_(std::move(source)),
      line_(line),
      column_(column),
      member_(std::move(member)),
      detail_(std::move(detail)) {}

namespace json_detail {

// nlohmann's messages start with "[json.exception.kind.id] " and, for parse errors, "parse error
// at line L, column C: "; the position is reported separately, so only the reason is kept.
std::string describe(const nlohmann::json::exception& e) {
  // The view points into the exception's own text, hence the copy on return.
  std::string_view m = e.what();
  if (auto close = m.find("] "); m.starts_with("[json.exception.") && close != std::string_view::npos)
    m.remove_prefix(close + 2);
  if (m.starts_with("parse error")) {
    if (auto colon = m.find(": "); colon != std::string_view::npos) m.remove_prefix(colon + 2);
  }
  return std::string(m);
}

// Always throws. Meant for values that are not objects, among whose type names only "array" needs
// "an".
void notAnObject(const nlohmann::json& j) {
  throw MemberError{
      "", std::string("expected an object, found ") + (j.is_array() ? "an " : "a ") + j.type_name()};
}

}  // namespace json_detail

namespace Json {

std::pair<std::size_t, std::size_t> lineAndColumn(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  std::size_t line = 1, lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return {line, offset - lineStart + 1};
}

nlohmann::json parseDocument(std::string_view text, std::string_view source) {
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    // `byte` counts the characters read, the offending one included.
    auto [line, column] = lineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0);
    throw JsonError(std::string(source), line, column, "", json_detail::describe(e));
  }
}

}  // namespace Json
}  // namespace platform
