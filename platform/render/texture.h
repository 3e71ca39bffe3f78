#pragma once
// Textures: images the GPU samples. Texture2D holds its pixels on the CPU and is uploaded when
// its version changes; RenderTexture lives on the GPU only and is drawn into (by a camera or by
// the immediate-mode calls in immediate.h). Both are shared by pointer (TexturePtr), so a
// material, a camera and a behaviour can hold the same one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/render/image.h"

namespace platform {

static_assert(sizeof(Color32) == 4, "pixels are uploaded as packed RGBA8");

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Repeat, Clamp };

class Texture {
 public:
  virtual ~Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // Unique for the life of the process; GPU caches key on it.
  std::uint64_t id() const { return id_; }
  virtual bool isRenderTexture() const { return false; }

  std::string name;
  FilterMode filterMode = FilterMode::Bilinear;
  WrapMode wrapMode = WrapMode::Repeat;

  // Textures larger than this on either side are refused (clamped, with an error log).
  static constexpr int maxSize = 8192;

 protected:
  Texture(int w, int h);
  int width_;
  int height_;

 private:
  std::uint64_t id_;
};

class Texture2D final : public Texture {
 public:
  // A w x h image filled with `fill`; sizes are clamped to 1..maxSize.
  Texture2D(int w, int h, Color32 fill = {255, 255, 255, 255});
  explicit Texture2D(const Image& image);
  // Reads an image file; null (with the reason in *error) when it cannot be read.
  static std::shared_ptr<Texture2D> load(const std::string& path, std::string* error = nullptr);
  // A shared 1x1 white texture: what an unset texture slot samples.
  static const std::shared_ptr<Texture2D>& white();

  Color32 getPixel(int x, int y) const;
  // Out-of-range writes are ignored. Call apply() to have the change uploaded.
  void setPixel(int x, int y, Color32 c);
  // Replaces every pixel; a vector of the wrong size is refused with an error log.
  void setPixels(std::vector<Color32> pixels);
  const std::vector<Color32>& pixels() const { return pixels_; }
  // Marks the pixels changed, so the next frame uploads them.
  void apply();
  std::uint64_t version() const { return version_; }

 private:
  std::vector<Color32> pixels_;
  std::uint64_t version_ = 1;
};

class RenderTexture final : public Texture {
 public:
  // A colour target with a depth buffer; sizes are clamped to 1..maxSize.
  RenderTexture(int w, int h);
  bool isRenderTexture() const override { return true; }

  // The target that immediate-mode drawing and clearing go to (null: the screen), in the
  // current scene's renderer.
  static std::shared_ptr<RenderTexture> active();
  static void setActive(std::shared_ptr<RenderTexture> target);
};

using TexturePtr = std::shared_ptr<Texture>;
using Texture2DPtr = std::shared_ptr<Texture2D>;
using RenderTexturePtr = std::shared_ptr<RenderTexture>;

}  // namespace platform
