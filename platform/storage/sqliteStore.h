#pragma once
// SqliteStore: the key-value store kept in an SQLite database file.
//
// Every write is its own committed transaction in write-ahead-log mode, so a crash or kill of the
// game right after a write keeps it. Only a file that SQLite finds damaged (or that is not this
// store) is moved aside under a timestamped name, reported once, and replaced by a fresh one. A
// file another program holds locked is waited for a few seconds and then used as an in-memory
// copy for the session, untouched; so is a file that cannot be written (read-only, on a
// read-only or full file system), which is read without a write. A write that fails is reported once and
// stays pending in memory; pending changes are written with the next write that succeeds and at exit, and
// what still cannot be saved then is logged by key. The game never stops for the store for longer than a
// short wait.
#include <filesystem>
#include <set>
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
  // How long opening waits for another program's lock, and how long a write waits in a session.
  static constexpr int openWaitMs = 3000;
  static constexpr int writeWaitMs = 200;

  explicit SqliteStore(std::filesystem::path file, Durability durability = Durability::ProcessCrash);
  ~SqliteStore() override;

  const std::filesystem::path& file() const { return file_; }
  // False when no file could be opened at all: values then live for this session only.
  bool persistent() const { return db_ != nullptr; }
  // Where unreadable files were moved during this session.
  const std::vector<std::filesystem::path>& setAsideFiles() const { return setAside_; }
  // Changes held in memory that the file does not have yet (a failed write); 0 when all is saved.
  size_t pendingChanges() const { return pending_.size() + (pendingClear_ ? 1 : 0); }
  // Tries to write the pending changes now, waiting up to `waitMs` for a lock; true when nothing
  // is left pending. The destructor does this with openWaitMs.
  bool savePending(int waitMs = writeWaitMs);

 protected:
  void kept(std::string_view key, const StoredValue& value) override;
  void removed(std::string_view key) override;
  void removedAll() override;

 private:
  // What opening found: only Damaged moves the file aside.
  enum class Opened { Ok, Locked, Damaged, ReadOnly, Unusable };
  Opened open(std::string& why);
  // Reads the file without writing anything to it or beside it; false when it cannot be read.
  bool readCopy();
  void close();
  int load();
  void recoverFromDamage(const std::string& why);
  void recoverOnce(const std::string& why);
  bool moveAside();
  // Writes what is pending: one statement for a single change, else one transaction.
  int writePending();
  // Ends one write attempt: reports the first failure of a streak, and recovery.
  void finishWrite(int rc);
  std::string pendingNames() const;

  std::filesystem::path file_;
  Durability durability_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* clear_ = nullptr;
  bool failing_ = false;
  bool recovering_ = false;
  // Keys changed since the last successful write (present in entries() means "put", absent means
  // "erase"), and whether every key was removed before them.
  std::set<std::string, std::less<>> pending_;
  bool pendingClear_ = false;
  std::vector<std::filesystem::path> setAside_;
};

}  // namespace platform
