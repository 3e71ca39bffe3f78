#include "platform/render/shader.h"

namespace platform {

Shader::Shader(std::string name, std::string vertexSource, std::string fragmentSource,
               std::vector<ShaderProperty> properties)
    : name_(std::move(name)),
      vertex_(std::move(vertexSource)),
      fragment_(std::move(fragmentSource)),
      properties_(std::move(properties)) {}

bool Shader::declares(std::string_view property) const {
  for (const auto& p : properties_)
    if (p.name == property) return true;
  return false;
}

namespace {

// The vertex stage shared by the lit shaders: world position, normal and coordinates onward.
const char* kLitVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec2 a_uv2;
layout(location = 4) in vec4 a_color;
uniform mat4 u_viewProj;
uniform mat4 u_model;
uniform mat4 u_normalMatrix;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec2 v_uv2;
out vec4 v_color;
void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
  v_world = world.xyz;
  v_normal = mat3(u_normalMatrix) * a_normal;
  v_uv = a_uv;
  v_uv2 = a_uv2;
  v_color = a_color;
  gl_Position = u_viewProj * world;
}
)";

const char* kFragmentInputs = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec2 v_uv2;
in vec4 v_color;
uniform vec4 u_lightDir;
uniform vec4 u_lightColor;
uniform vec4 u_ambient;
layout(location = 0) out vec4 o_color;
// Zero normals (meshes without them) light as if facing up rather than producing NaN.
vec3 safeNormal(vec3 n) {
  float l = length(n);
  return l > 1e-5 ? n / l : vec3(0.0, 1.0, 0.0);
}
// Arithmetic hash and value noise: no sin(), so the pattern is the same on every GPU.
float hash12(vec2 p) {
  vec3 p3 = fract(vec3(p.xyx) * 0.1031);
  p3 += dot(p3, p3.yzx + 33.33);
  return fract((p3.x + p3.y) * p3.z);
}
float valueNoise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  float a = hash12(i);
  float b = hash12(i + vec2(1.0, 0.0));
  float c = hash12(i + vec2(0.0, 1.0));
  float d = hash12(i + vec2(1.0, 1.0));
  return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}
)";

std::string fragment(const char* body) { return std::string(kFragmentInputs) + body; }

const char* kToonFragment = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
void main() {
  vec3 n = safeNormal(v_normal);
  float ndl = dot(n, -u_lightDir.xyz);
  float band = ndl > 0.55 ? 1.0 : (ndl > 0.05 ? 0.7 : 0.45);
  vec4 base = _Color * texture(_MainTex, v_uv) * v_color;
  o_color = vec4(base.rgb * (u_ambient.rgb + u_lightColor.rgb * band), base.a);
}
)";

const char* kGrassFragment = R"(
uniform vec4 _Color;
uniform vec4 _TipColor;
uniform float _Stripes;
uniform float _BladeScale;
void main() {
  vec2 p = v_world.xz * _BladeScale;
  float blades = valueNoise(p) * 0.55 + valueNoise(p * 3.7 + 17.0) * 0.45;
  float stripe = step(0.5, fract(v_uv.x * _Stripes));
  vec3 col = mix(_Color.rgb, _TipColor.rgb, blades);
  col *= mix(0.9, 1.06, stripe);
  vec3 light = u_ambient.rgb + u_lightColor.rgb * 0.85;
  o_color = vec4(col * light * v_color.rgb, _Color.a * v_color.a);
}
)";

const char* kSoilFragment = R"(
uniform vec4 _Color;
uniform vec4 _DarkColor;
uniform vec4 _TopColor;
uniform float _LipHeight;
void main() {
  vec3 n = safeNormal(v_normal);
  float height = v_uv.y;
  float depth = clamp((1.0 - height) / 1.5, 0.0, 1.0);
  float layers = valueNoise(vec2(v_uv.x * 3.0, height * 9.0));
  vec3 col = mix(_Color.rgb, _DarkColor.rgb, clamp(depth * 0.8 + layers * 0.25, 0.0, 1.0));
  if (height > 1.0 - _LipHeight) col = _TopColor.rgb;
  float ndl = max(dot(n, -u_lightDir.xyz), 0.0);
  o_color = vec4(col * (u_ambient.rgb + u_lightColor.rgb * ndl) * v_color.rgb, 1.0);
}
)";

const char* kUnlitFragment = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _PaintTex;
void main() {
  o_color = _Color * texture(_MainTex, v_uv) * texture(_PaintTex, v_uv2) * v_color;
}
)";

const char* kQuadVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
layout(location = 4) in vec4 a_color;
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

const char* kQuadFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform vec4 _Color;
uniform sampler2D _MainTex;
layout(location = 0) out vec4 o_color;
void main() {
  o_color = texture(_MainTex, v_uv) * _Color * v_color;
}
)";

const char* kOutlineVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
uniform mat4 u_viewProj;
uniform mat4 u_model;
uniform mat4 u_normalMatrix;
uniform float _Outline;
void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
  vec3 n = mat3(u_normalMatrix) * a_normal;
  float l = length(n);
  n = l > 1e-5 ? n / l : vec3(0.0);
  world.xyz += n * (_Outline * 0.1);
  gl_Position = u_viewProj * world;
}
)";

const char* kOutlineFragment = R"(
uniform vec4 _OutlineColor;
layout(location = 0) out vec4 o_color;
void main() {
  o_color = _OutlineColor;
}
)";

ShaderProperty floatProp(std::string n, float v) {
  return {std::move(n), PropertyType::Float, v, Color::white()};
}
ShaderProperty colorProp(std::string n, Color c) { return {std::move(n), PropertyType::Color, 0, c}; }
ShaderProperty textureProp(std::string n) { return {std::move(n), PropertyType::Texture, 0, Color::white()}; }

}  // namespace

namespace Shaders {

ShaderPtr toon() {
  static const ShaderPtr s = [] {
    auto sh = std::make_shared<Shader>(
        "Toon/Lit", kLitVertex, fragment(kToonFragment),
        std::vector<ShaderProperty>{colorProp("_Color", Color::white()), textureProp("_MainTex"),
                                    floatProp("_Outline", 0), colorProp("_OutlineColor", Color::black())});
    sh->outline = true;
    return sh;
  }();
  return s;
}

ShaderPtr grass() {
  static const ShaderPtr s = std::make_shared<Shader>(
      "Procedural/Grass", kLitVertex, fragment(kGrassFragment),
      std::vector<ShaderProperty>{colorProp("_Color", Color(0.33f, 0.62f, 0.18f)),
                                  colorProp("_TipColor", Color(0.55f, 0.80f, 0.28f)),
                                  floatProp("_Stripes", 0.5f), floatProp("_BladeScale", 6.0f)});
  return s;
}

ShaderPtr soil() {
  static const ShaderPtr s = std::make_shared<Shader>(
      "Procedural/Soil", kLitVertex, fragment(kSoilFragment),
      std::vector<ShaderProperty>{colorProp("_Color", Color(0.52f, 0.34f, 0.20f)),
                                  colorProp("_DarkColor", Color(0.30f, 0.19f, 0.11f)),
                                  colorProp("_TopColor", Color(0.30f, 0.55f, 0.16f)),
                                  floatProp("_LipHeight", 0.04f)});
  return s;
}

ShaderPtr unlitTexture() {
  static const ShaderPtr s = std::make_shared<Shader>(
      "Unlit/Texture", kLitVertex, fragment(kUnlitFragment),
      std::vector<ShaderProperty>{colorProp("_Color", Color::white()), textureProp("_MainTex"),
                                  textureProp("_PaintTex")});
  return s;
}

ShaderPtr drawTexture() {
  static const ShaderPtr s = [] {
    auto sh = std::make_shared<Shader>(
        "Hidden/DrawTexture", kQuadVertex, kQuadFragment,
        std::vector<ShaderProperty>{colorProp("_Color", Color::white()), textureProp("_MainTex")});
    sh->cull = CullMode::Off;
    sh->blend = BlendMode::Alpha;
    sh->depthTest = false;
    sh->depthWrite = false;
    sh->queue = 3000;
    return sh;
  }();
  return s;
}

ShaderPtr outlinePass() {
  static const ShaderPtr s = [] {
    auto sh = std::make_shared<Shader>(
        "Hidden/Outline", kOutlineVertex, kOutlineFragment,
        std::vector<ShaderProperty>{floatProp("_Outline", 0), colorProp("_OutlineColor", Color::black())});
    // Inverted hull: only the far side of the inflated mesh shows, as a rim around the object.
    sh->cull = CullMode::Front;
    return sh;
  }();
  return s;
}

ShaderPtr find(std::string_view name) {
  for (const auto& s : all())
    if (s->name() == name) return s;
  return nullptr;
}

std::vector<ShaderPtr> all() {
  return {toon(), grass(), soil(), unlitTexture(), drawTexture(), outlinePass()};
}

}  // namespace Shaders

}  // namespace platform
