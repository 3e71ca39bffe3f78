/*
 * Writes a run of matches as a checksummed text file, reads it back, and feeds it to the loop and
 * the input system in place of the clock and the player. ReplayKeeper records from its
 * construction on; at each match end keep combines the run's fixed header with the frames so far,
 * writes the file and prunes the folder. On the way back loadReplay decodes and checks the text,
 * fillStore restores the starting store, and ReplayPlayer supplies the frames. encodeReplay and
 * decodeReplay must agree on the entries and their order, and both rest on the same hash.
 */
#include "game/app/replay.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "platform/core/files.h"
#include "platform/core/log.h"

namespace grazers {

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Format 2 added the focus changes to the frames; a file of format 1 has none and reads the same.
constexpr const char* kMagic = "grazers-replay 2";
constexpr const char* kOlderMagic = "grazers-replay 1";
// A replay of hours of play is tens of megabytes; a larger file is no replay of ours.
constexpr std::uintmax_t kLargest = 512u << 20;

// Passing an earlier result as h continues the hash, so pieces hashed in turn give the same value
// as their joined bytes. Other constants here would make decodeReplay refuse the files already
// kept.
std::uint64_t fnv(std::string_view bytes, std::uint64_t h = 1469598103934665603ull) {
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string hex(std::uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// Store keys and texts may hold anything; in the file they are one token each.
std::string escaped(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    // Spaces and line breaks would split the token, and a bare % would read as an escape, so "a
    // b%" becomes "a%20b%25". As a % in the text turns into %25, the lone "%" below cannot stand
    // for anything but the empty text.
    if (c > 0x20 && c < 0x7f && c != '%') {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out.empty() ? "%" : out;  // a lone "%" is the empty text
}

bool unescaped(std::string_view s, std::string& out) {
  out.clear();
  if (s == "%") return true;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    unsigned v = 0;
    // Both characters after the % must exist and be hex digits: "%4" is too short, and "%4G" stops
    // from_chars one character early. The i += 2 below and the loop's own step then skip all
    // three.
    if (i + 2 >= s.size() ||
        std::from_chars(s.data() + i + 1, s.data() + i + 3, v, 16).ptr != s.data() + i + 3)
      return false;
    out += static_cast<char>(v);
    i += 2;
  }
  return true;
}

template <class Int>
bool toInt(std::string_view t, Int& v) {
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  return ec == std::errc() && p == t.data() + t.size();
}

// Runs of spaces give no empty words. The words are views into line, so they must not outlive its
// text.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  while (!line.empty()) {
    std::size_t end = line.find(' ');
    if (end != 0) out.push_back(line.substr(0, end));
    if (end == std::string_view::npos) break;
    line.remove_prefix(end + 1);
  }
  return out;
}

// The serial number and the header of a file in the replay folder; false for other files.
struct Kept {
  fs::path file;
  long serial = 0;
  int environment = 0;
  float share = 0;
};

bool readKept(const fs::path& file, Kept& k) {
  std::string name = file.filename().string();
  // A name starts with a six-digit serial, so 000012-env1.replay gives 12. The extension check
  // also passes over the .part files that keep writes before renaming them.
  if (file.extension() != ".replay" || name.size() < 8) return false;
  if (!toInt(std::string_view(name).substr(0, 6), k.serial)) return false;
  std::ifstream in(file);
  std::string line;
  // encodeReplay puts the match on the fourth line, so a few lines are enough and the frames are
  // not read. The checksum is not looked at here.
  for (int i = 0; i < 6 && std::getline(in, line); ++i) {
    auto w = words(line);
    if (w.size() == 8 && w[0] == "match") {
      k.file = file;
      std::from_chars(w[7].data(), w[7].data() + w[7].size(), k.share);
      return toInt(w[3], k.environment);
    }
  }
  return false;
}

}  // namespace

std::string stableLine(const std::string& line) {
  std::string out;
  for (std::string_view w : words(line)) {
    if (w.starts_with("frame_ms=") || w.starts_with("rss_kb=")) continue;
    if (!out.empty()) out += ' ';
    out += w;
  }
  return out;
}

std::string contentChecksum(const fs::path& assets) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(assets, fs::directory_options::follow_directory_symlink, ec), end;
       !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), assets, ec));
  // Directory order differs between systems, and the hash depends on order, so the names are
  // sorted first.
  std::sort(files.begin(), files.end());
  std::uint64_t h = fnv("");
  for (const fs::path& f : files) {
    std::ifstream in(assets / f, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    h = fnv(f.generic_string(), h);
    // The zero byte marks where the name ends: file "a" holding "bc" and file "ab" holding "c"
    // hash differently. Its length is given because a plain "\0" would make an empty view.
    h = fnv(std::string_view("\0", 1), h);
    h = fnv(bytes.str(), h);
  }
  return hex(h);
}

std::string encodeReplay(const Replay& r) {
  std::string s = std::string(kMagic) + "\n";
  s += "seed " + std::to_string(r.seed) + "\n";
  s += "content " + r.content + "\n";
  char share[32];
  // Nine significant digits are enough to read the same float back.
  std::snprintf(share, sizeof share, "%.9g", static_cast<double>(r.share));
  s += "match " + std::to_string(r.match) + " env " + std::to_string(r.environment) + " won " +
       (r.won ? "1" : "0") + " share " + share + "\n";
  s += "line " + r.line + "\n";
  for (const auto& [key, value] : r.store) {
    if (const int* i = std::get_if<int>(&value))
      s += "store i " + escaped(key) + " " + std::to_string(*i) + "\n";
    else
      s += "store s " + escaped(key) + " " + escaped(std::get<std::string>(value)) + "\n";
  }
  s += "frames " + std::to_string(r.frames.size()) + "\n";
  s += encodeFrames(r.frames);
  // fnv runs on s before this line is added, so the checksum covers everything up to "end ", as
  // decodeReplay expects.
  s += "end " + hex(fnv(s)) + "\n";
  return s;
}

std::optional<Replay> decodeReplay(std::string_view text, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<Replay> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (!text.starts_with(std::string(kMagic) + "\n") && !text.starts_with(std::string(kOlderMagic) + "\n")) {
    if (text.starts_with("grazers-replay "))
      return fail("it was written by another version of the game (" +
                  std::string(text.substr(0, std::min<std::size_t>(text.find('\n'), 40))) + ")");
    return fail("it is not a replay file");
  }
  // The checksum first: a damaged file is refused whole, whatever part was hit.
  std::size_t endAt = text.rfind("end ");
  // The closing newline is tested before the subtraction below, which therefore cannot drop under
  // zero. The 5 there is "end " plus that newline: with endAt 100 and a size of 121, the 16 digits
  // remain.
  if (endAt == std::string_view::npos || (endAt > 0 && text[endAt - 1] != '\n') || !text.ends_with("\n"))
    return fail("it is damaged (its end is missing)");
  if (text.substr(endAt + 4, text.size() - endAt - 5) != hex(fnv(text.substr(0, endAt))))
    return fail("it is damaged (its checksum does not match)");
  text = text.substr(0, endAt);

  Replay r;
  std::size_t lineNo = 0;
  auto nextLine = [&](std::string_view& line) {
    std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return false;
    line = text.substr(0, end);
    text.remove_prefix(end + 1);
    ++lineNo;
    return true;
  };
  std::string_view line;
  nextLine(line);  // the format line
  bool seed = false, content = false, match = false, lineSeen = false;
  while (nextLine(line)) {
    auto w = words(line);
    auto bad = [&](const char* what) { return fail("header line " + std::to_string(lineNo) + ": " + what); };
    if (w.empty()) return bad("empty");
    if (w[0] == "seed") {
      if (w.size() != 2 || !toInt(w[1], r.seed)) return bad("a bad seed");
      seed = true;
    } else if (w[0] == "content") {
      if (w.size() != 2 || w[1].size() != 16) return bad("a bad content checksum");
      r.content = std::string(w[1]);
      content = true;
    } else if (w[0] == "match") {
      int won = 0;
      if (w.size() != 8 || w[2] != "env" || w[4] != "won" || w[6] != "share" || !toInt(w[1], r.match) ||
          r.match < 1 || !toInt(w[3], r.environment) || !toInt(w[5], won))
        return bad("a bad match");
      r.won = won == 1;
      std::from_chars(w[7].data(), w[7].data() + w[7].size(), r.share);
      match = true;
    } else if (w[0] == "line") {
      // Taken from the raw line after "line ", not from its words, so the spacing inside is kept;
      // a bare "line" gives an empty text.
      r.line = std::string(line.substr(5 < line.size() ? 5 : line.size()));
      lineSeen = true;
    } else if (w[0] == "store") {
      std::string key, value;
      int i = 0;
      if (w.size() != 4 || !unescaped(w[2], key)) return bad("a bad store entry");
      if (w[1] == "i" && toInt(w[3], i))
        r.store.emplace_back(key, i);
      else if (w[1] == "s" && unescaped(w[3], value))
        r.store.emplace_back(key, value);
      else
        return bad("a bad store entry");
    } else if (w[0] == "frames") {
      std::size_t count = 0;
      if (w.size() != 2 || !toInt(w[1], count)) return bad("a bad frame count");
      // Decoding ends with the frames, so the entries needed must come before them. Store entries
      // are not demanded, since a run may begin with an empty store.
      if (!seed || !content || !match || !lineSeen) return bad("the header is incomplete");
      std::string why;
      if (!decodeFrames(text, r.frames, &why, count)) return fail(why);
      if (r.frames.size() != count)
        return fail("it holds " + std::to_string(r.frames.size()) + " frames where its header says " +
                    std::to_string(count));
      if (r.frames.empty() || r.frames.front().screenWidth == 0)
        return fail("its first frame has no screen size");
      return r;
    } else {
      return bad("an unknown entry");
    }
  }
  return fail("it has no frames");
}

std::optional<Replay> loadReplay(const fs::path& file, std::string* error) {
  std::string why;
  auto text = readWholeFile(file, &why, kLargest);
  if (!text) {
    if (error) *error = why;
    return std::nullopt;
  }
  auto r = decodeReplay(*text, &why);
  if (!r && error) *error = "the replay " + file.string() + " cannot be played: " + why;
  return r;
}

void fillStore(KeyValueStore& store, const Replay& replay) {
  // Cleared first, because a key left over from elsewhere was not there when the recorded run
  // began.
  store.deleteAll();
  for (const auto& [key, value] : replay.store) {
    if (const int* i = std::get_if<int>(&value))
      store.setInt(key, *i);
    else
      store.setString(key, std::get<std::string>(value));
  }
}

void pruneReplays(const fs::path& dir, int keepLast) {
  std::vector<Kept> kept;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    Kept k;
    if (it->is_regular_file(ec) && readKept(it->path(), k)) kept.push_back(k);
  }
  // Newest first, which the cut by index below relies on. best points into kept, so the vector
  // must not change after this.
  std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.serial > b.serial; });
  std::map<int, const Kept*> best;  // newest first, so a tie keeps the newer
  for (const Kept& k : kept)
    if (!best.count(k.environment) || k.share > best[k.environment]->share) best[k.environment] = &k;
  // With 23 replays and keepLast 20, indexes 20 to 22 are the oldest three, and each goes unless
  // it is the best of its environment. A negative keepLast counts as 0.
  for (std::size_t i = static_cast<std::size_t>(std::max(keepLast, 0)); i < kept.size(); ++i) {
    if (best[kept[i].environment] == &kept[i]) continue;
    fs::remove(kept[i].file, ec);
  }
}

ReplayKeeper::ReplayKeeper(InputSystem& input, MatchRunner& runner, fs::path dir, std::uint32_t seed,
                           std::string content, const ReplayKeeper::Entries& storeAtStart)
    : recorder_(input), dir_(std::move(dir)) {
  header_.seed = seed;
  header_.content = std::move(content);
  for (const auto& [key, value] : storeAtStart) header_.store.emplace_back(key, value);
  ended_ = runner.onMatchEnd.subscribe([this](const MatchRunner::Match& m) { keep(m); });
}

void ReplayKeeper::keep(const MatchRunner::Match& m) {
  // header_ stays unchanged for the next match. The recorder is not reset either, so the file of
  // match 2 holds the frames of match 1 as well.
  Replay r = header_;
  r.match = m.number;
  r.environment = m.environment;
  r.won = m.won;
  for (const MatchRunner::Crowd& c : m.crowds)
    if (c.identity == "Player") r.share = c.share;
  r.line = stableLine(MatchRunner::line(m));
  r.frames = recorder_.frames();

  std::error_code ec;
  fs::create_directories(dir_, ec);
  long serial = 0;
  for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    Kept k;
    if (readKept(it->path(), k)) serial = std::max(serial, k.serial);
  }
  char name[48];
  std::snprintf(name, sizeof name, "%06ld-env%d.replay", serial + 1, r.environment);
  // Written under another name and renamed once complete, so a write that breaks off leaves no
  // half file ending in .replay. The block closes the stream before the rename.
  fs::path file = dir_ / name, part = dir_ / (std::string(name) + ".part");
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << encodeReplay(r);
    // Pushes the buffered bytes out now, so that a full disk shows in the test below.
    out.flush();
    if (!out) {
      Log::error("replays: cannot write " + part.string() + "; this match is not kept");
      fs::remove(part, ec);
      last_.clear();
      return;
    }
  }
  fs::rename(part, file, ec);
  if (ec) {
    Log::error("replays: cannot keep " + file.string() + ": " + ec.message());
    fs::remove(part, ec);
    last_.clear();
    return;
  }
  last_ = file;
  // The new file has the highest serial, so it is among the newest and stays.
  pruneReplays(dir_);
}

ReplayPlayer::ReplayPlayer(const Replay& replay, InputSystem& input, Runtime& loop, Window* window)
    : input_(input), loop_(loop), playback_(replay.frames) {
  if (window) playback_.onScreen = [window](int w, int h) { window->setSize(w, h); };
  // The loop's own frame time is ignored in favour of the recorded one, since a replay repeats
  // only with the same durations.
  loop_.frameDelta = [this](float) { return playback_.nextDelta(); };
  input_.replayFeed = [this] { return playback_.nextEvents(); };
  frameEnd_ = loop_.endOfFrame.subscribe([this] {
    if (playback_.finished()) loop_.quit();
  });
}

// Both hooks capture this, so they must be gone before the player is.
ReplayPlayer::~ReplayPlayer() {
  loop_.frameDelta = nullptr;
  input_.replayFeed = nullptr;
}

}  // namespace grazers
