#include "platform/render/image.h"

#include <cstring>
#include <limits>

#include "platform/core/files.h"

// Third-party code: its warnings are not ours to fix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
// Static linkage keeps these copies of stb private to this file, so another folder that uses
// stb for something else cannot clash with them.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace platform {

bool writePng(const std::string& path, const Image& image, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (image.empty() || image.pixels.size() != static_cast<std::size_t>(image.width) * image.height)
    return fail("cannot write " + path + ": the image has no pixels");
  std::vector<unsigned char> rows(static_cast<std::size_t>(image.width) * image.height * 4);
  for (int y = 0; y < image.height; ++y) {
    const Color32* src = &image.pixels[static_cast<std::size_t>(image.height - 1 - y) * image.width];
    std::memcpy(&rows[static_cast<std::size_t>(y) * image.width * 4], src,
                static_cast<std::size_t>(image.width) * 4);
  }
  // Encoded in memory and written with every write checked: the library's own file writer does
  // not look at what its writes return.
  int size = 0;
  unsigned char* png =
      stbi_write_png_to_mem(rows.data(), image.width * 4, image.width, image.height, 4, &size);
  if (!png) return fail("cannot write " + path + ": the image could not be encoded");
  bool ok = writeWholeFile(
      path, std::string_view(reinterpret_cast<const char*>(png), static_cast<std::size_t>(size)), error);
  STBIW_FREE(png);
  return ok;
}

Image readImageFile(const std::string& path, std::string* error) {
  auto bytes = readWholeFile(path, error);
  if (!bytes) return {};
  if (bytes->size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    if (error) *error = "cannot read image " + path + ": it is too large";
    return {};
  }
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                              static_cast<int>(bytes->size()), &w, &h, &n, 4);
  if (!data) {
    if (error)
      *error =
          "cannot read image " + path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
    return {};
  }
  Image img;
  img.width = w;
  img.height = h;
  img.pixels.resize(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    std::memcpy(&img.pixels[static_cast<std::size_t>(h - 1 - y) * w],
                data + static_cast<std::size_t>(y) * w * 4, static_cast<std::size_t>(w) * 4);
  stbi_image_free(data);
  return img;
}

}  // namespace platform
