#pragma once
// The content that ships in assets/, loaded once for the tests that build scenes from it.
#include <filesystem>

#include "game/content/content.h"
#include "platform/services/resources.h"

namespace test {

inline const grazers::Content& shippedContent() {
  static const grazers::Content c = [] {
    platform::Resources::setAssetsDirectory(std::filesystem::path(GRAZERS_SOURCE_DIR) / "assets");
    grazers::Content loaded = grazers::loadContent();
    platform::Resources::setAssetsDirectory({});
    return loaded;
  }();
  return c;
}

}  // namespace test
