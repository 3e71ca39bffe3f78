/*
 * Gives the input system a callback that puts the stick's anchor at the screen position of the
 * player's animal. Without a live player or a main camera it returns false and leaves the point as
 * it was.
 */
#include "game/app/gamepad.h"

#include <memory>

#include "animals/player.h"
#include "game/app/sceneLookup.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"

namespace grazers {

using namespace platform;

void anchorStickOnPlayer(Scene& scene) {
  auto lookup = std::make_shared<SceneLookup<player>>();
  scene.system<InputSystem>().stickAnchor = [&scene, lookup](Vector2& at) {
    player* p = lookup->get(scene);
    Camera* cam = Camera::main();
    if (!p || !p->isLive() || !cam) return false;
    Vector3 s = cam->worldToScreenPoint(p->transform()->position());
    at = {s.x, s.y};
    return true;
  };
}

}  // namespace grazers
