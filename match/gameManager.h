#pragma once
// match/: the match controller, gameManager. It keeps the scoreboard of every crowd: the grass
// cutter reports each chunk's first cut with setPlayerProgress, which credits the crowd of the
// grazer that made it.
//
//   auto* gm = scene.createObject("manager")->addComponent<gameManager>();
//   gm->scoreBoard.add("Player", 0);        // leaders register on their first frame
//   gm->setPlayerProgress(playerTransform); // scoreBoard["Player"] is now 1
//
// The controller grows here as the match flow, saved progress and crowd roster arrive.
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/scene/behaviour.h"

namespace platform {
class Transform;
}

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

  int size() const { return static_cast<int>(entries_.size()); }
  bool empty() const { return entries_.empty(); }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

class gameManager : public platform::Behaviour {
 public:
  // Crowd identity to claims (plus share markers), in registration order.
  ScoreBoard scoreBoard;

  // One claim for the crowd of the grazer on _player: the first of player, AiScript and minion
  // found on it names the crowd. A transform with none of them claims for nobody, and neither
  // does an identity that no leader has registered: adding it would upset the board's four rows.
  void setPlayerProgress(platform::Transform* _player);
};
