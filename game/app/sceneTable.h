#pragma once
// The scenes the program runs, by the name --scene takes: each with whether it is built from the
// content files, what else it reads before the window opens, and its builder. The options check
// a name against this table and main builds from it; a new scene is one line here.
//
//   const SceneEntry* entry = findScene(options.scene);
//   SceneInputs inputs(options);
//   if (auto problem = prepareScene(*entry, inputs)) fail(problem->message);
//   scene.registerBuilder(0, [&](Scene& s) { entry->build(s, inputs); });
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "game/app/options.h"
#include "game/content/content.h"
#include "game/sandboxes/fieldSandbox.h"
#include "game/sandboxes/prototypeScene.h"
#include "platform/scene/scene.h"

namespace grazers {

// What a scene is built from, read before anything is built.
struct SceneInputs {
  explicit SceneInputs(const Options& o) : options(o) {}

  const Options& options;
  Content content;
  FieldSandboxSettings field;
  std::optional<PrototypeSettings> prototype;
};

// Why a scene cannot start: a bad option (shown with the usage) or a file that cannot be used.
struct StartProblem {
  std::string message;
  bool usage = false;
};

struct SceneEntry {
  std::string_view name;
  // Built from the content files, which are then checked whole before anything is built.
  bool needsContent = false;
  // Reads what the scene needs besides the content; null when it needs nothing.
  std::optional<StartProblem> (*prepare)(SceneInputs&) = nullptr;
  void (*build)(platform::Scene&, const SceneInputs&) = nullptr;
};

// Every scene, the default ("game") first.
std::span<const SceneEntry> sceneTable();
// The scene of that name, or null.
const SceneEntry* findScene(std::string_view name);
// The names in the table's order, separated by ", ".
std::string sceneNames();

// Fills `inputs` for the scene: its own files, then the content when it needs it.
std::optional<StartProblem> prepareScene(const SceneEntry& entry, SceneInputs& inputs);

}  // namespace grazers
