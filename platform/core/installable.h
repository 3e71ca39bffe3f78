#pragma once
// The process-wide instance of a service that main() or a test installs (the key-value store,
// the analytics backend). It starts as a fallback of type Default, owns what is installed, and
// can lend a caller-owned instance for a while (the scoped forms the services offer):
//
//   Installable<KeyValueStore, MemoryStore> slot;
//   slot.get().setInt("k", 1);
//   slot.install(std::make_unique<SqliteStore>(file));   // the old one is destroyed
//   KeyValueStore* before = slot.lend(mine);  ...;  slot.endLoan(before);
//
// A loan lasts until it ends, even when something else is installed meanwhile; it then returns
// to what was lent before it, or to whatever is installed by then, never to an instance that is
// gone.
#include <memory>

namespace platform {

template <class T, class Default>
class Installable {
 public:
  T& get() const { return *active_; }

  // Makes `value` (a fresh Default when null) the installed instance.
  T& install(std::unique_ptr<T> value) {
    if (!value) value = std::make_unique<Default>();
    const bool lent = active_ != owned_.get();
    owned_ = std::move(value);
    if (!lent) active_ = owned_.get();
    return *owned_;
  }

  // Uses `value` until endLoan(the returned token).
  [[nodiscard]] T* lend(T& value) {
    // Null stands for "the installed one", which may be replaced during the loan.
    T* before = active_ == owned_.get() ? nullptr : active_;
    active_ = &value;
    return before;
  }
  void endLoan(T* before) { active_ = before ? before : owned_.get(); }

 private:
  std::unique_ptr<T> owned_ = std::make_unique<Default>();
  T* active_ = owned_.get();
};

}  // namespace platform
