#pragma once
// platform/storage: the persistent key-value store of 32-bit ints and texts.
//
//   Storage::openDefault(options.dataDir);         // once, in main: the SQLite file
//   KeyValueStore& prefs = Storage::store();
//   int runs = prefs.getInt("_launches");          // 0 when absent (or when it holds a text)
//   prefs.setInt("_launches", runs + 1);           // committed before it returns
//   if (prefs.hasKey("volume")) volume = prefs.getInt("volume");
//
//   MemoryStore mem;  Storage::ScopedStore use(mem);   // tests: a store that keeps nothing
//
// - SqliteStore (sqliteStore.h): the file <data directory>/store.sqlite3; every write is a
//   committed transaction, a damaged file is moved aside and replaced, a locked one is left alone
//   and read into memory, a failed write stays pending until a later write or the exit saves it;
//   failures are logged and never stop the game.
// - dataDirectory() (dataDirectory.h): --data-dir, the app's variable, $XDG_DATA_HOME/<folder>,
//   ~/.local/share/<folder>, with the names from the app description; DataDirectoryLock keeps a
//   second running copy off a directory in use.
// - Until a store is installed, Storage::store() is an in-memory one.
#include <filesystem>
#include <memory>

#include "platform/storage/dataDirectory.h"
#include "platform/storage/keyValueStore.h"
#include "platform/storage/sqliteStore.h"

namespace platform::Storage {

// The store the game reads and writes.
KeyValueStore& store();
// Makes `store` the one the game uses, closing the one it replaces. A scoped store in use stays
// in use until its scope ends.
KeyValueStore& install(std::unique_ptr<KeyValueStore> store);
// Opens <dataDirectory(directory)>/store.sqlite3 and installs it.
SqliteStore& openDefault(const std::filesystem::path& directory = {});

// Uses a store owned by the caller for as long as it lives, then puts the previous one back.
class ScopedStore {
 public:
  explicit ScopedStore(KeyValueStore& store);
  ~ScopedStore();
  ScopedStore(const ScopedStore&) = delete;
  ScopedStore& operator=(const ScopedStore&) = delete;

 private:
  KeyValueStore* previous_;
};

}  // namespace platform::Storage
