/*
 * Keeps the one list of scenes and the steps that lead from a name to a scene ready to build.
 * findScene picks an entry, prepareScene fills a SceneInputs for it, and the entry's build
 * function then reads that same SceneInputs. Failures come back as a StartProblem, so nothing has
 * been built when one is reported. Building must wait for a successful prepareScene: the prototype
 * builder dereferences in.prototype, which stays empty until its prepare function sets it.
 */
#include "game/app/sceneTable.h"

#include "field/core/levelLayout.h"
#include "game/sandboxes/animalSandbox.h"
#include "game/sandboxes/demoScene.h"
#include "game/sandboxes/environmentView.h"
#include "game/sandboxes/uiSandbox.h"
#include "game/scenes/matchScene.h"
#include "platform/core/files.h"
#include "platform/services/resources.h"

namespace grazers {

using namespace platform;

namespace {

// The field sandbox's level: the file named by --level, else the one that ships in assets/.
std::optional<StartProblem> readSandboxLevel(SceneInputs& in) {
  const Options& opt = in.options;
  std::string error;
  if (!opt.levelFile.empty()) {
    auto t = readWholeFile(opt.levelFile, &error, field::maxLevelBytes);
    if (!t) return StartProblem{error, true};
    // Stripped before the check, so that the mark is not judged as part of the level's first row.
    stripByteOrderMark(*t);
    if (std::string problem = field::levelTextProblem(*t); !problem.empty())
      return StartProblem{"level file " + opt.levelFile + ": " + problem, true};
    // Set only once every check has passed; a refused level leaves in.field as it was.
    in.field.levelText = std::move(*t);
    return std::nullopt;
  }
  // The shipped level goes through the same checks as one named by --level.
  auto file = Resources::find("Levels/sandbox");
  if (!file)
    return StartProblem{"the default level Levels/sandbox.txt is missing from the assets folder " +
                            Resources::assetsDirectory().string(),
                        true};
  auto t = Resources::readFile(*file, &error, field::maxLevelBytes);
  if (!t) return StartProblem{error, true};
  if (std::string problem = field::levelTextProblem(*t); !problem.empty())
    return StartProblem{"level file " + file->string() + ": " + problem, true};
  in.field.levelText = std::move(*t);
  return std::nullopt;
}

std::optional<StartProblem> readPrototypeSettings(SceneInputs& in) {
  std::string error;
  in.prototype = loadPrototypeSettings(error);
  // An empty optional means the settings could not be used, and error then holds the message.
  if (!in.prototype) return StartProblem{error, false};
  return std::nullopt;
}

// The order of the usage's list of scenes.
constexpr SceneEntry kScenes[] = {
    {"game", true, nullptr, [](Scene& s, const SceneInputs& in) { buildMatchScene(s, in.content); }},
    {"demo", false, nullptr, [](Scene& s, const SceneInputs&) { buildDemoScene(s); }},
    {"field", false, readSandboxLevel,
     [](Scene& s, const SceneInputs& in) { buildFieldSandbox(s, in.field); }},
    {"animals", true, nullptr, [](Scene& s, const SceneInputs& in) { buildAnimalSandbox(s, in.content); }},
    {"environment", true, nullptr,
     [](Scene& s, const SceneInputs& in) { buildEnvironmentView(s, in.content, in.options.environment); }},
    {"prototype", false, readPrototypeSettings,
     [](Scene& s, const SceneInputs& in) { buildPrototypeScene(s, *in.prototype); }},
    {"ui", false, nullptr, [](Scene& s, const SceneInputs&) { buildUiSandbox(s); }},
};

}  // namespace

// The span views a table with static storage, so it and the entries stay valid for the whole run.
std::span<const SceneEntry> sceneTable() { return kScenes; }

const SceneEntry* findScene(std::string_view name) {
  for (const SceneEntry& e : kScenes)
    if (e.name == name) return &e;
  return nullptr;
}

std::string sceneNames() {
  std::string out;
  for (const SceneEntry& e : kScenes) {
    if (!out.empty()) out += ", ";
    out += e.name;
  }
  return out;
}

// The scene's own files come first, so a problem there returns before the content is loaded. After
// a problem the inputs may be partly filled and must not be built from.
std::optional<StartProblem> prepareScene(const SceneEntry& entry, SceneInputs& inputs) {
  if (entry.prepare)
    if (auto problem = entry.prepare(inputs)) return problem;
  if (entry.needsContent) {
    // A broken file stops the start here, before anything is built.
    inputs.content = loadContent();
    if (!inputs.content.ok()) return StartProblem{inputs.content.error, false};
  }
  return std::nullopt;
}

}  // namespace grazers
