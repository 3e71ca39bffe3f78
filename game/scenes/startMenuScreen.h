#pragma once
// The start menu of the match scene: a camera-space canvas in front of the main camera with
//
//   MenuCanvas
//     InfoPanel                      the level banner shown as the match starts (hides itself)
//     StartMenu                      the menu behaviour; deactivated when the match starts
//       Backdrop, Title
//       Carousel / 0 1 2 3           the level cards (zScrollController on the carousel, its
//                                    own `scroll`), stacked down the screen along world z
//       SnapMarker                   where the selected card rests
//       CardFocus, CardSlot          the gamepad's focus on the selected card: the gold rim around
//                                    its slot, and the pad stop (left and right step the cards,
//                                    south presses PLAY; the shoulders step them from anywhere)
//       AnimalParent, LevelLock      the first preview and the lock, moved onto the selected card
//       Dots, AnimalButtons / Prev Next, PricePanel / Row / Diamond-Text / Mirror,
//       PricePanel / Row / Animal    (the second preview), Best / Fill (the bar), Best / Best-Text,
//       PlayButton, SettingsButton, Settings (the help panel), Loading
//
//   buildStartMenu(scene, *gm, content, gamePlay);   // after the match controller and the camera
//
// The carousel moves along world z as the level carousel does; seen by the match camera, which
// looks down the field at an angle, world z runs up the screen, so the cards are stacked
// vertically, the next level under the current one, and each card lies a little deeper in
// front of the camera than the one above it so that a move along z carries it straight up or
// down the screen.
#include "game/content/content.h"
#include "platform/scene/scene.h"

class gameManager;

namespace grazers {

// The canvas the menu is drawn on; in front of the match's own interface.
inline constexpr const char* kMenuCanvasName = "MenuCanvas";

void buildStartMenu(platform::Scene& scene, gameManager& gm, const Content& content,
                    platform::GameObject* gamePlay);

}  // namespace grazers
