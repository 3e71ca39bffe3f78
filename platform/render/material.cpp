/*
 * Keeps a material's values as a flat list of properties, each identified by name and type
 * together. Setters go through slot, which adds a missing entry, and getters through lookup, which
 * never does. Setters and shader changes raise the version, even when the value stays the same.
 */
#include "platform/render/material.h"

namespace platform {

Material::Material(ShaderPtr shader) { setShader(shader ? std::move(shader) : Shaders::unlitTexture()); }

// The copy shares the shader and texture objects but owns its values; its version starts again at
// 1.
Material::Material(const Material& other)
    : name(other.name + " (Instance)"), shader_(other.shader_), properties_(other.properties_) {}

void Material::setShader(ShaderPtr shader) {
  if (!shader) shader = Shaders::unlitTexture();
  shader_ = std::move(shader);
  for (const auto& d : shader_->properties()) {
    // A kept value must match in type too: a float entry does not stop a colour default of the
    // same name being added.
    if (lookup(d.name, d.type)) continue;
    Property p{d.name, d.type, d.floatValue, d.colorValue, nullptr};
    properties_.push_back(std::move(p));
  }
  ++version_;
}

// The pointer is good only until the next property is added, since growth may move the vector's
// elements.
Material::Property* Material::slot(std::string_view name, PropertyType type) {
  for (auto& p : properties_)
    if (p.type == type && p.name == name) return &p;
  properties_.push_back(Property{std::string(name), type, 0, Color::clear(), nullptr});
  return &properties_.back();
}

const Material::Property* Material::lookup(std::string_view name, PropertyType type) const {
  for (const auto& p : properties_)
    if (p.type == type && p.name == name) return &p;
  return nullptr;
}

void Material::setFloat(std::string_view property, float value) {
  slot(property, PropertyType::Float)->floatValue = value;
  ++version_;
}
float Material::getFloat(std::string_view property) const {
  const Property* p = lookup(property, PropertyType::Float);
  return p ? p->floatValue : 0.0f;
}
void Material::setColor(std::string_view property, Color value) {
  slot(property, PropertyType::Color)->colorValue = value;
  ++version_;
}
Color Material::getColor(std::string_view property) const {
  const Property* p = lookup(property, PropertyType::Color);
  return p ? p->colorValue : Color::clear();
}
void Material::setTexture(std::string_view property, TexturePtr texture) {
  slot(property, PropertyType::Texture)->texture = std::move(texture);
  ++version_;
}
TexturePtr Material::getTexture(std::string_view property) const {
  const Property* p = lookup(property, PropertyType::Texture);
  return p ? p->texture : nullptr;
}
// Matches by name alone, whatever the type, and counts a texture set to null.
bool Material::hasProperty(std::string_view property) const {
  if (shader_ && shader_->declares(property)) return true;
  for (const auto& p : properties_)
    if (p.name == property) return true;
  return false;
}

}  // namespace platform
