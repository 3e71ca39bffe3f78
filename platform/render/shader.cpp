/*
 * Holds the GLSL text of the built-in shaders and hands out shaders by name. Lit sources are
 * assembled from a shared vertex stage and a shared fragment prelude, with the shader's own body
 * appended. A built-in is made on its first call and kept in a function-local static, so later
 * calls return the same instance. Lookup goes from find() to all(), which lists the built-ins and
 * then the program's own shaders, and add() asks find() first so that a name is listed once.
 */
#include "platform/render/shader.h"

namespace platform {

Shader::Shader(std::string name, std::string vertexSource, std::string fragmentSource,
               std::vector<ShaderProperty> properties)
    : name_(std::move(name)),
      vertex_(std::move(vertexSource)),
      fragment_(std::move(fragmentSource)),
      properties_(std::move(properties)) {}

// Compares names exactly, case included, in a linear scan; the first match ends it.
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

// Goes in front of every body passed to fragment(), so a body must not declare these names again.
// The inputs match the outputs of kLitVertex. valueNoise blends the hashes of the four surrounding
// lattice points: at (2.5, 3.0) the smoothed weights are (0.5, 0), giving the average of hash12(2,
// 3) and hash12(3, 3).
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

// The prelude has to come first because GLSL needs declarations ahead of their use.
std::string fragment(std::string_view body) { return std::string(kFragmentInputs) + std::string(body); }

// u_lightDir points the way the light travels, hence the minus sign. A surface with ndl 0.3 falls
// in the middle band: with ambient 0.2 and light 1.0 its base colour is scaled by 0.2 + 0.7 = 0.9.
// Faces turned away still get 0.45 of the light. Alpha comes from the base alone.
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

const char* kUnlitFragment = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _PaintTex;
void main() {
  o_color = _Color * texture(_MainTex, v_uv) * texture(_PaintTex, v_uv2) * v_color;
}
)";

// Has no u_model, so positions must arrive in world space. Locations 1 and 3 are skipped rather
// than renumbered, which keeps the common mesh layout usable.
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

// Declares its own inputs instead of using fragment(), since kQuadVertex passes on only v_uv and
// v_color.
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

// The push along the normal happens after u_model, so the rim's width does not grow with the
// object's scale: _Outline 0.5 moves a vertex 0.05 world units. A zero normal leaves the vertex in
// place, where safeNormal would send it upward.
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

ShaderProperty floatProp(std::string n, float v) { return ShaderProperty::floatProperty(std::move(n), v); }
ShaderProperty colorProp(std::string n, Color c) { return ShaderProperty::colorProperty(std::move(n), c); }
ShaderProperty textureProp(std::string n) { return ShaderProperty::textureProperty(std::move(n)); }

// Shaders a program added, in the order it added them.
std::vector<ShaderPtr>& added() {
  // Being local to the function, the list exists by the first call, even when that call comes from
  // a static initialiser in another source file.
  static std::vector<ShaderPtr> list;
  return list;
}

}  // namespace

namespace Shaders {

ShaderPtr toon() {
  // The lambda sets the render state while the shader is still mutable; ShaderPtr points to a
  // const Shader, so nothing can be changed through it afterwards.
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
    // Without depth, quads cover each other purely in the order they are drawn.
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

const std::string& litVertex() {
  // Copied into a static string once, so the returned reference stays valid for callers.
  static const std::string s = kLitVertex;
  return s;
}

const std::string& quadVertex() {
  static const std::string s = kQuadVertex;
  return s;
}

std::string litFragment(std::string_view body) { return fragment(body); }

ShaderPtr add(ShaderPtr shader) {
  if (!shader) return nullptr;
  // Built-in names count as taken: adding a second "Toon/Lit" returns toon() and leaves the
  // argument unlisted. Callers should therefore keep the returned pointer, not the one they
  // passed.
  if (ShaderPtr listed = find(shader->name())) return listed;
  added().push_back(shader);
  return shader;
}

ShaderPtr find(std::string_view name) {
  // The temporary list lives until the loop ends, and the result is a shared pointer of its own.
  for (const auto& s : all())
    if (s->name() == name) return s;
  return nullptr;
}

std::vector<ShaderPtr> all() {
  // Calling the four functions creates any built-in not made yet. The result is a copy, so calling
  // add() while walking it is fine.
  std::vector<ShaderPtr> list{toon(), unlitTexture(), drawTexture(), outlinePass()};
  list.insert(list.end(), added().begin(), added().end());
  return list;
}

}  // namespace Shaders

}  // namespace platform
