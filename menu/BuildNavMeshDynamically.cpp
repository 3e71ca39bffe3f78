/*
 * Builds the surfaces found under the object in a coroutine, then polls them once a frame until
 * the static flag is up.
 */
#include "menu/BuildNavMeshDynamically.h"

#include "platform/core/log.h"
#include "platform/nav/navMeshSurface.h"
#include "platform/scene/gameObject.h"

using namespace platform;

void BuildNavMeshDynamically::start() { startCoroutine(build()); }

Routine BuildNavMeshDynamically::build() {
  surfaces_.clear();
  for (NavMeshSurface* s : gameObject()->getComponentsInChildren<NavMeshSurface>()) {
    surfaces_.push_back(s);
    s->buildNavMesh();
  }
  co_await nextFrame;
  for (;;) {
    if (isBuildNavMes) {
      Log::info("NavMesh build Successfully");
      co_return;
    }
    // A surface destroyed since the build holds nothing, like one whose build came out empty.
    bool all = true;
    // With no surfaces the loop leaves all true, so the flag goes up on the first check.
    for (const Ref<NavMeshSurface>& s : surfaces_)
      if (!s || !s->hasNavMeshData()) {
        all = false;
        break;
      }
    isBuildNavMes = all;
    co_await nextFrame;
  }
}
