/*
 * Keeps the counts in a vector in registration order, with a hash map from identity to position
 * for quick lookup. Entries are not removed or reordered, so stored positions stay valid, while a
 * pointer from find may dangle after the next add.
 */
#include "match/scoreBoard.h"

#include <algorithm>

bool ScoreBoard::add(const std::string& identity, int count) {
  if (index_.count(identity)) return false;
  // Must come before emplace_back: the size at this point is the position the new entry will take.
  index_.emplace(identity, entries_.size());
  entries_.emplace_back(identity, count);
  return true;
}

int* ScoreBoard::find(std::string_view identity) {
  auto it = index_.find(std::string(identity));
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

const int* ScoreBoard::find(std::string_view identity) const {
  auto it = index_.find(std::string(identity));
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

int ScoreBoard::indexOf(std::string_view identity) const {
  auto it = index_.find(std::string(identity));
  return it == index_.end() ? -1 : static_cast<int>(it->second);
}

int ScoreBoard::count(std::string_view identity) const {
  const int* c = find(identity);
  return c ? *c : 0;
}

bool ScoreBoard::raise(std::string_view identity) {
  int* c = find(identity);
  if (!c) return false;
  ++*c;
  return true;
}

std::vector<ScoreBoard::Entry> ScoreBoard::ranked(bool descending) const {
  // Sorts a copy, because reordering entries_ would leave the positions in index_ pointing at
  // other crowds.
  std::vector<Entry> order = entries_;
  if (descending)
    std::stable_sort(order.begin(), order.end(),
                     [](const Entry& a, const Entry& b) { return a.second > b.second; });
  else
    std::stable_sort(order.begin(), order.end(),
                     [](const Entry& a, const Entry& b) { return a.second < b.second; });
  return order;
}
