#include "platform/services/json.h"

#include "platform/core/files.h"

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
  std::string_view m = e.what();
  if (auto close = m.find("] "); m.starts_with("[json.exception.") && close != std::string_view::npos)
    m.remove_prefix(close + 2);
  if (m.starts_with("parse error")) {
    if (auto colon = m.find(": "); colon != std::string_view::npos) m.remove_prefix(colon + 2);
  }
  // Messages quote the token they stopped at, which may be a whole huge number or string.
  return printable(m, 200);
}

namespace {

constexpr std::size_t kExcerptChars = 60;

void excerptInto(const nlohmann::json& j, std::string& out, int depth) {
  if (j.is_array() || j.is_object()) {
    const bool array = j.is_array();
    out += array ? '[' : '{';
    if (depth >= 3 && !j.empty()) {
      out += "...";
    } else {
      bool first = true;
      for (auto it = j.begin(); it != j.end(); ++it) {
        if (!first) out += ',';
        first = false;
        if (out.size() > kExcerptChars) {
          out += "...";
          break;
        }
        if (!array) out += '"' + printable(it.key(), 20) + "\":";
        excerptInto(*it, out, depth + 1);
      }
    }
    out += array ? ']' : '}';
  } else if (j.is_string()) {
    out += '"' + printable(j.get_ref<const std::string&>(), 40) + '"';
  } else {
    out += j.dump();
  }
}

}  // namespace

std::string excerpt(const nlohmann::json& j) {
  std::string s;
  excerptInto(j, s, 0);
  if (s.size() > kExcerptChars + 20) {
    s.resize(kExcerptChars + 17);
    s += "...";
  }
  return s;
}

void numberBeyond(const nlohmann::json& j, const char* kind) {
  throw MemberError{"", "the number " + excerpt(j) + " is beyond the range of " + kind};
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
  // Every way the parser can refuse a text ends here, as a JsonError naming the file.
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    // `byte` counts the characters read, the offending one included.
    auto [line, column] = lineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0);
    throw JsonError(std::string(source), line, column, "", json_detail::describe(e));
  } catch (const nlohmann::json::exception& e) {
    // A number beyond a double's range ("1e999") is out_of_range, with no position.
    throw JsonError(std::string(source), 0, 0, "", json_detail::describe(e));
  }
}

}  // namespace Json
}  // namespace platform
