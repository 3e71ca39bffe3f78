#pragma once
// Replays: the matches a person plays are kept in <data directory>/replays and can be watched
// again exactly (`--replay FILE`, windowed or headless). A run repeats exactly given its seed,
// the content, the store it began with, each frame's duration and the input of each frame, so a
// replay file holds those, for the whole run up to the end of its match (its earlier matches
// play again too; the match line printed is its own).
//
//   auto before = Storage::store().entries();   // before the scene is built
//   ReplayKeeper keeper(input, runner, dataDirectory(dir) / "replays", seed,
//                       contentChecksum(Resources::assetsDirectory()), before);
//   ... every finished match writes NNNNNN-envE.replay, and the folder keeps the last 20 and
//   the best match (the user's largest share) of each environment ...
//   auto replay = loadReplay(file, &error);     // a damaged file: empty, error says why
//   ReplayPlayer player(*replay, input, loop, window);   // then loop.run()
//
// The file is text: a header (format, seed, content checksum, the match, its line without the
// frame time and memory, the store's entries), the frames (platform/input/inputRecord.h), and a
// last line with a checksum of everything before it. The frames hold the window's focus changes
// too, so a match that paused when the player left the window pauses there again on replay.
// Files of the format before (which had no focus changes) still play; later ones are refused.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/app/matchRunner.h"
#include "platform/input/inputRecord.h"
#include "platform/runtime/runtime.h"
#include "platform/storage/storage.h"
#include "platform/window/window.h"

namespace grazers {

struct Replay {
  std::uint32_t seed = 0;
  std::string content;  // contentChecksum() of the assets it was played with
  int match = 0;        // its number in the run, from 1
  int environment = 0;
  bool won = false;
  float share = 0;   // the user's crowd's share at the end
  std::string line;  // its match line, without frame_ms and rss_kb
  std::vector<std::pair<std::string, platform::StoredValue>> store;  // as the run began
  std::vector<platform::RecordedFrame> frames;
};

std::string encodeReplay(const Replay& replay);
std::optional<Replay> decodeReplay(std::string_view text, std::string* error);
// Reads and decodes a replay file; a missing, unreadable, oversized or damaged one gives nothing
// and the reason.
std::optional<Replay> loadReplay(const std::filesystem::path& file, std::string* error);

// A checksum (16 hex digits) of every file under the assets folder, names and bytes.
std::string contentChecksum(const std::filesystem::path& assets);
// A match line without its two tokens that vary from run to run (frame_ms, rss_kb).
std::string stableLine(const std::string& line);
// A store filled with a replay's entries.
void fillStore(platform::KeyValueStore& store, const Replay& replay);

// Removes the replays of `dir` beyond the newest `keepLast`, except the best of each environment.
void pruneReplays(const std::filesystem::path& dir, int keepLast = 20);

// Records a run and writes a replay file when each of its matches ends.
class ReplayKeeper {
 public:
  using Entries = std::map<std::string, platform::StoredValue, std::less<>>;
  // `storeAtStart`: the store's entries before the scene was built.
  ReplayKeeper(platform::InputSystem& input, MatchRunner& runner, std::filesystem::path dir,
               std::uint32_t seed, std::string content, const Entries& storeAtStart);
  // The file the last finished match was written to (empty before one, or when it failed).
  const std::filesystem::path& lastWritten() const { return last_; }

 private:
  void keep(const MatchRunner::Match& match);

  platform::InputRecorder recorder_;
  platform::CallbackList<const MatchRunner::Match&>::Subscription ended_;
  std::filesystem::path dir_;
  Replay header_;
  std::filesystem::path last_;
};

// Plays a replay in the scene: its frame times to the loop, its input to the input system, its
// screen sizes to the window (or, headless, to the screen), from the first frame on; ends the
// loop when the frames run out. The scene must be built at the replay's first screen size.
class ReplayPlayer {
 public:
  ReplayPlayer(const Replay& replay, platform::InputSystem& input, platform::Runtime& loop,
               platform::Window* window);
  ~ReplayPlayer();
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;
  bool ranOut() const { return playback_.finished(); }

 private:
  platform::InputSystem& input_;
  platform::Runtime& loop_;
  platform::InputPlayback playback_;
  platform::CallbackList<>::Subscription frameEnd_;
};

}  // namespace grazers
