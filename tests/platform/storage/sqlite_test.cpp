// The SQLite backend against the real file: crashes, damage, failing writes, its location.
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "platform/storage/storage.h"
#include "platform/window/app.h"
#include "support/tempDir.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Gives each test its own folder and only a path for the store, with no file there yet. Removing
// the whole folder also clears the side files that SQLite or the store puts next to it.
class SqliteFile : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::makeTempDir("sqlite");
    path_ = dir_ / "store.sqlite3";
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  fs::path path_;
};

std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Opening for both reading and writing keeps the existing bytes, so a write at `at` overwrites
// just that part. That mode fails on a missing file, and the second open then creates it.
void writeBytes(const fs::path& p, const std::string& bytes, std::streamoff at = 0) {
  std::fstream out(p, std::ios::binary | std::ios::in | std::ios::out);
  if (!out) out.open(p, std::ios::binary | std::ios::out);
  out.seekp(at);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fixed seed gives the same bytes in each run, so a failure can be repeated.
std::string randomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

int rawExec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Leaves `entries` + 1 rows, because "_coins" is added to the numbered keys. The store is closed
// on return, so callers may damage or lock the file without a connection of this process in the
// way.
void fillStore(const fs::path& path, int entries) {
  SqliteStore store(path);
  for (int i = 0; i < entries; ++i)
    store.setString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
  store.setInt("_coins", 12);
}

}  // namespace

TEST_F(SqliteFile, MakesItsFolderAndAFreshFileWithoutComplaint) {
  fs::path nested = dir_ / "a" / "b" / "store.sqlite3";
  LogCapture log;
  {
    SqliteStore store(nested);
    EXPECT_TRUE(store.persistent());
    store.setInt("level", 2);
  }
  SqliteStore again(nested);
  EXPECT_EQ(again.getInt("level"), 2);
  EXPECT_TRUE(log.lines().empty()) << log.texts().front();
  // A file cut to nothing is a database with nothing in it yet, not damage; but it is said.
  fs::path empty = dir_ / "empty.sqlite3";
  writeBytes(empty, "");
  SqliteStore fromEmpty(empty);
  EXPECT_TRUE(fromEmpty.entries().empty());
  EXPECT_TRUE(fromEmpty.setAsideFiles().empty());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
  EXPECT_TRUE(log.contains("empty file (0 bytes)")) << log.texts()[0];
}

// The write in flight when the kill lands may or may not be there; every write that returned is.
TEST_F(SqliteFile, AProcessKilledAfterAWriteKeepsIt) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    SqliteStore store(path_);
    store.setInt("_coins", 42);
    store.setString("playerBestProgress", ",#0=12.5");
    // SIGKILL runs no destructor, so nothing can be saved on the way out. Both values must have
    // left the process by the time their setters returned.
    raise(SIGKILL);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  LogCapture log;
  SqliteStore store(path_);
  EXPECT_EQ(store.getInt("_coins"), 42);
  EXPECT_EQ(store.getString("playerBestProgress"), ",#0=12.5");
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SqliteFile, AProcessKilledInTheMiddleOfWritingKeepsEveryWriteThatReturned) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    SqliteStore store(path_);
    for (int i = 1;; ++i) {
      store.setInt("counter", i);
      store.setString("text", "value " + std::to_string(i));
      // The number is sent only after both writes have returned, so each one the parent reads is a
      // promise that the store must have kept.
      if (write(fds[1], &i, sizeof i) != sizeof i) _exit(1);
    }
  }
  // While the parent held this end open, the second read loop would never see the end of the pipe.
  // That loop collects the numbers sent between the last read and the kill.
  close(fds[1]);
  int last = 0, v = 0;
  while (last < 300 && read(fds[0], &v, sizeof v) == sizeof v) last = v;
  kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  while (read(fds[0], &v, sizeof v) == sizeof v) last = v;
  close(fds[0]);
  ASSERT_GE(last, 300);

  LogCapture log;
  SqliteStore store(path_);
  EXPECT_TRUE(log.lines().empty());
  int counter = store.getInt("counter");
  // The kill may land after the counter was written but before its number was sent. If 300 was the
  // last number read, the file may hold 300 or 301.
  EXPECT_TRUE(counter == last || counter == last + 1) << counter << " after " << last;
  // The text is written after the counter and may lag one behind it: a counter of 301 goes with
  // "value 301" or "value 300".
  std::string text = store.getString("text");
  EXPECT_TRUE(text == "value " + std::to_string(counter) || text == "value " + std::to_string(counter - 1))
      << text;
}

TEST_F(SqliteFile, ADamagedFileIsSetAsideOnceAndAFreshStoreIsUsed) {
  struct Damage {
    const char* name;
    std::function<void(const fs::path&)> apply;
  };
  const Damage damages[] = {
      {"random bytes",
       [](const fs::path& p) {
         // Without the removal, writeBytes would replace only the first 8192 bytes and leave the
         // rest of the old database in place.
         fs::remove(p);
         writeBytes(p, randomBytes(8192, 1));
       }},
      {"right header, garbage after",
       [](const fs::path& p) { writeBytes(p, randomBytes(fs::file_size(p) - 16, 2), 16); }},
      {"a table page overwritten", [](const fs::path& p) { writeBytes(p, randomBytes(4096, 3), 2 * 4096); }},
      {"cut in half", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
      {"another program's database",
       [](const fs::path& p) {
         fs::remove(p);
         sqlite3* db = nullptr;
         sqlite3_open(p.c_str(), &db);
         // A sound SQLite file whose table has the store's table name but other columns. It shows
         // that the layout is checked too, not just whether SQLite can read the file.
         rawExec(db, "CREATE TABLE prefs (a, b); INSERT INTO prefs VALUES (1, 2);");
         sqlite3_close(db);
       }},
  };
  for (const auto& d : damages) {
    SCOPED_TRACE(d.name);
    fs::remove_all(dir_);
    fillStore(path_, 200);
    // The overwritten page is the third, at bytes 8192 to 12287, so the file must be longer than
    // three pages for that damage to fall inside it.
    ASSERT_GT(fs::file_size(path_), 3 * 4096u);
    d.apply(path_);
    // Read before the store opens the file, so the comparison below shows that the damaged bytes
    // were moved unchanged, with no attempt to repair them in place.
    const std::string damaged = readBytes(path_);

    LogCapture log;
    {
      SqliteStore store(path_);
      ASSERT_EQ(log.lines().size(), 1u) << (log.lines().empty() ? "" : log.texts()[0]);
      EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
      EXPECT_TRUE(log.contains("started a fresh store")) << log.texts()[0];
      ASSERT_EQ(store.setAsideFiles().size(), 1u);
      const fs::path aside = store.setAsideFiles()[0];
      EXPECT_NE(aside.filename().string().find("store.sqlite3.damaged-"), std::string::npos);
      EXPECT_TRUE(readBytes(aside) == damaged) << "the file set aside differs from the damaged one";
      EXPECT_TRUE(store.persistent());
      EXPECT_FALSE(store.hasKey("_coins"));
      store.setInt("_coins", 5);
      store.setString("_lvlUnlock", "#0$,#1$");
    }
    // Opened under the same log capture. The count of one at the end shows that the fresh file is
    // accepted silently, and the list of set-aside files covers this opening only.
    SqliteStore reopened(path_);
    EXPECT_EQ(reopened.getInt("_coins"), 5);
    EXPECT_EQ(reopened.getString("_lvlUnlock"), "#0$,#1$");
    EXPECT_TRUE(reopened.setAsideFiles().empty());
    EXPECT_EQ(log.lines().size(), 1u);
  }
}

TEST_F(SqliteFile, AGarbageLogBesideAGoodFileIsIgnored) {
  fillStore(path_, 10);
  // SQLite looks for its write-ahead log under this name. fillStore has closed the store, so the
  // rows are in the main file and a log without a valid header takes nothing away.
  writeBytes(fs::path(path_.string() + "-wal"), randomBytes(5000, 4));
  LogCapture log;
  SqliteStore store(path_);
  EXPECT_EQ(store.getInt("_coins"), 12);
  EXPECT_TRUE(store.setAsideFiles().empty());
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SqliteFile, EntriesOfOtherKindsAreIgnoredAndTheRestIsRead) {
  fillStore(path_, 0);
  sqlite3* db = nullptr;
  sqlite3_open(path_.c_str(), &db);
  // Four of the five rows cannot be used: a real, a blob, a null, and 9000000000, which is above
  // the 32-bit maximum of 2147483647. Only 'ok' joins the "_coins" row from fillStore.
  ASSERT_EQ(rawExec(db,
                    "INSERT INTO prefs VALUES ('real', 1.5), ('blob', x'0102'), ('null', NULL),"
                    " ('huge', 9000000000), ('ok', 'text');"),
            SQLITE_OK);
  sqlite3_close(db);
  LogCapture log;
  SqliteStore store(path_);
  EXPECT_EQ(store.keys(), (std::vector<std::string>{"_coins", "ok"}));
  EXPECT_EQ(log.count("ignored 4 entries"), 1);
  EXPECT_TRUE(store.setAsideFiles().empty());
}

TEST_F(SqliteFile, WritesThatFailAreKeptAndSavedWithTheNextOneThatWorks) {
  LogCapture log;
  {
    SqliteStore store(path_);
    store.setInt("before", 1);
    // A second connection (another copy of the game, a tool) holds the write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // Takes the write lock at once without changing anything, so the later ROLLBACK just gives the
    // lock back.
    ASSERT_EQ(rawExec(other, "BEGIN IMMEDIATE"), SQLITE_OK);
    store.setInt("a", 1);
    store.setString("b", "two");
    store.deleteKey("before");
    // Three changes failed in a row but the log has one message. The reads below are answered from
    // memory, including the removal that is not on the file yet.
    EXPECT_EQ(log.count("could not save"), 1) << testing::PrintToString(log.texts());
    EXPECT_EQ(store.getInt("a"), 1);
    EXPECT_EQ(store.getString("b"), "two");
    EXPECT_FALSE(store.hasKey("before"));
    rawExec(other, "ROLLBACK");
    sqlite3_close(other);

    // The first write to succeed takes the waiting ones with it: "a", "b" and the removal of
    // "before". The reopened file therefore holds exactly a, b and c.
    store.setInt("c", 3);
    EXPECT_TRUE(log.contains("works again"));
  }
  SqliteStore reopened(path_);
  EXPECT_EQ(reopened.keys(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(reopened.getString("b"), "two");
  EXPECT_EQ(log.count("could not save"), 1);
}

TEST_F(SqliteFile, AnUnusableLocationKeepsValuesInMemoryAndSaysSoOnce) {
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path& dir)> make;
  };
  const Case cases[] = {
      {"folder is a file",
       [](const fs::path& dir) {
         // A regular file stands where the parent folder should be, so the folder cannot be made
         // and the database cannot be opened.
         writeBytes(dir / "blocker", "x");
         return dir / "blocker" / "store.sqlite3";
       }},
      {"file is a folder",
       [](const fs::path& dir) {
         fs::create_directories(dir / "store.sqlite3");
         return dir / "store.sqlite3";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::path where = c.make(dir_);
    LogCapture log;
    SqliteStore store(where);
    EXPECT_FALSE(store.persistent());
    store.setInt("_coins", 3);
    store.setString("t", "x");
    store.deleteKey("t");
    EXPECT_EQ(store.getInt("_coins"), 3);
    EXPECT_FALSE(store.hasKey("t"));
    // Counted after three changes, so neither the setters nor the removal repeat the message from
    // opening.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("in memory only")) << log.texts()[0];
  }
}

namespace {

// Sets or clears environment variables for one scope.
class ScopedEnv {
 public:
  // A null `value` clears the variable, while "" sets it to empty; the cases below need both. Only
  // the pointer to `name` is kept, so it must outlive the object, as a literal does.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied because setenv may invalidate the text getenv returned. An empty optional records
    // that the variable was unset, so the destructor can tell that from an empty value.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The app's names for the length of a test.
class ScopedApp {
 public:
  // `old_` is initialised before the body runs, so it holds the names in force before this object
  // replaced them.
  explicit ScopedApp(AppDescription d) : old_(App::description()) { App::describe(std::move(d)); }
  ~ScopedApp() { App::describe(old_); }

 private:
  AppDescription old_;
};

const AppDescription kTestApp{"Test App", "testapp", "TESTAPP_DATA_DIR"};

}  // namespace

TEST(DataDirectory, TheFirstGivenPlaceWins) {
  struct Case {
    const char* explicitDir;
    const char* appDir;
    const char* xdg;
    const char* home;
    std::string expected;
  };
  const std::string cwd = fs::current_path().string();
  // Each row drops the place that won before it. Empty values count as unset, and a relative
  // XDG_DATA_HOME is passed over, while a relative explicit or app folder is resolved against the
  // working directory. "./here/../there" also shows that the result is normalised.
  const Case cases[] = {
      {"/opt/portable", "/env/dir", "/xdg", "/home/u", "/opt/portable"},
      {nullptr, "/env/dir", "/xdg", "/home/u", "/env/dir"},
      {nullptr, "", "/xdg", "/home/u", "/xdg/testapp"},
      {nullptr, nullptr, "/xdg/", "/home/u", "/xdg/testapp"},
      {nullptr, nullptr, "", "/home/u", "/home/u/.local/share/testapp"},
      {nullptr, nullptr, "relative/xdg", "/home/u", "/home/u/.local/share/testapp"},
      {nullptr, "rel/data", nullptr, "/home/u", cwd + "/rel/data"},
      {"./here/../there", nullptr, nullptr, "/home/u", cwd + "/there"},
  };
  ScopedApp app(kTestApp);
  for (const auto& c : cases) {
    // All three variables are set or cleared for each case, so the settings of the machine running
    // the test have no influence.
    ScopedEnv g("TESTAPP_DATA_DIR", c.appDir), x("XDG_DATA_HOME", c.xdg), h("HOME", c.home);
    EXPECT_EQ(dataDirectory(c.explicitDir ? c.explicitDir : "").string(), c.expected)
        << (c.explicitDir ? c.explicitDir : "-") << " " << (c.appDir ? c.appDir : "-") << " "
        << (c.xdg ? c.xdg : "-");
  }
  // An app that names no variable is not moved by another app's.
  ScopedApp quiet({"Quiet", "quiet", ""});
  ScopedEnv g("TESTAPP_DATA_DIR", "/env/dir"), x("XDG_DATA_HOME", "/xdg"), h("HOME", "/home/u");
  EXPECT_EQ(dataDirectory().string(), "/xdg/quiet");
}

TEST_F(SqliteFile, OpenDefaultInstallsTheFileInTheDataDirectory) {
  ScopedApp app(kTestApp);
  ScopedEnv g("TESTAPP_DATA_DIR", dir_.c_str());
  SqliteStore& s = Storage::openDefault();
  EXPECT_EQ(s.file(), dir_ / "store.sqlite3");
  EXPECT_EQ(&Storage::store(), &s);
  Storage::store().setInt("level", 4);
  // From here on `s` refers to a store that is gone and must not be used.
  Storage::install(nullptr);  // closes the file; the game falls back to memory
  EXPECT_FALSE(Storage::store().hasKey("level"));
  EXPECT_EQ(SqliteStore(dir_ / "store.sqlite3").getInt("level"), 4);
}

namespace {

// Another program with its own connection to the store, in a child process: it runs `take`
// (which leaves it holding a lock), and on release() runs `release` and ends. release() says
// whether all of its statements worked, so a test sees that its own work was not spoiled.
class OtherProgram {
 public:
  // Returns only once the child has reported, so a true holding() means the lock is already taken.
  // If a pipe cannot be made, no child is started and holding() stays false.
  OtherProgram(const fs::path& file, std::string take, std::string release) {
    int up[2], down[2];
    if (pipe(up) != 0 || pipe(down) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(up[0]);
      close(down[1]);
      sqlite3* db = nullptr;
      bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK && rawExec(db, take.c_str()) == SQLITE_OK;
      char c = ok ? 'y' : 'n';
      // The child waits here with its lock until a byte arrives. If the parent ends first, the
      // read meets the end of the pipe and the child exits instead of holding the lock for ever.
      if (write(up[1], &c, 1) != 1 || read(down[0], &c, 1) != 1) _exit(3);
      ok = ok && rawExec(db, release.c_str()) == SQLITE_OK;
      // The close stands before `&& ok` so that it runs even when an earlier statement failed.
      ok = sqlite3_close(db) == SQLITE_OK && ok;
      _exit(ok ? 0 : 1);
    }
    close(up[1]);
    close(down[0]);
    toChild_ = down[1];
    char c = 'n';
    // A child that dies before reporting closes its end, so the read returns 0 and this becomes
    // false instead of blocking.
    holding_ = read(up[0], &c, 1) == 1 && c == 'y';
    close(up[0]);
  }
  ~OtherProgram() { release(); }
  bool holding() const { return holding_; }
  bool release() {
    // Covers a child never started and a second call, such as the destructor's after an explicit
    // release. It also keeps -1 from reaching waitpid, where it would mean any child.
    if (pid_ <= 0) return false;
    char c = 'g';
    bool sent = write(toChild_, &c, 1) == 1;
    close(toChild_);
    int status = 0;
    // Waiting for the exit means the lock is gone and the commit finished when release() returns.
    bool ended = waitpid(pid_, &status, 0) == pid_;
    pid_ = 0;
    return sent && ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  bool holding_ = false;
};

std::vector<std::string> filesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // directory_iterator gives no particular order, so the names are sorted to be comparable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// A lock is not damage: the file keeps its name and rows, and the other program's own commit
// still works (in rollback-journal mode it would fail if its journal were moved away).
TEST_F(SqliteFile, AStoreHeldByAnotherProgramIsLeftAloneAndUsedAsACopy) {
  struct Case {
    const char* name;
    const char* take;
    const char* release;
  };
  // In the first case the connection keeps its lock even after COMMIT, because of its locking
  // mode. In the second the transaction stays open, so 'other' is committed only on release.
  const Case cases[] = {
      {"write-ahead log, exclusive locking mode",
       "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; INSERT INTO prefs VALUES ('other', 7); COMMIT;",
       "INSERT INTO prefs VALUES ('later', 8);"},
      {"rollback journal, exclusive transaction",
       "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE; INSERT INTO prefs VALUES ('other', 7);",
       "INSERT INTO prefs VALUES ('later', 8); COMMIT;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fillStore(path_, 20);
    OtherProgram other(path_, c.take, c.release);
    ASSERT_TRUE(other.holding());
    LogCapture log;
    {
      SqliteStore store(path_);
      EXPECT_FALSE(store.persistent());
      EXPECT_TRUE(store.setAsideFiles().empty());
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_TRUE(log.contains("in-memory copy")) << log.texts()[0];
      EXPECT_FALSE(log.contains("moved"));
      store.setInt("_coins", 99);  // this session's copy only
      EXPECT_EQ(store.getInt("_coins"), 99);
    }
    // Counted after the store has closed, when it reports that the change to the copy was lost.
    EXPECT_EQ(log.count("could not be saved"), 1) << testing::PrintToString(log.texts());
    EXPECT_TRUE(other.release()) << "the other program's commit failed";
    // Rules out a set-aside file as well as a journal or log left over from either program.
    EXPECT_EQ(filesIn(dir_), std::vector<std::string>{"store.sqlite3"});
    SqliteStore after(path_);
    // fillStore(20) leaves 21 rows, and the other program adds 'other' and 'later', which makes
    // 23.
    EXPECT_EQ(after.entries().size(), 20u + 3u);
    EXPECT_EQ(after.getInt("_coins"), 12);
    EXPECT_EQ(after.getInt("other"), 7);
    EXPECT_EQ(after.getInt("later"), 8);
  }
}

TEST_F(SqliteFile, OpeningWaitsForALockThatIsSoonReleased) {
  fillStore(path_, 5);
  OtherProgram other(path_,
                     "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE; INSERT INTO prefs VALUES ('other', 7);",
                     "COMMIT;");
  ASSERT_TRUE(other.holding());
  // The release needs its own thread because the constructor below blocks until the lock is free.
  // The 400 ms must stay shorter than the time the store is willing to wait.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    other.release();
  });
  LogCapture log;
  SqliteStore store(path_);
  // The thread uses `other` by reference, so it must finish before that object is destroyed.
  releaser.join();
  EXPECT_TRUE(store.persistent());
  EXPECT_TRUE(log.lines().empty()) << log.texts()[0];
  EXPECT_EQ(store.getInt("other"), 7);
  EXPECT_EQ(store.getInt("_coins"), 12);
}

// A write made while another program held the lock is saved when the store closes (the game
// ends), and when the lock outlasts even that, the log names what was lost.
TEST_F(SqliteFile, PendingWritesAreSavedAtExitOrNamed) {
  for (bool releasedBeforeExit : {true, false}) {
    SCOPED_TRACE(releasedBeforeExit ? "lock released before exit" : "lock held through exit");
    fs::remove_all(dir_);
    fillStore(path_, 3);
    LogCapture log;
    {
      OtherProgram other(path_, "BEGIN IMMEDIATE; INSERT INTO prefs VALUES ('other', 7);", "COMMIT;");
      ASSERT_TRUE(other.holding());
      {
        SqliteStore store(path_);
        // The other program's lock stops writing but not reading, so the store opens normally and
        // just its own changes have to wait.
        ASSERT_TRUE(store.persistent());
        store.setInt("_coins", 40);
        store.deleteKey("key1");
        EXPECT_EQ(log.count("could not save"), 1) << testing::PrintToString(log.texts());
        EXPECT_EQ(store.pendingChanges(), 2u);
        // The store closes at the end of this scope. Releasing now lets its destructor save both
        // changes; otherwise it closes while the lock is still held.
        if (releasedBeforeExit) {
          EXPECT_TRUE(other.release());
        }
      }
      EXPECT_TRUE(!releasedBeforeExit || log.count("could not be saved") == 0)
          << testing::PrintToString(log.texts());
      if (!releasedBeforeExit) {
        EXPECT_EQ(log.count("could not be saved"), 1);
        EXPECT_TRUE(log.contains("\"_coins\", the removal of \"key1\"")) << log.texts().back();
      }
    }
    // By now `other` has been destroyed, which releases it if the test had not. Its row is
    // therefore committed in both runs, and only the store's two changes depend on the timing.
    SqliteStore after(path_);
    EXPECT_EQ(after.getInt("other"), 7);
    EXPECT_EQ(after.getInt("_coins"), releasedBeforeExit ? 40 : 12);
    EXPECT_EQ(after.hasKey("key1"), !releasedBeforeExit);
  }
}

namespace {

// What keeps a store from being written, set up in a child process (which may drop root, whose
// writes no permission stops, or mount over the folder in a namespace of its own). 77 when this
// machine cannot make the condition.
using Restriction = std::function<int(const fs::path& dir, const fs::path& file)>;

int asNobodyUnlessRoot() {
  if (geteuid() != 0) return 0;
  // The order matters: once setuid has given up root, the process may no longer change its groups.
  if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) return 77;
  return 0;
}

int ownMounts() {
  if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0) return 77;
  // A new namespace may still pass mounts on to the one it came from. Making the whole tree
  // private keeps the mounts below inside the child, and they vanish when it ends.
  return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : 77;
}

// Runs `body` in a child under `restriction`: its status, 77 for a skip, 99 for a crash.
int inChild(const Restriction& restriction, const fs::path& dir, const fs::path& file,
            const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    int r = restriction(dir, file);
    // `body` runs only when the restriction could be set up. _exit leaves without running the test
    // framework or the fixture's TearDown in the child, which would delete the folder the parent
    // still needs.
    _exit(r != 0 ? r : body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

}  // namespace

TEST_F(SqliteFile, AStoreThatCannotBeWrittenIsReadAndTheSessionSaysOnceThatNothingIsSaved) {
  const std::pair<const char*, Restriction> cases[] = {
      {"read-only file",
       [](const fs::path&, const fs::path& file) {
         fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return asNobodyUnlessRoot();
       }},
      {"read-only folder",
       [](const fs::path& dir, const fs::path&) {
         // The database itself stays readable, but no journal or log can be created beside it.
         fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
         return asNobodyUnlessRoot();
       }},
      {"read-only file system",
       [](const fs::path& dir, const fs::path&) {
         if (int r = ownMounts()) return r;
         // The folder is first mounted onto itself, because the read-only remount that follows
         // needs a mount point to act on.
         if (mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0) return 77;
         return mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0 ? 0 : 77;
       }},
      {"full disk",
       [](const fs::path& dir, const fs::path& file) {
         // Read before the tmpfs is mounted, since the mount hides the original file. The copy is
         // then written into the small file system.
         const std::string bytes = readBytes(file);
         if (int r = ownMounts()) return r;
         if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) return 77;
         writeBytes(file, bytes);
         // 128 KiB into a 64 KiB file system: the write runs out of space, which is the aim, and
         // takes up what the database left free.
         std::ofstream(dir / "filler", std::ios::binary) << std::string(128 << 10, 'x');
         return 0;
       }},
  };
  for (const auto& [name, restriction] : cases) {
    SCOPED_TRACE(name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The child may continue as an unprivileged user, so the folder is opened to everyone first
    // and each case takes away just what it is about.
    fs::permissions(dir_, fs::perms::all);
    fillStore(path_, 20);
    const std::string before = readBytes(path_);
    // The child reports by return code, because a failed expectation inside it would not reach the
    // parent's test result.
    const int status = inChild(restriction, dir_, path_, [&] {
      LogCapture log;
      SqliteStore store(path_);
      if (store.persistent()) return 1;
      if (store.entries().size() != 21u || store.getInt("_coins") != 12) return 2;
      store.setInt("_coins", 99);
      store.setString("key0", "changed");
      if (store.getInt("_coins") != 99) return 3;
      if (log.lines().size() != 1u || !log.contains("progress will not be saved")) return 4;
      return 0;
    });
    if (status == 77) {
      std::printf("skipped: this machine cannot make a %s here\n", name);
      continue;
    }
    EXPECT_EQ(status, 0) << "1 writable, 2 not read, 3 not kept in memory, 4 not said once";
    // Undoes the read-only folder case, so that the store can be opened normally below and the
    // folder can be deleted afterwards.
    fs::permissions(dir_, fs::perms::all);
    EXPECT_EQ(readBytes(path_), before);
    SqliteStore after(path_);
    EXPECT_EQ(after.entries().size(), 21u);
    EXPECT_EQ(after.getInt("_coins"), 12);
  }
}
