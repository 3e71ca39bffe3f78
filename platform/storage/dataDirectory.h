#pragma once
// Where the app keeps what it writes between runs (the store, the local analytics log). The
// folder and variable names come from the app description (platform/window/app.h).
#include <filesystem>

namespace platform {

// The first that is given: `explicitDirectory` (a --data-dir option), the app's data directory
// variable, $XDG_DATA_HOME/<dataFolder>, then ~/.local/share/<dataFolder>. Empty values and a relative
// $XDG_DATA_HOME (which the XDG rules call invalid) are skipped; the result is absolute. The
// folder is not created here: its users create it when they first write.
std::filesystem::path dataDirectory(const std::filesystem::path& explicitDirectory = {});

}  // namespace platform
