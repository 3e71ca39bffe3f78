#pragma once
// The match's small looks and effects, as templates made in code: the crown that sits on the
// leading animal, the diamond's gem, and the particle effects: the grass spray ahead of the
// user's animal, the crowd-join sparkle, the body slam, the death puff and the celebration
// confetti. The builder of the match scene adds what the game's behaviours need around them
// (the diamond's collider, tag and behaviour; the death effect's self-removal).
//
//   GameObject* crown = scene.instantiate(crownTemplate());
//   crown->transform()->setParent(body, false);           // on "Rig/root/body"
//   crown->transform()->setLocalScale({1.7f, 1.7f, 1.7f});
//   scene.instantiate(diamondLookTemplate(), parent);      // the gem, floating above its object
//   auto* spray = scene.instantiateAs<ParticleSystem>(grassSprayTemplate(look.grass, look.tip));
//   spray->emissionEnabled = grazing;                      // the spray runs all the time
//
// Effects that are played by the game (crowd join, body slam) wait for play(); the death puff
// and the confetti play when they are copied. Every effect except the spray ends by itself.
#include "platform/core/color.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene.h"

namespace grazers {

// A golden crown standing on its object's origin, 0.2 wide: on an animal's body bone at the
// scoreboard's scale of 1.7 it covers the back of the smallest animal.
platform::Template crownTemplate();

// A cyan gem, 0.36 tall, floating with its middle 0.5 above the object's origin.
platform::Template diamondLookTemplate();

// Blades of grass thrown up around its object's position while emission is on; the blades stay
// where they flew as the animal walks on (world space).
platform::Template grassSprayTemplate(platform::Color grass, platform::Color tip);

// A ring and a fountain of golden sparkles, sized for the scale of 3 it is played at on a leader.
platform::Template crowdJoinEffectTemplate();

// A ring of dust on the ground with stars thrown up: two animals of different crowds collide.
platform::Template bodySlamTemplate();

// A puff of white smoke with sparkles where a follower vanished; 1 s long.
platform::Template deathEffectTemplate();

// Confetti shot up from both lower corners of the view, for a child of the main camera: it
// fits itself to the camera's view when it is enabled and keeps coming while it lives.
platform::Template levelCompleteFxTemplate();

// Places the confetti emitters of levelCompleteFxTemplate in the lower corners of the parent
// camera's view and scales their throw to its height. The end panel's dim is drawn with the
// camera's canvas, after the world, so the emitters move into that canvas, just above the won
// panel's dim (a holder that keeps the camera's place and scale): the confetti is drawn over
// the dimmed field and under the panel's card.
class ConfettiFrame : public platform::Behaviour {
 public:
  void onEnable() override;
  void lateUpdate() override;
  void onDestroy() override;

 private:
  void align();
  platform::Ref<platform::Transform> camera_;
  platform::Ref<platform::GameObject> holder_;
};

}  // namespace grazers
