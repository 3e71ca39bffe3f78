/*
 * Hangs a solid sphere under an animal, then keeps its enabled state and layer in step with the
 * animal's.
 */
#include "game/scenes/crowdBody.h"

#include "animals/minion.h"
#include "game/content/content.h"
#include "platform/scene/scene.h"

namespace grazers {

using namespace platform;

void CrowdBody::awake() { follower_ = getComponent<minion>(); }

void CrowdBody::fixedUpdate() {
  // An animal without a minion, such as a leader, keeps its sphere as it is.
  if (minion* m = follower_.get())
    if (SphereCollider* s = solid.get(); s && s->enabled() != m->isAlive) s->setEnabled(m->isAlive);
}

void CrowdBody::onLayerChanged(int layer) {
  if (SphereCollider* s = solid.get()) s->gameObject()->setLayer(bodyLayerOf(layer));
}

CrowdBody* addCrowdBody(GameObject& go, float radius) {
  GameObject* body = go.scene()->createObject("Body", go.transform());
  // Set here because the animal takes its layer before it has a CrowdBody to pass the change on.
  body->setLayer(bodyLayerOf(go.layer()));
  auto* sphere = body->addComponent<SphereCollider>();
  sphere->setRadius(radius);
  auto* crowd = go.addComponent<CrowdBody>();
  crowd->solid = sphere;
  return crowd;
}

}  // namespace grazers
