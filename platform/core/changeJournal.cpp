#include "platform/core/changeJournal.h"

#include <algorithm>

namespace platform {

void ChangeJournal::grow(std::uint32_t item) {
  std::size_t n = std::max<std::size_t>(item + 1, pending_.size() * 2);
  pending_.resize(n, 0);
  place_.resize(n, 0);
}

void ChangeJournal::forget(std::uint32_t item) {
  if (item >= pending_.size() || pending_[item] == 0) return;
  pending_[item] = 0;
  // Something is no longer listed: a transform that reported in this epoch must report again.
  ++epoch_;
  // A drain skips what has nothing pending and empties the list at its end; outside one, the
  // item leaves the list at once, the last one taking its place.
  if (draining_) return;
  const std::uint32_t at = place_[item];
  const std::uint32_t last = queue_.back();
  queue_[at] = last;
  place_[last] = at;
  queue_.pop_back();
}

void Watchers::add(ChangeJournal& journal, std::uint32_t item) {
  if (!contains(journal, item)) list_.push_back({&journal, item});
}

void Watchers::remove(ChangeJournal& journal, std::uint32_t item) {
  for (std::size_t i = 0; i < list_.size(); ++i)
    if (list_[i].journal == &journal && list_[i].item == item) {
      list_[i] = list_.back();
      list_.pop_back();
      return;
    }
}

bool Watchers::contains(const ChangeJournal& journal, std::uint32_t item) const {
  for (const Watch& w : list_)
    if (w.journal == &journal && w.item == item) return true;
  return false;
}

}  // namespace platform
