/*
 * Defines the shaders for the grass tops and the soil walls as fragment bodies, each joined to the
 * shared crowdTint function and a common lit vertex stage. Both work out a surface colour, blend
 * in the crowd's vertex colour, then apply light. A chunk counts as owned when at least one
 * channel of that colour is below 0.999, so a crowd colour of pure white would not show. The
 * property names must match the uniforms in the bodies and the names that materials set.
 */
#include "game/looks/fieldShaders.h"

#include <memory>
#include <string>
#include <vector>

using platform::Color;
using platform::Shader;
using platform::ShaderProperty;
using platform::ShaderPtr;
using platform::Shaders::litFragment;
using platform::Shaders::litVertex;

namespace grazers {

namespace {

// Shared by both bodies below.
const char* kCrowdTint = R"(
// The vertex colour is the owning crowd's (white where nobody owns the chunk): the surface
// leans towards it by _Tint, keeping some of its own grain so grass still reads as grass.
vec3 crowdTint(vec3 col, float grain, float amount) {
  float owned = 1.0 - step(0.999, min(min(v_color.r, v_color.g), v_color.b));
  vec3 tinted = v_color.rgb * (0.55 + 0.35 * grain) * (0.6 + 0.4 * dot(col, vec3(0.3, 0.59, 0.11)) * 2.0);
  return mix(col, tinted, amount * owned);
}
)";

// The noise is sampled at world positions, so the blades run on across chunk borders without a
// seam. With _Stripes at 0.5 each stripe is one unit of v_uv.x wide: 0.5 gives fract 0.25, the
// dark 0.9, and 1.5 gives 0.75, the light 1.06. The light term ignores the normal, so the tops are
// lit evenly.
const char* kGrassFragment = R"(
uniform vec4 _Color;
uniform vec4 _TipColor;
uniform float _Stripes;
uniform float _BladeScale;
uniform float _Tint;
void main() {
  vec2 p = v_world.xz * _BladeScale;
  float blades = valueNoise(p) * 0.55 + valueNoise(p * 3.7 + 17.0) * 0.45;
  float stripe = step(0.5, fract(v_uv.x * _Stripes));
  vec3 col = mix(_Color.rgb, _TipColor.rgb, blades);
  col *= mix(0.9, 1.06, stripe);
  col = crowdTint(col, blades, _Tint);
  vec3 light = u_ambient.rgb + u_lightColor.rgb * 0.85;
  o_color = vec4(col * light, _Color.a * v_color.a);
}
)";

// Height 1 is the wall's top edge and the soil darkens below it: depth is 0 there, 0.67 at height
// 0 and full from -0.5 down. The lip replaces the soil colour above 1 - _LipHeight, 0.96 by
// default, and comes before the tint so that it takes the crowd's colour too. Faces turned from
// the light get ambient light alone.
const char* kSoilFragment = R"(
uniform vec4 _Color;
uniform vec4 _DarkColor;
uniform vec4 _TopColor;
uniform float _LipHeight;
uniform float _Tint;
void main() {
  vec3 n = safeNormal(v_normal);
  float height = v_uv.y;
  float depth = clamp((1.0 - height) / 1.5, 0.0, 1.0);
  float layers = valueNoise(vec2(v_uv.x * 3.0, height * 9.0));
  vec3 col = mix(_Color.rgb, _DarkColor.rgb, clamp(depth * 0.8 + layers * 0.25, 0.0, 1.0));
  if (height > 1.0 - _LipHeight) col = _TopColor.rgb;
  col = crowdTint(col, layers, _Tint);
  float ndl = max(dot(n, -u_lightDir.xyz), 0.0);
  o_color = vec4(col * (u_ambient.rgb + u_lightColor.rgb * ndl), 1.0);
}
)";

}  // namespace

// The static registers the shader once, and later calls return the same pointer. The tint function
// goes in front of the body because it must be declared before main() uses it.
ShaderPtr grassShader() {
  static const ShaderPtr s = platform::Shaders::add(std::make_shared<Shader>(
      "Procedural/Grass", litVertex(), litFragment(std::string(kCrowdTint) + kGrassFragment),
      std::vector<ShaderProperty>{ShaderProperty::colorProperty("_Color", Color(0.33f, 0.62f, 0.18f)),
                                  ShaderProperty::colorProperty("_TipColor", Color(0.55f, 0.80f, 0.28f)),
                                  ShaderProperty::floatProperty("_Stripes", 0.5f),
                                  ShaderProperty::floatProperty("_BladeScale", 6.0f),
                                  ShaderProperty::floatProperty("_Tint", 0.3f)}));
  return s;
}

// Works like grassShader(), but with a stronger default _Tint, 0.55 against 0.3, so owned walls
// lean further towards the crowd's colour than the grass above them.
ShaderPtr soilShader() {
  static const ShaderPtr s = platform::Shaders::add(std::make_shared<Shader>(
      "Procedural/Soil", litVertex(), litFragment(std::string(kCrowdTint) + kSoilFragment),
      std::vector<ShaderProperty>{ShaderProperty::colorProperty("_Color", Color(0.52f, 0.34f, 0.20f)),
                                  ShaderProperty::colorProperty("_DarkColor", Color(0.30f, 0.19f, 0.11f)),
                                  ShaderProperty::colorProperty("_TopColor", Color(0.30f, 0.55f, 0.16f)),
                                  ShaderProperty::floatProperty("_LipHeight", 0.04f),
                                  ShaderProperty::floatProperty("_Tint", 0.55f)}));
  return s;
}

}  // namespace grazers
