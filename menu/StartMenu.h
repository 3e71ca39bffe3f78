#pragma once
// menu/: the start menu and what the match scene shows around the match.
//
//   StartMenu         (this file) the front screen: levels bought with coins, the price of the
//                     next one, the best share of the selected one, the animal previews, play.
//   zScrollController the level carousel the menu sits on (drag, snap, class-wide selection).
//   camFollow         the camera rig that follows the user's animal.
//   followPlayer      a smooth follower of position and rotation.
//   Billboard         labels and bars that face the camera.
//   infinityTut       the tutorial hand's figure eight.
//   PlayerController  an empty behaviour that scene data names.
//
// Which levels are unlocked is the one record of the saved store that the menu owns:
//
//   StartMenu* menu = go->addComponent<StartMenu>();
//   menu->isLevelUnlocked(0);   // true on a fresh store: the record reads "#0$"
//   menu->unlockLevel(2);       // stores "#0$,#2$"
#include <array>
#include <string>

#include "platform/scene/behaviour.h"

class StartMenu : public platform::Behaviour {
 public:
  // Coin price of each level by level index; there are as many levels as prices.
  const std::array<int, 4> unlockLevelAt{0, 20, 50, 80};
  // The delimiters around each level index in the unlocked-levels record: they keep level 1 from
  // being found inside the entry of level 11.
  const std::string prefix = "#";
  const std::string suffix = "$";

  // Whether the record holds the entry of level index.
  bool isLevelUnlocked(int index) const;
  // Appends the entry of level index to the record. It does not look for the entry first, so
  // callers unlock only locked levels.
  void unlockLevel(int index);

 private:
  // The unlocked-levels record in the saved store; level 0 alone while nothing was stored.
  std::string LevelUnlockData() const;
  void setLevelUnlockData(const std::string& value);
  std::string entry(int index) const;
};
