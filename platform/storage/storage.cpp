/*
 * Holds the store the game currently uses and hands it out by reference; another can be installed
 * for good or lent for a scope.
 */
#include "platform/storage/storage.h"

#include "platform/core/installable.h"

namespace platform::Storage {

namespace {

Installable<KeyValueStore, MemoryStore>& current() {
  static Installable<KeyValueStore, MemoryStore> c;
  return c;
}

}  // namespace

KeyValueStore& store() { return current().get(); }

KeyValueStore& install(std::unique_ptr<KeyValueStore> store) { return current().install(std::move(store)); }

SqliteStore& openDefault(const std::filesystem::path& directory) {
  auto store = std::make_unique<SqliteStore>(dataDirectory(directory) / SqliteStore::defaultFileName);
  // Taken before the move, because install() returns only the base type and the caller gets an
  // SqliteStore.
  SqliteStore& s = *store;
  install(std::move(store));
  return s;
}

ScopedStore::ScopedStore(KeyValueStore& store) : previous_(current().lend(store)) {}

ScopedStore::~ScopedStore() { current().endLoan(previous_); }

}  // namespace platform::Storage
