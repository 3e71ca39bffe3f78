#pragma once
// CrowdBody: the solid body an animal of a crowd carries beside its trigger, a sphere on its
// child "Body". The child sits on the crowd's body layer (bodyLayerOf, content.h), which the
// match scene lets meet only itself, so a crowd's followers push each other apart and are pushed
// by their (kinematic) leader, and meet nothing else. The body layer follows the animal's own:
// the roster puts a reused follower on its new leader's layer. A follower's body goes while it
// is not alive (knocked out, or flying to the coin counter), so neither pushes anyone.
#include "platform/physics/collider.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

class minion;

namespace grazers {

class CrowdBody : public platform::Behaviour {
 public:
  platform::Ref<platform::SphereCollider> solid;

  void awake() override;
  void fixedUpdate() override;
  void onLayerChanged(int layer) override;

 private:
  platform::Ref<minion> follower_;
};

// Gives `go` (an animal on its crowd's layer, with its body) the solid sphere and a CrowdBody.
CrowdBody* addCrowdBody(platform::GameObject& go, float radius);

}  // namespace grazers
