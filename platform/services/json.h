#pragma once
// JSON text to records: a record's members are read by their field names.
//
//   struct WordList { std::vector<std::string> words; };
//   PLATFORM_JSON_RECORD(WordList, words)             // at namespace scope, beside the type
//   WordList list = Json::parse<WordList>(text, "Texts/Words.json");
//
//   struct Nested { int count = 3; PLATFORM_JSON_RECORD_MEMBERS(Nested, count) };  // inside a class
//
// A member that is absent or null keeps the value the record was built with; members the record
// does not name are ignored. Malformed text, a number beyond what the member's type holds (or
// beyond a double), or a member of the wrong type throws JsonError, whose message names the
// source, and the line and column (or the member) where reading stopped, with at most a short
// excerpt of the bad value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace platform {

class JsonError : public std::runtime_error {
 public:
  // line and column count from 1; both are 0 when the text parsed and a member was wrong.
  JsonError(std::string source, std::size_t line, std::size_t column, std::string member, std::string detail);

  const std::string& source() const { return source_; }
  std::size_t line() const { return line_; }
  std::size_t column() const { return column_; }
  // Dotted path of the member that could not be read ("" for the whole document).
  const std::string& member() const { return member_; }
  const std::string& detail() const { return detail_; }

 private:
  std::string source_;
  std::size_t line_;
  std::size_t column_;
  std::string member_;
  std::string detail_;
};

namespace json_detail {

// A member that could not be read, on its way out to the document's JsonError.
struct MemberError {
  std::string path;
  std::string detail;
};

// nlohmann's message without its prefix, cut to a line's length.
std::string describe(const nlohmann::json::exception& e);
[[noreturn]] void notAnObject(const nlohmann::json& j);

// A short text of a value for messages, at most a line long and three levels deep: a value of
// any size or depth costs no more to show than a small one.
std::string excerpt(const nlohmann::json& j);

// A number read into T must fit: a double past a float's range, or a number past an int's, is
// refused rather than converted (which is undefined behaviour). Other values pass to get().
[[noreturn]] void numberBeyond(const nlohmann::json& j, const char* kind);
template <class T>
void checkNumber(const nlohmann::json& j) {
  if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
    if (!j.is_number()) return;
    using Limits = std::numeric_limits<T>;
    if constexpr (std::is_floating_point_v<T>) {
      const double v = j.get<double>();
      if (std::isfinite(v) &&
          (v > static_cast<double>(Limits::max()) || v < -static_cast<double>(Limits::max())))
        numberBeyond(j, sizeof(T) == sizeof(float) ? "a float" : "a double");
    } else {
      const bool fits =
          j.is_number_unsigned()  ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(Limits::max())
          : j.is_number_integer() ? j.get<std::int64_t>() >= static_cast<std::int64_t>(Limits::min()) &&
                                        j.get<std::int64_t>() <= static_cast<std::int64_t>(Limits::max())
                                  : j.get<double>() >= static_cast<double>(Limits::min()) &&
                                        j.get<double>() <= static_cast<double>(Limits::max());
      if (!fits) numberBeyond(j, "a 32-bit int");
    }
  }
}

inline std::string joinPath(const char* name, const std::string& inner) {
  if (inner.empty()) return name;
  return std::string(name) + (inner.front() == '[' ? "" : ".") + inner;
}

template <class T>
void readMember(const nlohmann::json& j, const char* name, T& field) {
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return;
  try {
    checkNumber<T>(*it);
    it->get_to(field);
  } catch (const MemberError& e) {
    throw MemberError{joinPath(name, e.path), e.detail};
  } catch (const nlohmann::json::exception& e) {
    throw MemberError{name, describe(e)};
  }
}

}  // namespace json_detail

namespace Json {

// Line and column (from 1) of the byte at `offset` (from 0) of `text`.
std::pair<std::size_t, std::size_t> lineAndColumn(std::string_view text, std::size_t offset);

// The document, or JsonError naming `source` and where the text stopped making sense.
nlohmann::json parseDocument(std::string_view text, std::string_view source);

template <class T>
T parse(std::string_view text, std::string_view source) {
  nlohmann::json doc = parseDocument(text, source);
  T record{};
  try {
    doc.get_to(record);
  } catch (const json_detail::MemberError& e) {
    throw JsonError(std::string(source), 0, 0, e.path, e.detail);
  } catch (const nlohmann::json::exception& e) {
    throw JsonError(std::string(source), 0, 0, "", json_detail::describe(e));
  }
  return record;
}

template <class T>
std::string write(const T& record) {
  return nlohmann::json(record).dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace Json
}  // namespace platform

#define PLATFORM_JSON_WRITE_MEMBER(field) j[#field] = r.field;
#define PLATFORM_JSON_READ_MEMBER(field) ::platform::json_detail::readMember(j, #field, r.field);

#define PLATFORM_JSON_RECORD(Type, ...)                                                \
  inline void to_json(nlohmann::json& j, const Type& r) {                              \
    j = nlohmann::json::object();                                                      \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(PLATFORM_JSON_WRITE_MEMBER, __VA_ARGS__)) \
  }                                                                                    \
  inline void from_json(const nlohmann::json& j, Type& r) {                            \
    if (!j.is_object()) ::platform::json_detail::notAnObject(j);                       \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(PLATFORM_JSON_READ_MEMBER, __VA_ARGS__))  \
  }

#define PLATFORM_JSON_RECORD_MEMBERS(Type, ...)                                        \
  friend void to_json(nlohmann::json& j, const Type& r) {                              \
    j = nlohmann::json::object();                                                      \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(PLATFORM_JSON_WRITE_MEMBER, __VA_ARGS__)) \
  }                                                                                    \
  friend void from_json(const nlohmann::json& j, Type& r) {                            \
    if (!j.is_object()) ::platform::json_detail::notAnObject(j);                       \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(PLATFORM_JSON_READ_MEMBER, __VA_ARGS__))  \
  }
