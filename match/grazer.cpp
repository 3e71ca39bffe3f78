/*
 * Tags a behaviour with its kind once, so that reach and crowd can cast straight to the concrete
 * type without another component search. The casts rely on kind and behaviour having been set
 * together, as findGrazer does. reach points at the live field, so writing through it changes the
 * animal.
 */
#include "match/grazer.h"

#include "animals/AiScript.h"
#include "animals/minion.h"
#include "animals/player.h"
#include "platform/scene/gameObject.h"
#include "platform/scene/transform.h"

using platform::GameObject;
using platform::Transform;

float* Grazer::reach() const {
  switch (kind) {
    case Player:
      return &static_cast<player*>(behaviour)->grazzingRadius;
    case Rival:
      return &static_cast<AiScript*>(behaviour)->grazzingRadius;
    case Follower:
      return &static_cast<minion*>(behaviour)->grazzingRadius;
    case None:
      break;
  }
  return nullptr;
}

const std::string* Grazer::crowd() const {
  switch (kind) {
    case Player:
      return &static_cast<player*>(behaviour)->playerName;
    case Rival:
      return &static_cast<AiScript*>(behaviour)->playerName;
    case Follower:
      return &static_cast<minion*>(behaviour)->playerName;
    case None:
      break;
  }
  return nullptr;
}

Grazer findGrazer(Transform* t) {
  if (!t) return {};
  GameObject* go = t->gameObject();
  if (auto* p = go->getComponent<player>()) return {Grazer::Player, p};
  if (auto* ai = go->getComponent<AiScript>()) return {Grazer::Rival, ai};
  if (auto* m = go->getComponent<minion>()) return {Grazer::Follower, m};
  return {};
}

Grazer KeptGrazer::find(Transform* t) {
  const std::size_t components = t->gameObject()->components().size();
  // A None answer is kept as well, and its behaviour is always null, so a null behaviour means
  // "gone" only for the other kinds. Going from 4 components to 5 forces a new search.
  if (grazer_.get() != t || components_ != components || (kind_ != Grazer::None && !behaviour_)) {
    const Grazer found = findGrazer(t);
    kind_ = found.kind;
    grazer_ = t;
    behaviour_ = found.behaviour;
    components_ = components;
    return found;
  }
  return {kind_, behaviour_.get()};
}
