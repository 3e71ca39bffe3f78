/*
 * Keeps the entries in a sorted map that answers every read, and passes changes on to the backend
 * through the kept, removed and removedAll hooks. The map is changed first, so a hook that reads
 * the entries finds the new state. Both setters meet in set().
 */
#include "platform/storage/keyValueStore.h"

namespace platform {

bool KeyValueStore::hasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

int KeyValueStore::getInt(std::string_view key, int defaultValue) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return defaultValue;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : defaultValue;
}

std::string KeyValueStore::getString(std::string_view key, std::string_view defaultValue) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::string(defaultValue);
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(defaultValue);
}

void KeyValueStore::setInt(std::string_view key, int value) { set(key, value); }

void KeyValueStore::setString(std::string_view key, std::string_view value) { set(key, std::string(value)); }

void KeyValueStore::set(std::string_view key, StoredValue value) {
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    it = entries_.emplace(std::string(key), std::move(value)).first;
  } else {
    it->second = std::move(value);
  }
  // Passes the map's own key and value, because the argument has been moved from by now.
  kept(it->first, it->second);
}

void KeyValueStore::deleteKey(std::string_view key) {
  auto it = entries_.find(key);
  // An absent key ends here, so the backend is not told of it.
  if (it == entries_.end()) return;
  // The caller's view may point into the entry that is about to go.
  std::string owned(key);
  entries_.erase(it);
  removed(owned);
}

void KeyValueStore::deleteAll() {
  // The hook below runs even when the map was already empty.
  entries_.clear();
  removedAll();
}

std::vector<std::string> KeyValueStore::keys() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& [k, v] : entries_) out.push_back(k);
  return out;
}

}  // namespace platform
