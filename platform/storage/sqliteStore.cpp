#include "platform/storage/sqliteStore.h"

#include <sqlite3.h>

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
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (!rows) continue;
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    rows->emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The connection's own message says more ("file is not a database" plus detail), but only while
// it still describes `rc`.
std::string message(sqlite3* db, int rc) {
  if (db && (sqlite3_extended_errcode(db) & 0xff) == (rc & 0xff)) return sqlite3_errmsg(db);
  return sqlite3_errstr(rc);
}

bool isDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

fs::path withSuffix(const fs::path& p, std::string_view suffix) {
  fs::path r = p;
  r += std::string(suffix);
  return r;
}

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
  std::string why;
  if (open(why)) return;
  // Whatever was read before the failure is not trusted: a fresh store starts empty.
  mutableEntries().clear();
  recoverFromDamage(why);
}

SqliteStore::~SqliteStore() { close(); }

bool SqliteStore::open(std::string& why) {
  int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto fail = [&](int code) {
    why = message(db_, code);
    return false;
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_extended_result_codes(db_, 1);
  // Another process holding the file (a second copy of the game) may delay a write this long;
  // after that the write counts as failed and is retried with the next one.
  sqlite3_busy_timeout(db_, 200);

  std::vector<std::string> rows;
  if ((rc = exec(db_, "PRAGMA quick_check", &rows)) != SQLITE_OK) return fail(rc);
  if (rows.size() != 1 || rows[0] != "ok") {
    why = "integrity check failed: " + (rows.empty() ? std::string("no answer") : rows[0]);
    return false;
  }
  // Read before changing anything, so that a file that is not this store is set aside as it was.
  rows.clear();
  rc = exec(db_, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", &rows);
  if (rc != SQLITE_OK) return fail(rc);
  if (!rows.empty() && !load(why)) return false;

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
  return true;
}

bool SqliteStore::load(std::string& why) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    why = message(db_, rc);
    return false;
  }
  auto& entries = mutableEntries();
  int ignored = 0;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) {
      ++ignored;
      continue;
    }
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                    sqlite3_column_bytes(stmt, 0));
    switch (sqlite3_column_type(stmt, 1)) {
      case SQLITE_INTEGER: {
        sqlite3_int64 v = sqlite3_column_int64(stmt, 1);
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
      default:
        ++ignored;
    }
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) {
    why = message(db_, rc);
    return false;
  }
  if (ignored)
    Log::warning("storage: " + file_.string() + ": ignored " + std::to_string(ignored) +
                 " entries that hold neither a 32-bit int nor a text");
  return true;
}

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
  if (fs::is_directory(file_, ec)) return false;
  const std::string stem = ".damaged-" + timestamp();
  fs::path target = withSuffix(file_, stem);
  for (int n = 1; fs::exists(target, ec) || fs::exists(withSuffix(target, "-wal"), ec); ++n)
    target = withSuffix(file_, stem + "-" + std::to_string(n));
  if (fs::exists(file_, ec)) {
    fs::rename(file_, target, ec);
    if (ec) return false;
    setAside_.push_back(target);
  }
  // The logs belong to the old file: SQLite would replay a left-over log into the fresh one.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    fs::path side = withSuffix(file_, suffix);
    if (!fs::exists(side, ec)) continue;
    fs::rename(side, withSuffix(target, suffix), ec);
    if (ec && !fs::remove(side, ec)) return false;
  }
  return true;
}

void SqliteStore::recoverFromDamage(const std::string& why) {
  recovering_ = true;
  recoverOnce(why);
  recovering_ = false;
}

void SqliteStore::recoverOnce(const std::string& why) {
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
  if (!open(again)) {
    close();
    Log::error("storage: cannot use " + what + " (" + why + ");" + moved +
               " a fresh store could not be made (" + again +
               "); progress is kept in memory only this session");
    return;
  }
  Log::error("storage: cannot read " + what + " (" + why + ");" + moved + " started a fresh store");
  // Damage found during a session: what the session holds is the best copy there is.
  if (!entries().empty()) finishWrite(rewriteAll(), "the store");
}

void SqliteStore::finishWrite(int rc, std::string_view what) {
  if (rc == SQLITE_DONE) {
    if (failing_) Log::info("storage: saving to " + file_.string() + " works again; everything is saved");
    failing_ = false;
    return;
  }
  if (isDamage(rc)) {
    const std::string why = message(db_, rc);
    if (recovering_) {
      // A fresh file that is damaged at once: the file system cannot be trusted this session.
      close();
      Log::error("storage: the fresh store " + file_.string() + " fails too (" + why +
                 "); progress is kept in memory only this session");
      return;
    }
    recoverFromDamage(why);
    return;
  }
  if (!failing_)
    Log::error("storage: could not save " + std::string(what) + " to " + file_.string() + " (" +
               message(db_, rc) + "); it is kept in memory and saved with the next change that succeeds");
  failing_ = true;
}

int SqliteStore::rewriteAll() {
  int rc = exec(db_, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return rc;
  rc = run(clear_);
  for (auto it = entries().begin(); rc == SQLITE_DONE && it != entries().end(); ++it) {
    bindKey(put_, it->first);
    bindValue(put_, 2, it->second);
    rc = run(put_);
  }
  if (rc == SQLITE_DONE) {
    rc = exec(db_, "COMMIT");
    if (rc == SQLITE_OK) return SQLITE_DONE;
  }
  exec(db_, "ROLLBACK");
  return rc;
}

void SqliteStore::kept(std::string_view key, const StoredValue& value) {
  if (!db_) return;
  if (failing_) {
    finishWrite(rewriteAll(), "the store");
    return;
  }
  bindKey(put_, key);
  bindValue(put_, 2, value);
  finishWrite(run(put_), quoted(key));
}

void SqliteStore::removed(std::string_view key) {
  if (!db_) return;
  if (failing_) {
    finishWrite(rewriteAll(), "the store");
    return;
  }
  bindKey(erase_, key);
  finishWrite(run(erase_), "the removal of " + quoted(key));
}

void SqliteStore::removedAll() {
  if (!db_) return;
  if (failing_) {
    finishWrite(rewriteAll(), "the store");
    return;
  }
  finishWrite(run(clear_), "the removal of every key");
}

}  // namespace platform
