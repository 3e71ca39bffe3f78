#pragma once
// Pixel images in memory, PNG files (stb_image / stb_image_write). Rows run bottom-up in memory,
// as the GPU reads and writes them; files are written top-down, as image viewers expect.
#include <string>
#include <vector>

#include "platform/core/color.h"

namespace platform {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Color32> pixels;  // width * height, row 0 at the bottom

  bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
  // Out-of-range reads give transparent black rather than reading past the buffer.
  Color32 at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    return pixels[static_cast<std::size_t>(y) * width + x];
  }
};

// Writes the image as a PNG; false (with the reason in *error) when the image is empty or the
// file cannot be written.
bool writePng(const std::string& path, const Image& image, std::string* error = nullptr);
// Reads a PNG (or any format stb_image knows) into RGBA pixels; an empty image and the reason in
// *error when the file is missing or not an image.
Image readImageFile(const std::string& path, std::string* error = nullptr);

}  // namespace platform
