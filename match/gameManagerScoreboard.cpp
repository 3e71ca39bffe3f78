// The scoreboard side of the match controller: claims, shares and the ranked on-screen board.
#include <map>
#include <string>
#include <vector>

#include "match/gameManager.h"
#include "match/grazer.h"
#include "match/soundCues.h"
#include "menu/AiNames.h"
#include "platform/audio/audioService.h"
#include "platform/core/color.h"
#include "platform/core/format.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rectTransform.h"

using namespace platform;

void gameManager::setPlayerProgress(Transform* _player) {
  // Once the match is decided the standing is final: followers flying to the coin counter still
  // cut, but what the end panel, the stored best and the board show must not move after it.
  if (matchDecided_) return;
  Grazer g = findGrazer(_player);
  const std::string* identity = g.crowd();
  if (!identity) return;
  scoreBoard.raise(*identity);
  // The user's own grazing answers with a munch; its cool-down keeps it a murmur, not a buzz.
  if (g.kind == Grazer::Player) Audio::play(soundCue::munch);
}

float gameManager::getPercentageOfGrass(const std::string& playerId) const {
  // A field without tiles has no shares; 0 keeps NaN and infinity out of the labels and records.
  if (maxScore == 0) return 0;
  return static_cast<float>(scoreBoard.count(playerId) * 100) / static_cast<float>(maxScore);
}

std::string gameManager::displayName(const std::string& id) const {
  auto named = names.find(id);
  return named != names.end() ? named->second : id;
}

std::string gameManager::getGrassUniqueName() { return "grass_" + std::to_string(++grassIndex); }

Color32 gameManager::outlineColour(int k) {
  // Yellow, red, green and blue lightened from the pure hues (pure blue reads at 1.7:1 on the
  // rows, pure red at 3.7:1) and picked with a colour-blindness simulation: every pair stays
  // more than 30 CIELAB units apart for red-blind, green-blind and blue-blind eyes.
  static const Color32 colours[4] = {
      {245, 225, 60, 255}, {250, 80, 60, 255}, {110, 230, 150, 255}, {90, 130, 255, 255}};
  return colours[((k % 4) + 4) % 4];
}

Routine gameManager::updateScoreBoard() {
  std::vector<Vector2> anchorPos(4);
  std::map<std::string, Ref<Text>> scoreText;
  std::map<std::string, Ref<Text>> minionCount;
  WaitForSeconds wait(1);

  while (scoreBoard.size() != 4) co_await nextFrame;

  Transform* board = scoreBoardUI.get();
  for (int k = 0; k < 4; ++k) {
    const std::string& id = scoreBoard.entries()[k].first;
    Transform* row = board ? board->find(id) : nullptr;
    scoreUis[id] = row ? row->gameObject()->getComponent<RectTransform>() : nullptr;
    Transform* slot = board && k < board->childCount() ? board->getChild(k) : nullptr;
    if (auto* r = slot ? slot->gameObject()->getComponent<RectTransform>() : nullptr)
      anchorPos[k] = r->anchoredPosition();
    Transform* share = row ? row->find("Percentage-Text") : nullptr;
    Transform* count = row ? row->find("Count-Text") : nullptr;
    scoreText[id] = share ? share->gameObject()->getComponent<Text>() : nullptr;
    minionCount[id] = count ? count->gameObject()->getComponent<Text>() : nullptr;
    if (Text* t = scoreText[id].get()) t->setOutline(outlineColour(k).toColor(), 0.2f);
    if (!names.count(id)) {
      std::string name = AINamesGenerator::AiNames::GetRandomName(7);
      names[id] = name.substr(0, name.find(' '));
    }
  }
  co_await nextFrame;

  // The first refresh sets the rows into their slots at once: it comes as the rivals' rows fill
  // in, and sliding every row to its first place across the others only piles them up there.
  bool placed = false;
  for (;;) {
    std::vector<ScoreBoard::Entry> order = scoreBoard.ranked(false);
    int p = 3;
    for (const auto& [id, c] : order) {
      if (p == 0 && c > 10) {
        std::string path = id == "Player" ? "MyAnimal/Rig/root/body" : id + "/MyAnimal/Rig/root/body";
        Transform* under = id == "Player" ? player.get() : Ai_players.get();
        Transform* body = under ? under->find(path) : nullptr;
        if (body && crown) {
          crown->setParent(body, true);
          crown->setLocalPosition({0, 0.02f, 0.01f});
          crown->setLocalRotation(Quaternion::identity());
          crown->setLocalScale({1.7f, 1.7f, 1.7f});
        }
      }
      // Four rows and four slots: a fifth crowd, registered after set-up, has no slot.
      if (p >= 0) {
        if (RectTransform* row = scoreUis[id].get()) {
          if (placed)
            Tween::anchorPos(row, anchorPos[p], 0.5f);
          else
            row->setAnchoredPosition(anchorPos[p]);
        }
      }
      if (Text* t = scoreText[id].get())
        t->setText(names[id] + "  <b>" + Format::fixed(getPercentageOfGrass(id)) + "%</b>");
      if (Text* t = minionCount[id].get()) t->setText(std::to_string(getMyMinionCount(id)));
      --p;
    }
    placed = true;
    co_await wait;
  }
}
