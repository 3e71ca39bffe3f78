// The saved progress of the match controller: the stored coins, chosen animal, current
// environment and the best share per environment, all in the platform's key-value store.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "match/gameManager.h"
#include "platform/core/format.h"
#include "platform/core/mathf.h"
#include "platform/storage/storage.h"
#include "platform/ui/graphic.h"

using namespace platform;

namespace {

constexpr const char* kCoinsKey = "_coins";
constexpr const char* kAnimalKey = "animalIndex";
constexpr const char* kEnvironmentKey = "_currentEnvironment";
constexpr const char* kBestProgressKey = "playerBestProgress";

// "#" + environment + "=": the start of an environment's field in the best-share record. The
// markers keep environment 1 from matching inside the field of environment 11.
std::string bestKey(int envIndex) { return "#" + std::to_string(envIndex) + "="; }

// The share written in a best-share field: the second piece when the field is split at "=".
// A number that does not read (the record was edited or damaged) counts as no share at all.
float fieldShare(const std::string& field) {
  std::vector<std::string> pieces = Format::split(field, '=');
  if (pieces.size() < 2) return 0;
  std::optional<float> v = Format::parseFloat(pieces[1]);
  return v && std::isfinite(*v) ? *v : 0;
}

}  // namespace

void gameManager::showCoins() {
  if (poopText) poopText->setText(std::to_string(COINS()));
}

int gameManager::COINS() const { return std::max(0, Storage::store().getInt(kCoinsKey)); }
void gameManager::COINS(int value) { Storage::store().setInt(kCoinsKey, std::max(0, value)); }
void gameManager::addCoins(int n) { COINS(Mathf::saturatingAdd(COINS(), n)); }
int gameManager::playerAnimalIndex() const {
  // A stored index no model has (a damaged or hand-edited store) reads as the first animal.
  const int v = Storage::store().getInt(kAnimalKey);
  return v < 0 || (!animals.empty() && v >= static_cast<int>(animals.size())) ? 0 : v;
}
void gameManager::playerAnimalIndex(int value) { Storage::store().setInt(kAnimalKey, value); }
int gameManager::currentEnvironment() const { return Storage::store().getInt(kEnvironmentKey); }
void gameManager::currentEnvironment(int value) { Storage::store().setInt(kEnvironmentKey, value); }
std::string gameManager::playerBestProgress() const { return Storage::store().getString(kBestProgressKey); }
void gameManager::playerBestProgress(const std::string& value) {
  Storage::store().setString(kBestProgressKey, value);
}

void gameManager::setPlayerBestProgress(int envIndex, float progress) {
  std::string r = playerBestProgress();
  const std::string key = bestKey(envIndex);
  bool written = false;
  if (r.find(key) != std::string::npos) {
    std::vector<std::string> fields = Format::split(r, ',');
    for (std::string& f : fields) {
      if (!f.starts_with(key)) continue;
      written = true;
      if (progress > fieldShare(f)) f = key + Format::toString(progress);
    }
    r = Format::join(fields, ",");
  }
  // The key can also occur inside a damaged field that does not start with it; the share then
  // gets a field of its own rather than being lost.
  if (!written) r += "," + key + Format::toString(progress);
  playerBestProgress(r);
}

float gameManager::getPlayerBestProgress(int envIndex) const {
  const std::string r = playerBestProgress();
  const std::string key = bestKey(envIndex);
  if (r.find(key) == std::string::npos) return 0;
  for (const std::string& f : Format::split(r, ','))
    if (f.starts_with(key)) return fieldShare(f);
  return 0;
}
