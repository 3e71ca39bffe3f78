#include "platform/storage/sqliteStore.h"

#include <sqlite3.h>

#include <cctype>
#include <ctime>
#include <limits>
#include <system_error>

#include "platform/core/log.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Runs one statement to its end; the first column of each row goes to `rows`.
int exec(sqlite3* db, const char* sql, std::vector<std::string>* rows = nullptr) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  // A failed prepare leaves the statement null, so there is nothing to finalize.
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (!rows) continue;
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    rows->emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  sqlite3_finalize(stmt);
  // Success is SQLITE_OK here, whereas run() below passes SQLITE_DONE through; callers must
  // compare with the right one.
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The connection's own message says more ("file is not a database" plus detail), but only while
// it still describes `rc`.
std::string message(sqlite3* db, int rc) {
  // The low byte of an extended code is its primary code: 517 & 0xff is 5, SQLITE_BUSY. Comparing
  // only that byte lets either form match.
  if (db && (sqlite3_extended_errcode(db) & 0xff) == (rc & 0xff)) return sqlite3_errmsg(db);
  return sqlite3_errstr(rc);
}

bool isDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Local time to the second. Two calls within one second give the same text, which moveAside()
// settles with a counter.
std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

// Appends to the name itself and adds no separator: "store.sqlite3" with "-wal" gives
// "store.sqlite3-wal".
fs::path withSuffix(const fs::path& p, std::string_view suffix) {
  fs::path r = p;
  r += std::string(suffix);
  return r;
}

// SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, so the value must stay
// alive and unchanged until run() has cleared the bindings. The same holds for bindKey().
void bindValue(sqlite3_stmt* stmt, int index, const StoredValue& value) {
  if (const int* i = std::get_if<int>(&value)) {
    sqlite3_bind_int(stmt, index, *i);
  } else {
    const std::string& s = std::get<std::string>(value);
    sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
  }
}

void bindKey(sqlite3_stmt* stmt, std::string_view key) {
  sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string quoted(std::string_view key) {
  std::string q;
  q.reserve(key.size() + 2);
  q.push_back('"');
  q.append(key);
  q.push_back('"');
  return q;
}

// Steps a write statement once and makes it ready for the next use.
int run(sqlite3_stmt* stmt) {
  // The step's own code is what counts. SQLite refuses new bindings on a stepped statement until
  // it is reset, and clearing them drops the pointers into the caller's text.
  int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return rc;
}

}  // namespace

SqliteStore::SqliteStore(fs::path file, Durability durability)
    : file_(std::move(file)), durability_(durability) {
  std::error_code ec;
  if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
  if (ec) {
    Log::error("storage: cannot make the folder " + file_.parent_path().string() + " (" + ec.message() +
               "); progress is kept in memory only this session");
    return;
  }
  // SQLite takes a file of no bytes for a new, empty database; one that was cut to nothing is
  // still worth a word.
  const bool wasEmpty = fs::is_regular_file(file_, ec) && fs::file_size(file_, ec) == 0 && !ec;
  std::string why;
  switch (open(why)) {
    case Opened::Ok:
      if (wasEmpty && entries().empty())
        Log::warning("storage: " + file_.string() +
                     " was an empty file (0 bytes); started a fresh store in it");
      return;
    case Opened::Locked:
      close();
      Log::error("storage: " + file_.string() + " is held by another program (" + why + ") for over " +
                 std::to_string(openWaitMs / 1000) + " s; this session runs on an in-memory copy of the " +
                 std::to_string(entries().size()) +
                 " entries that could be read, and its changes are not saved. The file is left as it is");
      return;
    case Opened::ReadOnly:
    case Opened::Unusable:
      close();
      if (readCopy()) {
        Log::error("storage: cannot write " + file_.string() + " (" + why + "); read its " +
                   std::to_string(entries().size()) +
                   " entries, and this session's changes are kept in memory only: progress will not be "
                   "saved. The file is left as it is");
        return;
      }
      Log::error("storage: cannot use " + file_.string() + " (" + why +
                 "); progress is kept in memory only this session");
      return;
    case Opened::Damaged:
      // Whatever was read before the damage showed is not trusted: a fresh store starts empty.
      mutableEntries().clear();
      recoverFromDamage(why);
      return;
  }
}

SqliteStore::~SqliteStore() {
  if (pendingChanges() > 0) {
    // Uses the long wait of opening, since no later write can pick these changes up.
    if (db_) savePending(openWaitMs);
    // Asked again because the attempt may have failed, or there was no connection to try it on.
    if (pendingChanges() > 0)
      Log::error("storage: these changes of this session could not be saved to " + file_.string() + ": " +
                 pendingNames());
  }
  close();
}

SqliteStore::Opened SqliteStore::open(std::string& why) {
  int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto fail = [&](int code) {
    why = message(db_, code);
    int primary = code & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return Opened::Locked;
    return isDamage(code) ? Opened::Damaged : Opened::Unusable;
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_extended_result_codes(db_, 1);
  // SQLite opens a file it may not write (or one on a read-only file system) read-only without
  // a word; every write would then fail.
  if (sqlite3_db_readonly(db_, "main") == 1) {
    why = "the file or its folder is read-only";
    return Opened::ReadOnly;
  }
  // Another process holding the file (a second copy of the game, a tool) is waited for this long
  // at start; a lock is not damage.
  sqlite3_busy_timeout(db_, openWaitMs);

  std::vector<std::string> rows;
  if ((rc = exec(db_, "PRAGMA quick_check", &rows)) != SQLITE_OK) return fail(rc);
  if (rows.size() != 1 || rows[0] != "ok") {
    why = "integrity check failed: " + (rows.empty() ? std::string("no answer") : rows[0]);
    return Opened::Damaged;
  }
  // Read before changing anything, so that a file that is not this store is set aside as it was.
  rows.clear();
  rc = exec(db_, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", &rows);
  if (rc != SQLITE_OK) return fail(rc);
  if (!rows.empty() && (rc = load()) != SQLITE_OK) {
    // A table of that name without our columns: another program's database.
    if ((rc & 0xff) == SQLITE_ERROR) {
      why = message(db_, rc);
      return Opened::Damaged;
    }
    return fail(rc);
  }

  rows.clear();
  if ((rc = exec(db_, "PRAGMA journal_mode=WAL", &rows)) != SQLITE_OK) return fail(rc);
  if (rows.empty() || rows[0] != "wal")
    Log::warning("storage: no write-ahead log for " + file_.string() + " (journal mode " +
                 (rows.empty() ? std::string("unknown") : rows[0]) + "); every write is still committed");
  // In WAL mode NORMAL leaves each commit in the operating system's hands before returning, which
  // a killed process cannot undo; FULL also waits for the disk.
  const char* sync =
      durability_ == Durability::PowerLoss ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL";
  if ((rc = exec(db_, sync)) != SQLITE_OK) return fail(rc);
  rc = exec(db_, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID");
  if (rc != SQLITE_OK) return fail(rc);

  const char* putSql = "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)";
  if ((rc = sqlite3_prepare_v2(db_, putSql, -1, &put_, nullptr)) != SQLITE_OK) return fail(rc);
  const char* eraseSql = "DELETE FROM prefs WHERE key = ?1";
  if ((rc = sqlite3_prepare_v2(db_, eraseSql, -1, &erase_, nullptr)) != SQLITE_OK) return fail(rc);
  if ((rc = sqlite3_prepare_v2(db_, "DELETE FROM prefs", -1, &clear_, nullptr)) != SQLITE_OK) return fail(rc);
  // During the session a write waits only briefly; one that fails stays pending.
  sqlite3_busy_timeout(db_, writeWaitMs);
  return Opened::Ok;
}

// Returns SQLITE_OK, or the code that stopped the reading; rows taken up to then stay in the
// entries.
int SqliteStore::load() {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  auto& entries = mutableEntries();
  int ignored = 0;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) {
      ++ignored;
      continue;
    }
    // The byte count is passed along so that a text with a zero byte inside is not cut there.
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                    sqlite3_column_bytes(stmt, 0));
    switch (sqlite3_column_type(stmt, 1)) {
      case SQLITE_INTEGER: {
        sqlite3_int64 v = sqlite3_column_int64(stmt, 1);
        // SQLite integers have 64 bits. A stored 3000000000 is skipped and counted; a plain cast
        // would turn it into -1294967296.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
          ++ignored;
        } else {
          entries.insert_or_assign(std::move(key), static_cast<int>(v));
        }
        break;
      }
      case SQLITE_TEXT: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        entries.insert_or_assign(std::move(key), std::string(text, sqlite3_column_bytes(stmt, 1)));
        break;
      }
      // Reals, blobs and nulls.
      default:
        ++ignored;
    }
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return rc;
  if (ignored)
    Log::warning("storage: " + file_.string() + ": ignored " + std::to_string(ignored) +
                 " entries that hold neither a 32-bit int nor a text");
  return SQLITE_OK;
}

namespace {

// A path as an SQLite URI ("file:/a%20b/store.sqlite3"), for the open flags only a URI can give.
std::string uriOf(const fs::path& file) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : file.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri.push_back(static_cast<char>(c));
    } else {
      uri.push_back('%');
      uri.push_back(hex[c >> 4]);
      uri.push_back(hex[c & 15]);
    }
  }
  return uri;
}

}  // namespace

bool SqliteStore::readCopy() {
  mutableEntries().clear();
  // Read-only first, which still sees a write-ahead log; "immutable" last, for a file system
  // that cannot even take the log's index (a full disk, a read-only mount with no index file).
  for (const char* query : {"?mode=ro", "?immutable=1"}) {
    std::string uri = uriOf(file_) + query;
    int rc = sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_extended_result_codes(db_, 1);
      std::vector<std::string> rows;
      rc = exec(db_, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", &rows);
      if (rc == SQLITE_OK && !rows.empty()) rc = load();
    }
    close();
    if (rc == SQLITE_OK) return true;
    mutableEntries().clear();
  }
  return false;
}

// Finalizing or closing a null pointer does nothing, so this may run twice or after a
// half-finished open(). Entries and pending changes are left alone.
void SqliteStore::close() {
  for (sqlite3_stmt** s : {&put_, &erase_, &clear_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool SqliteStore::moveAside() {
  std::error_code ec;
  // A folder standing in the file's place is not renamed.
  if (fs::is_directory(file_, ec)) return false;
  const std::string stem = ".damaged-" + timestamp();
  fs::path target = withSuffix(file_, stem);
  // Tries the plain timestamp, then adds "-1", "-2" and so on. The "-wal" name must be free too,
  // as the log moves along with its database.
  for (int n = 1; fs::exists(target, ec) || fs::exists(withSuffix(target, "-wal"), ec); ++n)
    target = withSuffix(file_, stem + "-" + std::to_string(n));
  if (fs::exists(file_, ec)) {
    fs::rename(file_, target, ec);
    if (ec) return false;
    setAside_.push_back(target);
  }
  // The logs belong to the old file: SQLite would replay a left-over log into the fresh one.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    // The side files take the new name of the database plus their suffix, so SQLite still finds
    // them beside the moved file.
    fs::path side = withSuffix(file_, suffix);
    if (!fs::exists(side, ec)) continue;
    fs::rename(side, withSuffix(target, suffix), ec);
    // A log that can be neither moved nor deleted ends the recovery, because no fresh file may be
    // opened next to it.
    if (ec && !fs::remove(side, ec)) return false;
  }
  return true;
}

void SqliteStore::recoverFromDamage(const std::string& why) {
  // Set around the whole attempt so that finishWrite(), called from within it, gives up on new
  // damage instead of recovering again without end. Clearing it here covers every return of
  // recoverOnce().
  recovering_ = true;
  recoverOnce(why);
  recovering_ = false;
}

void SqliteStore::recoverOnce(const std::string& why) {
  // An open connection would go on using the old file under its new name.
  close();
  const std::string what = file_.string();
  if (!moveAside()) {
    Log::error("storage: cannot use " + what + " (" + why +
               ") nor move it aside; progress is kept in memory only this session");
    return;
  }
  const std::string moved =
      setAside_.empty() ? std::string() : " moved it to " + setAside_.back().string() + ";";
  std::string again;
  if (open(again) != Opened::Ok) {
    close();
    Log::error("storage: cannot use " + what + " (" + why + ");" + moved +
               " a fresh store could not be made (" + again +
               "); progress is kept in memory only this session");
    return;
  }
  Log::error("storage: cannot read " + what + " (" + why + ");" + moved + " started a fresh store");
  // Damage found during a session: what the session holds is the best copy there is.
  if (entries().empty()) return;
  // Earlier notes can go: a removed key is simply absent from the fresh file, so only the present
  // entries need writing.
  pending_.clear();
  for (const auto& [key, value] : entries()) pending_.insert(key);
  pendingClear_ = true;
  finishWrite(writePending());
}

// Takes the result of writePending(), where SQLITE_DONE means that everything pending was written.
void SqliteStore::finishWrite(int rc) {
  if (rc == SQLITE_DONE) {
    if (failing_) Log::info("storage: saving to " + file_.string() + " works again; everything is saved");
    failing_ = false;
    pending_.clear();
    pendingClear_ = false;
    return;
  }
  if (isDamage(rc)) {
    // Fetched first, because the connection and its message are gone after close().
    const std::string why = message(db_, rc);
    if (recovering_) {
      // A fresh file that is damaged at once: the file system cannot be trusted this session.
      close();
      Log::error("storage: the fresh store " + file_.string() + " fails too (" + why +
                 "); progress is kept in memory only this session");
      return;
    }
    // Recovery makes its own write attempt and settles that result itself, so the old code must
    // not be handled further.
    recoverFromDamage(why);
    return;
  }
  if (!failing_)
    Log::error("storage: could not save " + pendingNames() + " to " + file_.string() + " (" +
               message(db_, rc) +
               "); kept in memory, and saved with the next change that succeeds or at exit");
  failing_ = true;
}

std::string SqliteStore::pendingNames() const {
  std::string names;
  constexpr size_t shown = 20;
  if (pendingClear_) names = "the removal of every key";
  size_t n = 0;
  for (const auto& key : pending_) {
    // With 23 keys pending, 20 are named and "and 3 more" follows.
    if (n == shown) {
      names += " and " + std::to_string(pending_.size() - shown) + " more";
      break;
    }
    if (!names.empty()) names += ", ";
    names += std::string(hasKey(key) ? "" : "the removal of ") + quoted(std::string_view(key));
    ++n;
  }
  return names;
}

int SqliteStore::writePending() {
  auto step = [&](const std::string& key) {
    auto it = entries().find(key);
    // A pending key without an entry was removed. Deleting a row that the table never had also
    // ends in SQLITE_DONE.
    if (it == entries().end()) {
      bindKey(erase_, key);
      return run(erase_);
    }
    bindKey(put_, key);
    bindValue(put_, 2, it->second);
    return run(put_);
  };
  // A single change is its own transaction, as most writes are.
  if (pendingClear_ && pending_.empty()) return run(clear_);
  // If "a" failed earlier and "b" is set now, two keys are pending and both go into one
  // transaction below.
  if (!pendingClear_ && pending_.size() == 1) return step(*pending_.begin());
  // IMMEDIATE takes the write lock at once, so another program's lock shows here, before any
  // change is made.
  int rc = exec(db_, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return rc;
  // The clear must come before the puts, or it would wipe them.
  rc = pendingClear_ ? run(clear_) : SQLITE_DONE;
  for (auto it = pending_.begin(); rc == SQLITE_DONE && it != pending_.end(); ++it) rc = step(*it);
  if (rc == SQLITE_DONE) {
    rc = exec(db_, "COMMIT");
    // exec() reports SQLITE_OK, turned back into the SQLITE_DONE that finishWrite() expects.
    if (rc == SQLITE_OK) return SQLITE_DONE;
  }
  // Ends a transaction that would otherwise make the next BEGIN fail. The first error is returned,
  // not the rollback's; the connection may no longer describe it, and message() then uses the
  // general text.
  exec(db_, "ROLLBACK");
  return rc;
}

bool SqliteStore::savePending(int waitMs) {
  if (!db_ || pendingChanges() == 0) return pendingChanges() == 0;
  sqlite3_busy_timeout(db_, waitMs);
  finishWrite(writePending());
  // finishWrite() may have closed the connection after damage.
  if (db_) sqlite3_busy_timeout(db_, writeWaitMs);
  return pendingChanges() == 0;
}

// The value is not needed: set() has already stored it in the entries, where writePending() looks
// it up.
void SqliteStore::kept(std::string_view key, const StoredValue&) {
  pending_.emplace(key);
  if (db_) finishWrite(writePending());
}

void SqliteStore::removed(std::string_view key) {
  pending_.emplace(key);
  if (db_) finishWrite(writePending());
}

void SqliteStore::removedAll() {
  // The clear covers the earlier keys. If it fails and "a" is set next, the retry clears the table
  // and then puts "a".
  pending_.clear();
  pendingClear_ = true;
  if (db_) finishWrite(writePending());
}

}  // namespace platform
