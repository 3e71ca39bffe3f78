#pragma once
// Materials: a shader plus named float, colour and texture values. Renderers that share one
// Material object are drawn together in batches; a renderer's material() makes it its own copy
// (as a game does before changing one object's look), which then draws on its own.
//
//   auto stone = std::make_shared<Material>(Shaders::toon());
//   stone->setColor("_Color", {0.5f, 0.5f, 0.55f});
//   renderer->setSharedMaterial(stone);                        // every tile drawn in one batch
//   chosenRenderer->material()->setFloat("_Outline", 0.25f);   // this renderer only
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/shader.h"
#include "platform/render/texture.h"

namespace platform {

class Material {
 public:
  // A material for `shader` (the unlit texture shader when null), starting from the shader's
  // declared property defaults.
  explicit Material(ShaderPtr shader = nullptr);
  Material(const Material& other);
  Material& operator=(const Material&) = delete;

  std::string name;

  const ShaderPtr& shader() const { return shader_; }
  // Keeps values of properties the new shader also declares; adds its other defaults.
  void setShader(ShaderPtr shader);

  // Values may be set for any name; the shader reads those it declares. Reading a name that
  // was never set gives 0, clear black or null.
  void setFloat(std::string_view property, float value);
  float getFloat(std::string_view property) const;
  void setColor(std::string_view property, Color value);
  Color getColor(std::string_view property) const;
  void setTexture(std::string_view property, TexturePtr texture);
  TexturePtr getTexture(std::string_view property) const;
  // True when the shader declares the property or a value was set for it.
  bool hasProperty(std::string_view property) const;

  // The main colour ("_Color").
  Color color() const { return getColor("_Color"); }
  void setColor(Color c) { setColor("_Color", c); }

  struct Property {
    std::string name;
    PropertyType type;
    float floatValue = 0;
    Color colorValue;
    TexturePtr texture;
  };
  const std::vector<Property>& properties() const { return properties_; }

  // Bumped on every change.
  std::uint64_t version() const { return version_; }

 private:
  Property* slot(std::string_view name, PropertyType type);
  const Property* lookup(std::string_view name, PropertyType type) const;

  ShaderPtr shader_;
  std::vector<Property> properties_;  // a handful per material: a linear scan beats hashing
  std::uint64_t version_ = 1;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace platform
