#pragma once
// The one behaviour of a type in the scene, looked up once and kept: a scene search walks every
// object (tens of thousands of grass chunks), too much to repeat every frame. The handle reads
// empty once its object is destroyed (the scene reload after a match), and the next get() looks
// again; while nothing is found it looks at most twice a second of game time.
//
//   SceneLookup<gameManager> gm;
//   if (gameManager* g = gm.get(scene)) ...
#include "platform/core/time.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene.h"

namespace grazers {

template <class T>
class SceneLookup {
 public:
  T* get(platform::Scene& scene) {
    if (T* t = ref_.get()) return t;
    const float now = platform::Time::unscaledTime();
    if (now < retryAt_) return nullptr;
    ref_ = scene.findObjectOfType<T>();
    if (!ref_) retryAt_ = now + 0.5f;
    return ref_.get();
  }

 private:
  platform::Ref<T> ref_;
  float retryAt_ = -1e9f;
};

}  // namespace grazers
