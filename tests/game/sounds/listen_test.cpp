// Tests that listen: whole matches of the shipped game, their sound captured in game time. Every
// event is heard where it happens, nothing clips, and a seeded run writes the same file twice.
#include "listen.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

using namespace listen;

namespace {

const float ceilingFs = Mixer::ceiling + 1.0f / 32768;

std::string bytesOf(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(Listen, ASeededRunWritesTheSameWavTwice) {
  auto dir = test::makeTempDir("listen-twice");
  auto run = [&](const std::string& name) {
    std::string wav = (dir / name).string();
    std::string cmd = std::string(GRAZERS_EXE) +
                      " --headless --autoplay --matches 1 --dt 0.0166667 --seed 7" + " --data-dir " +
                      (dir / (name + ".data")).string() + " --audio-out " + wav + " >/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return bytesOf(wav);
  };
  std::string a = run("a.wav"), b = run("b.wav");
  EXPECT_GT(a.size(), 44u + 48000u * 4 * 20);  // a match is more than twenty seconds
  EXPECT_TRUE(a == b) << "the two runs' captures differ";
  std::filesystem::remove_all(dir);
}

TEST(Listen, ACaptureThatCannotBeWrittenStopsTheStartWithAMessage) {
  std::string cmd = std::string(GRAZERS_EXE) +
                    " --headless --frames 5 --data-dir /tmp --audio-out /nonexistent-dir/x.wav 2>&1";
  std::FILE* p = popen(cmd.c_str(), "r");
  ASSERT_TRUE(p);
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  int status = pclose(p);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(out.find("cannot write /nonexistent-dir/x.wav"), std::string::npos) << out;
}

// Music off, so that what is heard is the events alone: each shows energy where it starts, the
// stretches where nothing has started for a while are silent, and nothing clips.
TEST(Listen, EveryEventIsHeardWhereItHappensAndSilenceElsewhere) {
  Heard h = play(3, [](test::ShippedMatch& m) { switches(m, true, false); });
  ASSERT_EQ(h.matches.size(), 3u);
  bool won = false, lost = false;
  for (const auto& m : h.matches) (m.won ? won : lost) = true;
  const struct {
    const char* cue;
    bool expected;
  } events[] = {{soundCue::munch, true}, {soundCue::pop, true},       {soundCue::diamond, true},
                {soundCue::coin, true},  {soundCue::clockTick, true}, {soundCue::win, won},
                {soundCue::lose, lost},  {soundCue::click, true}};
  for (const auto& e : events) {
    SCOPED_TRACE(e.cue);
    auto at = h.startsOf(e.cue);
    if (!e.expected) {
      EXPECT_TRUE(at.empty());
      continue;
    }
    ASSERT_FALSE(at.empty()) << "never played";
    for (double t : at) {
      EXPECT_GT(h.rms(t, t + 0.03), 0.01f) << "at " << t;
      EXPECT_LE(h.peak(t, t + 0.5), ceilingFs) << "at " << t;
    }
  }
  // The last five seconds of each match that ran out of time: five ticks a second apart.
  auto ticks = h.startsOf(soundCue::clockTick);
  ASSERT_FALSE(ticks.empty());
  ASSERT_EQ(ticks.size() % 5, 0u);
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    if (i % 5 == 0) continue;
    EXPECT_NEAR(ticks[i] - ticks[i - 1], 1.0, 0.02) << i;
  }

  // Silence wherever no voice started in the 1.7 s before (the longest sound is 1.6 s).
  std::vector<double> all;
  for (const auto& s : h.starts) all.push_back(h.seconds(s.frame));
  double quiet = 0;
  for (double from = 0.5; from + 0.1 < h.length(); from += 0.1) {
    auto next = std::lower_bound(all.begin(), all.end(), from - 1.7);
    if (next != all.end() && *next < from + 0.1) continue;
    EXPECT_EQ(h.peak(from, from + 0.1), 0.0f) << "at " << from;
    quiet += 0.1;
  }
  EXPECT_GT(quiet, 2.0);  // the menu and the ready screen are quiet
  EXPECT_LE(h.peak(0, h.length()), ceilingFs);
}

// The autopilot keeps out of fights, so the slam is raised where the fights raise it.
// A slam raised where the fights raise it, at a moment of the test's choosing.
TEST(Listen, ASlamIsHeardWhenItHappens) {
  std::uint64_t at = 0;
  Heard h = play(1, {}, [&](test::ShippedMatch& m) {
    gameManager* gm = m.gm();
    if (at || !gm || !gm->gameStarted || Time::timeSinceLevelLoad() < 3) return;
    at = Audio::mixer().framesRendered();
    gm->PlayBodySlamParticle(gm->player ? gm->player->position() : Vector3::zero());
  });
  ASSERT_NE(at, 0u);
  bool heard = false;
  for (double t : h.startsOf(soundCue::slam))
    if (std::fabs(t - h.seconds(at)) < 0.1) {
      heard = true;
      EXPECT_GT(h.rms(t, t + 0.05), 0.03f);
    }
  EXPECT_TRUE(heard);
}

// Everything on, over two whole matches: the limiter keeps the sum at -1 dBFS or under.
TEST(Listen, TheWholeMixStaysUnderMinusOneDecibel) {
  Heard h = play(2);
  float peak = h.peak(0, h.length());
  EXPECT_LE(peak, ceilingFs);
  EXPECT_GT(peak, 0.3f);
  EXPECT_GT(h.rms(0, h.length()), 0.01f);
}

TEST(Listen, EachBusSwitchedOffLeavesTheOther) {
  // Effects off: only the music, whose loops peak at 0.3.
  Heard music = play(1, [](test::ShippedMatch& m) { switches(m, false, true); });
  EXPECT_FALSE(music.startsOf(soundCue::pop).empty());
  EXPECT_LE(music.peak(0.05, music.length()), 0.31f);
  EXPECT_GT(music.rms(1, music.length()), 0.005f);
  // Both off: silence after the first few ms of the switch's ramp.
  Heard none = play(1, [](test::ShippedMatch& m) { switches(m, false, false); });
  EXPECT_EQ(none.peak(0.05, none.length()), 0.0f);
}
