#pragma once
// Shaders: GLSL programs with the properties that materials set on them, and the fixed render
// state they draw with. Sources are written in the subset that both desktop GLSL 3.30 and
// GLSL ES 3.00 accept; the backend puts the right #version line (and precision) in front.
//
// What every vertex shader receives (the mesh vertex layout, see backend.h):
//   layout(location = 0) in vec3 a_position;  1: a_normal;  2: a_uv;  3: a_uv2;  4: a_color
// Engine uniforms (set when the shader declares them):
//   mat4 u_viewProj, u_model, u_normalMatrix;  vec4 u_lightDir (towards the light is -xyz),
//   u_lightColor, u_ambient;  float u_time
// Material properties become uniforms of the same name: floats as float, colours as vec4,
// textures as sampler2D (an unset texture samples white).
// The fragment shader writes `layout(location = 0) out vec4 o_color`.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/color.h"

namespace platform {

enum class PropertyType { Float, Color, Texture };
enum class CullMode { Back, Front, Off };
enum class BlendMode { Opaque, Alpha };

struct ShaderProperty {
  std::string name;
  PropertyType type = PropertyType::Float;
  float floatValue = 0;
  Color colorValue = Color::white();

  static ShaderProperty floatProperty(std::string name, float value) {
    return {std::move(name), PropertyType::Float, value, Color::white()};
  }
  static ShaderProperty colorProperty(std::string name, Color value) {
    return {std::move(name), PropertyType::Color, 0, value};
  }
  static ShaderProperty textureProperty(std::string name) {
    return {std::move(name), PropertyType::Texture, 0, Color::white()};
  }
};

class Shader;
using ShaderPtr = std::shared_ptr<const Shader>;

class Shader {
 public:
  Shader(std::string name, std::string vertexSource, std::string fragmentSource,
         std::vector<ShaderProperty> properties = {});

  const std::string& name() const { return name_; }
  const std::string& vertexSource() const { return vertex_; }
  const std::string& fragmentSource() const { return fragment_; }
  // Declared properties with their defaults; a new material starts from these.
  const std::vector<ShaderProperty>& properties() const { return properties_; }
  bool declares(std::string_view property) const;

  // Render state.
  CullMode cull = CullMode::Back;
  BlendMode blend = BlendMode::Opaque;
  bool depthTest = true;
  bool depthWrite = true;
  // Draw order: lower first; 3000 and above are drawn after every opaque object.
  int queue = 2000;
  // Draws an inverted-hull outline pass after the main pass, as wide as the material's
  // "_Outline" (world units x 0.1) in the colour "_OutlineColor"; nothing when the width is 0.
  bool outline = false;

 private:
  std::string name_;
  std::string vertex_;
  std::string fragment_;
  std::vector<ShaderProperty> properties_;
};

// The shaders the engine ships, and the list a program adds its own to. Each call returns the
// same shared instance.
//
//   static const ShaderPtr water = Shaders::add(std::make_shared<Shader>(
//       "Custom/Water", Shaders::litVertex(), Shaders::litFragment(kWaterBody), properties));
namespace Shaders {
// Lit toon shading in three bands; _Color x _MainTex x vertex colour; inverted-hull outline.
ShaderPtr toon();
// No lighting: _Color x _MainTex(uv) x _PaintTex(uv2) x vertex colour. A mesh without a second
// texture coordinate samples _PaintTex with its first, so a painted canvas lines up with the
// coordinates that ray hits report.
ShaderPtr unlitTexture();
// Immediate-mode textured quads (drawTexture): alpha-blended, no depth, no culling.
ShaderPtr drawTexture();
// The outline pass that toon() asks for.
ShaderPtr outlinePass();
// The vertex stage of the lit shaders: passes v_world, v_normal, v_uv, v_uv2 and v_color on.
const std::string& litVertex();
// The vertex stage of screen-facing quads already placed in world space (drawTexture, particle
// billboards): position by u_viewProj, v_uv and v_color passed on.
const std::string& quadVertex();
// A fragment stage for litVertex(): the inputs above, the light uniforms, o_color, and the
// helpers safeNormal(vec3), hash12(vec2) and valueNoise(vec2) (arithmetic, the same on every
// GPU), followed by `body` (its uniforms and main()).
std::string litFragment(std::string_view body);
// Adds a program's shader to the list that find() and all() read. A name already listed keeps
// its first shader; the call returns the one listed under the name.
ShaderPtr add(ShaderPtr shader);
// A listed shader by name ("Toon/Lit", "Unlit/Texture", or one added); null when there is none.
ShaderPtr find(std::string_view name);
// Every listed shader, built-in ones first, for tests that compile them all.
std::vector<ShaderPtr> all();
}  // namespace Shaders

}  // namespace platform
