#pragma once
// The match's small looks and effects, as templates made in code: the crown that sits on the
// leading animal, and the diamond's gem. The builder of the match scene adds what the game's
// behaviours need around them (the diamond's collider, tag and behaviour).
//
//   GameObject* crown = scene.instantiate(crownTemplate());
//   crown->transform()->setParent(body, false);           // on "Rig/root/body"
//   crown->transform()->setLocalScale({1.7f, 1.7f, 1.7f});
//   scene.instantiate(diamondLookTemplate(), parent);      // the gem, floating above its object
#include "platform/scene/scene.h"

namespace grazers {

// A golden crown standing on its object's origin, 0.2 wide: on an animal's body bone at the
// scoreboard's scale of 1.7 it covers the back of the smallest animal.
platform::Template crownTemplate();

// A cyan gem, 0.36 tall, floating with its middle 0.5 above the object's origin.
platform::Template diamondLookTemplate();

}  // namespace grazers
