/*
 * Draws random names from a list that is loaded on the first draw and then kept in static state.
 * Both drawing functions fetch the list through CurrentNamesList, which also works out the
 * shortest length, and GetRandomName uses that to tell whether redrawing can end. Lengths and cuts
 * step through the text one UTF-8 sequence at a time with sequenceAt, so the two agree on broken
 * text as well.
 */
#include "menu/AiNames.h"

#include <algorithm>
#include <climits>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/services/resources.h"

namespace AINamesGenerator {

namespace {

// Bytes of the UTF-8 sequence that starts with lead, and the UTF-16 units of its character.
// A stray continuation or broken lead byte counts as one byte and one unit, so bad text still
// measures and cuts without reading past its end.
void sequenceAt(std::string_view text, size_t i, size_t& bytes, int& units) {
  auto c = static_cast<unsigned char>(text[i]);
  // The high bits of the lead byte give the length: 0xE2 shifted right by 4 is 0xE, so three
  // bytes.
  size_t need = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (i + need > text.size()) need = 1;
  for (size_t k = 1; k < need; ++k)
    if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) need = 1;
  bytes = need;
  // Four-byte sequences encode characters above U+FFFF, which take a surrogate pair in UTF-16.
  units = need == 4 ? 2 : 1;
}

}  // namespace

int AiNames::utf16Length(std::string_view text) {
  int n = 0;
  for (size_t i = 0; i < text.size();) {
    size_t bytes;
    int units;
    sequenceAt(text, i, bytes, units);
    i += bytes;
    n += units;
  }
  return n;
}

std::string AiNames::cutToUtf16(std::string_view text, int maxUnits) {
  int n = 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t bytes;
    int units;
    sequenceAt(text, i, bytes, units);
    // With maxUnits 3, "ab" followed by a two-unit character stops at n = 2 and gives "ab".
    if (n + units > maxUnits) break;
    n += units;
    i += bytes;
  }
  return std::string(text.substr(0, i));
}

const AiNames::NamesList& AiNames::CurrentNamesList() {
  if (loaded_) return namesList;
  // Set before the read, so a failed load is logged once and later calls get the empty list
  // without trying again.
  loaded_ = true;
  auto where = platform::Resources::find(resourcePath);
  std::string file = where ? where->string() : std::string(resourcePath);
  try {
    auto list = platform::Resources::loadJson<NamesList>(resourcePath);
    if (!list) {
      platform::Log::error("Rival names: " + file + " could not be read; rivals get no names");
    } else if (list->names.empty()) {
      platform::Log::error("Rival names: " + file + " holds no names; rivals get no names");
    } else {
      namesList = std::move(*list);
    }
  } catch (const std::exception& e) {
    platform::Log::error("Rival names: " + file + " is not a names list (" + e.what() +
                         "); rivals get no names");
  }
  shortest_ = INT_MAX;
  for (const std::string& n : namesList.names) shortest_ = std::min(shortest_, utf16Length(n));
  return namesList;
}

std::string AiNames::GetRandomName(int maxLen) {
  const auto& names = CurrentNamesList().names;
  const int n = static_cast<int>(names.size());
  if (n == 0) return {};
  if (maxLen == -1) return names[platform::Random::range(0, n)];
  // Without a name that fits, drawing until one does would never end.
  if (shortest_ > maxLen) return cutToUtf16(names[platform::Random::range(0, n)], std::max(maxLen, 0));
  // At least one name fits here, since shortest_ is not above maxLen, so the loop can end.
  for (;;) {
    const std::string& name = names[platform::Random::range(0, n)];
    if (utf16Length(name) <= maxLen) return name;
  }
}

std::vector<std::string> AiNames::GetRandomNames(int nbNames) {
  const auto& names = CurrentNamesList().names;
  if (static_cast<int>(names.size()) < nbNames)
    throw std::length_error("Asking for more random names than there actually are!");
  // Drawing from a copy leaves the kept list whole for later calls.
  std::vector<std::string> pool = names;
  std::vector<std::string> result;
  for (int k = 0; k < nbNames; ++k) {
    // The range shrinks with the pool: three draws from five names use 5, 4 and 3. A position is
    // not drawn twice, but a name listed twice can be.
    int i = platform::Random::range(0, static_cast<int>(pool.size()));
    result.push_back(std::move(pool[i]));
    pool.erase(pool.begin() + i);
  }
  return result;
}

}  // namespace AINamesGenerator
