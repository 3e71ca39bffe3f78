#pragma once
// ChangeJournal: the items of one engine system that changed since the system last looked, and
// what changed about each. Whatever changes (a transform's world pose, a mesh's content, a
// component's activation, enabled flag or layer) notes the items that follow it; an item is
// listed once however often it changes; the system drains the list at its own time (the renderer
// once per drawn frame, physics once per step) and never asks the items that did not change.
//
//   ChangeJournal journal;                            // one per system (renderer, physics, ...)
//   transform->addWatcher(journal, id);              // id: the system's own small number for the item
//   mesh->watchers().add(journal, id);
//   journal.note(id, Change::Visibility);            // from the component's own hooks
//   journal.drain([&](std::uint32_t id, ChangeMask what) { ... });
//   journal.forget(id);                              // the item is gone, or was just brought up to date
//
// Items are the system's numbers, so the journal never reaches into objects: an item that goes
// is forgotten by its system, and its number may be handed out again at once.
#include <cstdint>
#include <vector>

namespace platform {

using ChangeMask = std::uint8_t;

namespace Change {
inline constexpr ChangeMask Moved = 1;       // world pose: its own move, an ancestor's, re-parenting
inline constexpr ChangeMask Content = 2;     // the content of a followed mesh
inline constexpr ChangeMask Holder = 4;      // what the item holds: another mesh, other materials
inline constexpr ChangeMask Visibility = 8;  // activation or the enabled flag
inline constexpr ChangeMask Layer = 16;      // the object's layer
inline constexpr ChangeMask All = 0xff;
}  // namespace Change

class ChangeJournal {
 public:
  ChangeJournal() = default;
  ChangeJournal(const ChangeJournal&) = delete;
  ChangeJournal& operator=(const ChangeJournal&) = delete;

  void note(std::uint32_t item, ChangeMask what) {
    if (item >= pending_.size()) grow(item);
    if (pending_[item] == 0) {
      place_[item] = static_cast<std::uint32_t>(queue_.size());
      queue_.push_back(item);
    }
    pending_[item] |= what;
  }
  // Drops what is listed for the item.
  void forget(std::uint32_t item);
  // Calls f(item, what) for every listed item, in the order they were first listed, and empties
  // the list. Items noted by f are called in the same drain.
  template <class F>
  void drain(F&& f) {
    ++epoch_;
    draining_ = true;
    for (std::size_t i = 0; i < queue_.size(); ++i) {
      const std::uint32_t item = queue_[i];
      const ChangeMask what = pending_[item];
      if (!what) continue;  // forgotten during the drain, or listed again further on
      pending_[item] = 0;
      f(item, what);
    }
    queue_.clear();
    draining_ = false;
  }

  // Items listed (outside a drain).
  std::size_t size() const { return queue_.size(); }
  bool empty() const { return queue_.empty(); }
  ChangeMask pending(std::uint32_t item) const { return item < pending_.size() ? pending_[item] : 0; }

  // Bumped by every drain of any journal and every forget that drops something. A transform whose subtree was
  // reported in the current epoch has nothing new to tell until some system has looked, so a second move of a
  // parent in the same frame does not walk its subtree again.
  static std::uint64_t epoch() { return epoch_; }

 private:
  void grow(std::uint32_t item);

  std::vector<std::uint32_t> queue_;
  std::vector<ChangeMask> pending_;   // by item
  std::vector<std::uint32_t> place_;  // by item: its place in queue_ while listed
  bool draining_ = false;
  static inline std::uint64_t epoch_ = 1;
};

// The journals to tell when something changes, each with the item that follows it there. Copies
// start empty: a copied mesh is followed by no one.
class Watchers {
 public:
  Watchers() = default;
  Watchers(const Watchers&) {}
  Watchers& operator=(const Watchers&) { return *this; }

  void add(ChangeJournal& journal, std::uint32_t item);
  // No-op when that pair is not there.
  void remove(ChangeJournal& journal, std::uint32_t item);
  void notify(ChangeMask what) const {
    for (const Watch& w : list_) w.journal->note(w.item, what);
  }
  bool empty() const { return list_.empty(); }
  std::size_t size() const { return list_.size(); }
  // Whether that pair is there (for tests and checks).
  bool contains(const ChangeJournal& journal, std::uint32_t item) const;

 private:
  struct Watch {
    ChangeJournal* journal;
    std::uint32_t item;
  };
  std::vector<Watch> list_;
};

}  // namespace platform
