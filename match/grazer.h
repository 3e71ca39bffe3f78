#pragma once
// The grazer lookup: a transform grazes when its object carries a player, an AiScript or a
// minion, and the first of them found, in that order, is the grazer. Its grazzingRadius is the
// reach the cutter cuts with; its playerName is the crowd its claims count for. The cutter asks
// for every entry of its grazer list in every frame and keeps the answers; a claim asks once.
//
//   if (const float* reach = kept[i].find(t).reach()) radius = *reach;   // cached, per entry
//   if (const std::string* crowd = findGrazer(t).crowd()) ...            // asked afresh
#include <cstddef>
#include <string>

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {
class Transform;
}

struct Grazer {
  enum Kind { None, Player, Rival, Follower };
  Kind kind = None;
  // The player, AiScript or minion; null for None.
  platform::Behaviour* behaviour = nullptr;

  // Null when the transform grazes as none of the three.
  float* reach() const;
  const std::string* crowd() const;
};

// Asks the object for each of the three behaviours in turn. None for a null transform.
Grazer findGrazer(platform::Transform* t);

// findGrazer for one entry of a list walked every frame. Asking costs a type test per component
// of the object; the answer is kept until the entry is asked about another transform, the
// behaviour found goes away, or the object's count of components changes.
class KeptGrazer {
 public:
  // t must not be null.
  Grazer find(platform::Transform* t);

 private:
  Grazer::Kind kind_ = Grazer::None;
  platform::Ref<platform::Transform> grazer_;
  platform::Ref<platform::Behaviour> behaviour_;
  std::size_t components_ = 0;
};
