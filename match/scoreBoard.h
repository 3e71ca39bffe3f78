#pragma once
// The board record: the match controller's map from crowd identity to count (claims plus share
// markers), which the leaders register into, the cutter and the followers raise, and the board
// routine and the time-out rank.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// A map from crowd identity to count that enumerates in the order entries were added: that
// order decides ties on the board, so it must not depend on the keys.
class ScoreBoard {
 public:
  using Entry = std::pair<std::string, int>;

  // Adds the entry unless the identity is already there; false then, and the count stays.
  bool add(const std::string& identity, int count = 0);
  bool contains(std::string_view identity) const { return find(identity) != nullptr; }
  // The count of an identity, or null when it is not registered.
  int* find(std::string_view identity);
  const int* find(std::string_view identity) const;
  // The count of an identity, 0 when it is not registered.
  int count(std::string_view identity) const;
  // Adds one to a registered identity; false (and nothing changes) for an unregistered one.
  bool raise(std::string_view identity);

  // The place of an identity in registration order, or -1 when it is not registered.
  int indexOf(std::string_view identity) const;

  int size() const { return static_cast<int>(entries_.size()); }
  bool empty() const { return entries_.empty(); }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }
  const std::vector<Entry>& entries() const { return entries_; }
  // The entries by count, largest first (descending) or smallest first; equal counts keep
  // registration order either way.
  std::vector<Entry> ranked(bool descending) const;

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};
