#pragma once
// prototype/: the behaviours of the crowd-painting prototype scene (`--scene prototype`), in the
// namespace crowdPainting. They share nothing with the match scene.
//
//   auto* hero = go->addComponent<crowdPainting::player>();     // joystick + rigid body
//   auto* wanderer = npc->addComponent<crowdPainting::aiScript>();
//   wanderer->wayPoints = {...};                                  // with a NavMeshAgent beside it
//   cam->addComponent<crowdPainting::camFollow>()->target = hero->transform();
//   label->addComponent<crowdPainting::fpsScript>()->FPSLabel = text;   // a platform/ui Text
//
// The floor under them is a paint canvas (field/PaintManager.h) whose brushes are the
// characters; the scene is put together in game/sandboxes/prototypeScene.cpp.
#include "prototype/aiScript.h"
#include "prototype/camFollow.h"
#include "prototype/fpsScript.h"
#include "prototype/player.h"
