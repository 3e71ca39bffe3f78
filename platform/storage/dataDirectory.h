#pragma once
// Where the game keeps what it writes between runs (the store, the local analytics log).
#include <filesystem>

namespace platform {

// The first that is given: `explicitDirectory` (the --data-dir option), $GRAZERS_DATA_DIR,
// $XDG_DATA_HOME/grazers, then ~/.local/share/grazers. Empty values and a relative
// $XDG_DATA_HOME (which the XDG rules call invalid) are skipped; the result is absolute. The
// folder is not created here: its users create it when they first write.
std::filesystem::path dataDirectory(const std::filesystem::path& explicitDirectory = {});

}  // namespace platform
