#pragma once
// The field sandbox: a level text laid out by the real cutter, seen from a tilted camera at 45
// degrees of yaw, and one grazer steered by the joystick (or arrows/WASD) that cuts the grass.
// The keys + and - widen and narrow its reach. `./play --scene field [--level FILE]`.
#include <string>

#include "platform/core/vector.h"
#include "platform/scene/scene.h"

namespace grazers {

struct FieldSandboxSettings {
  std::string levelText;  // one line per row of cells ("o" empty, "y"/"z" templates 1/2, else 0)
  float grazerRadius = 0.35f;
  float grazerSpeed = 3.0f;
};

// Builds the sandbox into `scene`; call from a scene builder.
void buildFieldSandbox(platform::Scene& scene, const FieldSandboxSettings& settings);

// The sandbox's camera looks at the field's centre from this direction (yaw 45 degrees).
platform::Quaternion sandboxCameraRotation();

}  // namespace grazers
