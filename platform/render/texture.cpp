/*
 * Gives each texture a size within limits and an id of its own, and keeps the pixels of 2D
 * textures in one row-by-row array. Pixel edits change just that array; apply() then raises the
 * version that tells the renderer to upload it again.
 */
#include "platform/render/texture.h"

#include "platform/core/log.h"

namespace platform {

namespace {
// Counts from 1, so the first texture gets id 1.
std::uint64_t nextTextureId() {
  static std::uint64_t counter = 0;
  return ++counter;
}
// Logs and corrects instead of failing: 10000 becomes 8192, and 0 or a negative side becomes 1.
int clampSide(int v, const char* what) {
  if (v >= 1 && v <= Texture::maxSize) return v;
  Log::error(std::string("Texture ") + what + " " + std::to_string(v) + " is out of range 1.." +
             std::to_string(Texture::maxSize) + "; clamped");
  return v < 1 ? 1 : Texture::maxSize;
}
}  // namespace

Texture::Texture(int w, int h)
    : width_(clampSide(w, "width")), height_(clampSide(h, "height")), id_(nextTextureId()) {}

Texture2D::Texture2D(int w, int h, Color32 fill) : Texture(w, h) {
  // Uses the clamped members, not w and h, so the array always matches the texture's real size.
  pixels_.assign(static_cast<std::size_t>(width_) * height_, fill);
}

Texture2D::Texture2D(const Image& image)
    : Texture(image.empty() ? 1 : image.width, image.empty() ? 1 : image.height) {
  // Pixels are copied only when they fit exactly. An image whose side was clamped has a different
  // row length, so the texture is filled with white instead; an empty image gives one white pixel.
  if (!image.empty() && image.width == width_ && image.height == height_ &&
      image.pixels.size() == static_cast<std::size_t>(width_) * height_)
    pixels_ = image.pixels;
  else
    pixels_.assign(static_cast<std::size_t>(width_) * height_, Color32{255, 255, 255, 255});
}

std::shared_ptr<Texture2D> Texture2D::load(const std::string& path, std::string* error) {
  Image img = readImageFile(path, error);
  if (img.empty()) return nullptr;
  // Checked before construction, because the constructor would clamp the size and lose the
  // picture.
  if (img.width > maxSize || img.height > maxSize) {
    if (error) *error = "image " + path + " is larger than " + std::to_string(maxSize) + " pixels";
    return nullptr;
  }
  auto t = std::make_shared<Texture2D>(img);
  t->name = path;
  return t;
}

const std::shared_ptr<Texture2D>& Texture2D::white() {
  static const std::shared_ptr<Texture2D> w = [] {
    auto t = std::make_shared<Texture2D>(1, 1);
    t->name = "white";
    return t;
  }();
  return w;
}

// Outside the texture this reads as transparent black. Inside, x 3, y 2 at width 10 is index 2 *
// 10 + 3 = 23.
Color32 Texture2D::getPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Texture2D::setPixel(int x, int y, Color32 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y) * width_ + x] = c;
}

void Texture2D::setPixels(std::vector<Color32> pixels) {
  if (pixels.size() != static_cast<std::size_t>(width_) * height_) {
    Log::error("Texture2D::setPixels: " + std::to_string(pixels.size()) + " pixels given for a " +
               std::to_string(width_) + "x" + std::to_string(height_) + " texture; ignored");
    return;
  }
  // The version is untouched here, so apply() must follow, as after setPixel().
  pixels_ = std::move(pixels);
}

// One call after a batch of edits is enough.
void Texture2D::apply() { ++version_; }

RenderTexture::RenderTexture(int w, int h) : Texture(w, h) {
  filterMode = FilterMode::Bilinear;
  // Clamping stops bilinear samples at one edge from blending in the opposite edge.
  wrapMode = WrapMode::Clamp;
}

}  // namespace platform
