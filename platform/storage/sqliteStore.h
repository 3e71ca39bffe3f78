#pragma once
// SqliteStore: the key-value store kept in an SQLite database file.
//
// Every write is its own committed transaction in write-ahead-log mode, so a crash or kill of the
// game right after a write keeps it. A file that cannot be read as this store is moved aside
// under a timestamped name, reported once, and replaced by a fresh one; a write that fails is
// reported once, the value stays in memory, and the whole store is written again on the next
// write that succeeds. The game never stops for the store.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/keyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

enum class Durability {
  // The write-ahead log reaches the operating system before a write returns: survives any crash
  // or kill of the process; a power loss may take back the last writes (never the file).
  ProcessCrash,
  // The log is also synced to the disk on every write: survives a power loss, costs a disk flush.
  PowerLoss,
};

class SqliteStore final : public KeyValueStore {
 public:
  static constexpr const char* defaultFileName = "store.sqlite3";

  explicit SqliteStore(std::filesystem::path file, Durability durability = Durability::ProcessCrash);
  ~SqliteStore() override;

  const std::filesystem::path& file() const { return file_; }
  // False when no file could be opened at all: values then live for this session only.
  bool persistent() const { return db_ != nullptr; }
  // Where unreadable files were moved during this session.
  const std::vector<std::filesystem::path>& setAsideFiles() const { return setAside_; }

 protected:
  void kept(std::string_view key, const StoredValue& value) override;
  void removed(std::string_view key) override;
  void removedAll() override;

 private:
  bool open(std::string& why);
  void close();
  bool load(std::string& why);
  void recoverFromDamage(const std::string& why);
  void recoverOnce(const std::string& why);
  bool moveAside();
  // Ends one write: on success, and after a failure streak, writes everything held in memory.
  void finishWrite(int rc, std::string_view what);
  int rewriteAll();

  std::filesystem::path file_;
  Durability durability_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* clear_ = nullptr;
  bool failing_ = false;
  bool recovering_ = false;
  std::vector<std::filesystem::path> setAside_;
};

}  // namespace platform
