#pragma once
// KeyValueStore: named 32-bit ints and texts that outlive a run of the game.
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

using StoredValue = std::variant<int, std::string>;

// Reads come from the entries held in memory, so they never fail and cost no I/O; writes change
// them at once and hand the change to the backend to keep. A read of a key that is absent, or
// that holds the other kind of value, gives the caller's default.
class KeyValueStore {
 public:
  KeyValueStore() = default;
  virtual ~KeyValueStore() = default;
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  bool hasKey(std::string_view key) const;
  int getInt(std::string_view key, int defaultValue = 0) const;
  std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
  void setInt(std::string_view key, int value);
  void setString(std::string_view key, std::string_view value);
  void deleteKey(std::string_view key);
  void deleteAll();

  // Every key, in byte order.
  std::vector<std::string> keys() const;
  const std::map<std::string, StoredValue, std::less<>>& entries() const { return entries_; }

 protected:
  // Backends keep a change here; `entries()` already shows it when they are called.
  virtual void kept(std::string_view key, const StoredValue& value) = 0;
  virtual void removed(std::string_view key) = 0;
  virtual void removedAll() = 0;

  // For backends that read what an earlier run kept.
  std::map<std::string, StoredValue, std::less<>>& mutableEntries() { return entries_; }

 private:
  void set(std::string_view key, StoredValue value);
  std::map<std::string, StoredValue, std::less<>> entries_;
};

// Keeps nothing beyond its own lifetime: for tests, and the store the game falls back to.
class MemoryStore final : public KeyValueStore {
 protected:
  void kept(std::string_view, const StoredValue&) override {}
  void removed(std::string_view) override {}
  void removedAll() override {}
};

}  // namespace platform
