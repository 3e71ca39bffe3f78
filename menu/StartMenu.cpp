#include "menu/StartMenu.h"

#include "platform/core/format.h"
#include "platform/storage/storage.h"

using namespace platform;

namespace {
constexpr const char* kUnlockKey = "_lvlUnlock";
}

std::string StartMenu::entry(int index) const { return prefix + Format::toString(index) + suffix; }

std::string StartMenu::LevelUnlockData() const { return Storage::store().getString(kUnlockKey, entry(0)); }

void StartMenu::setLevelUnlockData(const std::string& value) {
  Storage::store().setString(kUnlockKey, value);
}

bool StartMenu::isLevelUnlocked(int index) const {
  return LevelUnlockData().find(entry(index)) != std::string::npos;
}

void StartMenu::unlockLevel(int index) { setLevelUnlockData(LevelUnlockData() + "," + entry(index)); }
