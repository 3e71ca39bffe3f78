// grazers-icons: draws the launcher icon (game/sandboxes/iconScene.h) with the game's renderer
// in a hidden window and writes it in the hicolor sizes, as OUT/NxN/apps/grazers.png.
// scripts/make-icons runs it under Xvfb; the PNGs it writes are kept in desktop/icons.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/content/content.h"
#include "game/sandboxes/iconScene.h"
#include "platform/core/core.h"
#include "platform/render/image.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"
#include "platform/services/resources.h"
#include "platform/window/window.h"

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>

using namespace platform;

namespace {

// Drawn this large and scaled down, so the small sizes come out smooth rather than jagged.
constexpr int kDrawn = 1024;
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// A round icon: everything outside the disc that fills the square goes transparent, with a
// pixel of soft edge.
void roundOff(Image& img) {
  float r = img.width * 0.5f;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      float dx = x + 0.5f - r, dy = y + 0.5f - r;
      float cover = std::clamp(r - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
      Color32& p = img.pixels[static_cast<std::size_t>(y) * img.width + x];
      p.a = static_cast<std::uint8_t>(std::lround(p.a * cover));
    }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: grazers-icons OUTPUT_DIR   (needs a display; xvfb-run works)\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  App::describe(
      {.name = "Grazers icons", .dataFolder = "grazers", .dataDirectoryVariable = "GRAZERS_DATA_DIR"});
  grazers::Content content = grazers::loadContent();
  if (!content.ok()) {
    std::fprintf(stderr, "grazers-icons: %s\n", content.error.c_str());
    return 1;
  }
  Scene scene;
  Renderer& renderer = scene.system<Renderer>();
  WindowOptions wo;
  wo.width = wo.height = kDrawn;
  wo.hidden = true;
  wo.highDpi = false;
  std::string err;
  auto window = Window::open(wo, &err);
  if (!window || !renderer.useWindow(*window, &err)) {
    std::fprintf(stderr, "grazers-icons: cannot open a window: %s\n", err.c_str());
    return 1;
  }
  Runtime loop(scene, false);
  scene.registerBuilder(0, [&](Scene& s) { grazers::buildIconScene(s, content); });
  scene.loadScene(0);
  scene.processPendingLoad();
  loop.run(3, 1.0f / 60);
  Image frame = renderer.readFrame();
  if (frame.width != kDrawn || frame.height != kDrawn) {
    std::fprintf(stderr, "grazers-icons: the frame came out %dx%d, not %dx%d\n", frame.width, frame.height,
                 kDrawn, kDrawn);
    return 1;
  }
  for (Color32& p : frame.pixels) p.a = 255;
  int status = 0;
  for (int size : kSizes) {
    Image icon;
    icon.width = icon.height = size;
    icon.pixels.resize(static_cast<std::size_t>(size) * size);
    stbir_resize_uint8_srgb(reinterpret_cast<const unsigned char*>(frame.pixels.data()), kDrawn, kDrawn, 0,
                            reinterpret_cast<unsigned char*>(icon.pixels.data()), size, size, 0, 4, 3, 0);
    roundOff(icon);
    std::filesystem::path dir = out / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string file = (dir / "grazers.png").string();
    if (!writePng(file, icon, &err)) {
      std::fprintf(stderr, "grazers-icons: %s\n", err.c_str());
      status = 1;
    } else {
      std::printf("%s\n", file.c_str());
    }
  }
  scene.shutdown();
  return status;
}
