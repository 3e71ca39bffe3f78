#include "match/gameManager.h"

#include "animals/AiScript.h"
#include "animals/minion.h"
#include "animals/player.h"
#include "platform/scene/gameObject.h"

bool ScoreBoard::add(const std::string& identity, int count) {
  if (index_.count(identity)) return false;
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

int ScoreBoard::count(std::string_view identity) const {
  const int* c = find(identity);
  return c ? *c : 0;
}

void gameManager::setPlayerProgress(platform::Transform* _player) {
  if (!_player) return;
  platform::GameObject* go = _player->gameObject();
  const std::string* identity = nullptr;
  if (auto* p = go->getComponent<player>()) {
    identity = &p->playerName;
  } else if (auto* ai = go->getComponent<AiScript>()) {
    identity = &ai->playerName;
  } else if (auto* m = go->getComponent<minion>()) {
    identity = &m->playerName;
  }
  if (!identity) return;
  if (int* count = scoreBoard.find(*identity)) ++*count;
}
