#pragma once
// Random person names for the rival crowds on the scoreboard, drawn from the text resource
// "Texts/NamesList" (a JSON object {"names": [...]}), read once and kept for the whole run.
//
//   std::string n = AINamesGenerator::AiNames::GetRandomName(7);   // at most 7 UTF-16 units
//   auto three = AINamesGenerator::AiNames::GetRandomNames(3);      // distinct entries
//
// Lengths are counted in UTF-16 code units, as the scoreboard's text measures them. Draws come
// from the global seeded generator, so seeded runs repeat.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/json.h"

struct AiNamesProbe;

namespace AINamesGenerator {

class AiNames {
 public:
  struct NamesList {
    std::vector<std::string> names;
    PLATFORM_JSON_RECORD_MEMBERS(NamesList, names)
  };

  // Where the list comes from.
  static constexpr const char* resourcePath = "Texts/NamesList";

  // One random name; maxLen -1 means any length. When no name is short enough, a random name
  // cut to maxLen units (never inside a character). An empty or unreadable list gives "".
  static std::string GetRandomName(int maxLen = -1);
  // nbNames distinct entries of the list in random order; std::length_error when the list holds
  // fewer, before any draw.
  static std::vector<std::string> GetRandomNames(int nbNames);

  // The length of a UTF-8 text in UTF-16 code units.
  static int utf16Length(std::string_view text);
  // The longest prefix of text that fits in maxUnits UTF-16 units and ends on a character boundary.
  static std::string cutToUtf16(std::string_view text, int maxUnits);

 private:
  friend struct ::AiNamesProbe;
  static const NamesList& CurrentNamesList();

  static inline bool loaded_ = false;
  static inline NamesList namesList{};
  // The length of the shortest name, so a draw that can never succeed is known before it starts.
  static inline int shortest_ = 0;
};

}  // namespace AINamesGenerator
