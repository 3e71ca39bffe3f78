#include "platform/storage/storage.h"

namespace platform::Storage {

namespace {

struct Current {
  std::unique_ptr<KeyValueStore> owned = std::make_unique<MemoryStore>();
  KeyValueStore* active = owned.get();
};

Current& current() {
  static Current c;
  return c;
}

}  // namespace

KeyValueStore& store() { return *current().active; }

KeyValueStore& install(std::unique_ptr<KeyValueStore> store) {
  if (!store) store = std::make_unique<MemoryStore>();
  Current& c = current();
  c.owned = std::move(store);
  c.active = c.owned.get();
  return *c.active;
}

SqliteStore& openDefault(const std::filesystem::path& directory) {
  auto store = std::make_unique<SqliteStore>(dataDirectory(directory) / SqliteStore::defaultFileName);
  SqliteStore& s = *store;
  install(std::move(store));
  return s;
}

ScopedStore::ScopedStore(KeyValueStore& store) : previous_(current().active) {
  // An installed store may be replaced while this one is in use; nullptr means "whatever is
  // installed" so that the restore never points at a store that is gone.
  if (previous_ == current().owned.get()) previous_ = nullptr;
  current().active = &store;
}

ScopedStore::~ScopedStore() { current().active = previous_ ? previous_ : current().owned.get(); }

}  // namespace platform::Storage
