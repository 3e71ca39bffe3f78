/*
 * Tests input scripts, the timed text commands that stand in for a player. ScriptedInput::parse()
 * or load() turns text into events sorted by time, InputSystem::play() takes them, and each
 * Runtime frame delivers those whose time has come. A Recorder behaviour notes what update()
 * reads, so the replay tests compare what a game would see, frame by frame. The remaining tests
 * cover refused text and files, where the error must name the line or the path.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/input/input.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"
#include "platform/window/screen.h"
#include "support/freshState.h"

using namespace platform;

namespace {

using Fresh = test::FreshTest;

// One line per frame of what the game could read.
struct Sample {
  int frame;
  bool held, down, up;
  Vector2 position;
  float h, v;
  bool space;
};

class Recorder : public Behaviour {
 public:
  // One entry for each update(), so the first frame is at index 0.
  std::vector<Sample> samples;
  void update() override {
    Vector3 p = Input::mousePosition();
    samples.push_back({Time::frameCount(),
                       Input::getMouseButton(0),
                       Input::getMouseButtonDown(0),
                       Input::getMouseButtonUp(0),
                       {p.x, p.y},
                       Input::getAxis("Horizontal"),
                       Input::getAxis("Vertical"),
                       Input::getKey(KeyCode::Space)});
  }
};

}  // namespace

using Scripts = Fresh;

TEST_F(Scripts, ReplayDeliversEachEventOnTheFrameItsTimeIsReached) {
  std::string err;
  // The text starts with a line break, so its first line is empty; blank lines, comment lines and
  // comments after a command are all accepted.
  auto script = ScriptedInput::parse(R"(
# a press, a glide while held, a release, a tap, a key and a held axis
0.1  down 100 200
0.2  move 300 200 0.5     # reaches x = 300 at 0.7 s
0.8  up
1.0  tap 50% 25%
1.0  key down space
1.1  key up space
1.2  axis Horizontal -0.5
1.5  axis Horizontal off
)",
                                     &err);
  ASSERT_TRUE(script) << err;
  // This is the time of the last command; the glide is over long before, at 0.7 s.
  EXPECT_DOUBLE_EQ(script->duration(), 1.5);

  Scene scene;
  Runtime loop(scene);
  auto* rec = scene.createObject("rec")->addComponent<Recorder>();
  scene.system<InputSystem>().joystickEnabled = false;  // look at the pointer and axes alone
  scene.system<InputSystem>().play(*script);
  // The run lasts 2 s, past the end of the script, so that playing() can be seen to turn false.
  loop.runFrames(100, 0.02f);  // frame n starts at n * 0.02 s
  // Takes a frame number counted from 1 and shifts it to the index; vector::at throws if the run
  // was too short.
  auto at = [&](int frame) { return rec->samples.at(frame - 1); };
  EXPECT_FALSE(at(4).held);
  EXPECT_TRUE(at(5).down) << "0.1 s is reached by frame 5";
  EXPECT_EQ(at(5).position, (Vector2{100, 200}));
  EXPECT_EQ(at(10).position, (Vector2{100, 200})) << "the glide starts at 0.2 s";
  // Frame 23 is at 0.46 s, 0.26 s into a glide of 0.5 s, so x = 100 + 200 * 0.52 = 204.
  EXPECT_NEAR(at(23).position.x, 100 + 200 * (0.46f - 0.2f) / 0.5f, 1e-2f) << "halfway along the glide";
  EXPECT_EQ(at(35).position, (Vector2{300, 200})) << "and there at 0.7 s";
  EXPECT_TRUE(at(35).held);
  EXPECT_TRUE(at(40).up) << "released at 0.8 s, where it was";
  EXPECT_EQ(at(40).position, (Vector2{300, 200}));
  EXPECT_TRUE(at(50).down && at(50).up && !at(50).held) << "a tap is a press and a release in one frame";
  EXPECT_EQ(at(50).position, (Vector2{270, 240})) << "percentages of the 540 x 960 screen";
  EXPECT_TRUE(at(50).space);
  EXPECT_FALSE(at(55).space);
  // Frame 59 is at 1.18 s, just before the axis command at 1.2 s. The value then holds without
  // being repeated until the off command at 1.5 s, which is frame 75.
  EXPECT_EQ(at(59).h, 0);
  EXPECT_EQ(at(60).h, -0.5f);
  EXPECT_EQ(at(74).h, -0.5f);
  EXPECT_EQ(at(75).h, 0);
  EXPECT_FALSE(scene.system<InputSystem>().playing());
}

TEST_F(Scripts, TheSameScriptReplaysTheSameFramesEveryRun) {
  auto script = ScriptedInput::parse("0 down 10 10\n0.3 move 200 300 0.4\n0.9 up\n1.0 tap 5 5\n");
  ASSERT_TRUE(script);
  auto run = [&] {
    // The clock is shared between scenes, so without a reset the second run would start where the
    // first one stopped.
    Time::reset();
    Scene scene;
    Runtime loop(scene);
    auto* rec = scene.createObject("rec")->addComponent<Recorder>();
    scene.system<InputSystem>().play(*script);
    loop.runFrames(80, 1.0f / 60);
    std::vector<std::tuple<bool, bool, bool, float, float, float, float>> out;
    for (const auto& s : rec->samples)
      out.emplace_back(s.held, s.down, s.up, s.position.x, s.position.y, s.h, s.v);
    return out;
  };
  // The floats are compared exactly, with no tolerance: a replay has to give the same bits, not
  // merely close values. The joystick is left on, so its axes are covered as well.
  EXPECT_EQ(run(), run());
}

TEST_F(Scripts, BadLinesAreRefusedWithTheirLineNumber) {
  struct Case {
    const char* text;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"0.5 prss 1 2", "line 1: unknown command 'prss'"},
      {"# fine\n\nsoon down 1 2", "line 3: 'soon' is not a time in seconds"},
      {"-1 down 1 2", "line 1: '-1' is not a time in seconds"},
      {"nan down 1 2", "line 1: 'nan' is not a time in seconds"},
      {"1", "line 1: a command must follow the time"},
      {"1 down 5", "line 1: down needs X and Y"},
      {"1 down x 5", "line 1: down needs X and Y"},
      {"1 up 5", "line 1: up takes an optional X and Y"},
      {"1 move 1 2 -3", "line 1: '-3' is not a glide time in seconds"},
      {"1 key down banana", "line 1: unknown key 'banana'"},
      {"1 key press space", "line 1: key needs 'down' or 'up' and a key name"},
      {"1 axis Horizontal 2", "line 1: axis value '2' is not in [-1, 1]"},
      {"1 axis Horizontal", "line 1: axis needs a name and a value (or 'off')"},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_FALSE(ScriptedInput::parse(c.text, &err)) << c.text;
    // The message is searched for inside the error, since other text may stand around it.
    EXPECT_NE(err.find(c.message), std::string::npos) << c.text << " -> " << err;
  }
  // Here press and release serve as other words for down and up. Both at 1 s move ahead of the up
  // at 2 s, yet each event keeps the line number it was written on.
  auto ok = ScriptedInput::parse("2 up\n1 press 1 2 # out of order is fine\n1 release\n");
  ASSERT_TRUE(ok);
  ASSERT_EQ(ok->events().size(), 3u);
  EXPECT_EQ(ok->events()[0].kind, ScriptedEvent::Kind::Down) << "sorted by time, ties in line order";
  EXPECT_EQ(ok->events()[1].kind, ScriptedEvent::Kind::Up);
  EXPECT_EQ(ok->events()[2].line, 1);
}

TEST_F(Scripts, LoadReadsAFileAndNamesTheFileInItsErrors) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run side by side from writing to the same file.
  fs::path path = fs::temp_directory_path() / ("grazers_input_" + std::to_string(::getpid()) + ".txt");
  {
    std::ofstream out(path);
    // The inner block closes the stream, so the text is on disk before load() opens the file.
    out << "0 down 1 1\r\n0.5 up\r\n";  // Windows line ends too
  }
  std::string err;
  auto s = ScriptedInput::load(path.string(), &err);
  ASSERT_TRUE(s) << err;
  EXPECT_EQ(s->events().size(), 2u);
  {
    std::ofstream out(path);
    out << "0 down 1 1\n0.5 hover\n";
  }
  EXPECT_FALSE(ScriptedInput::load(path.string(), &err));
  EXPECT_NE(err.find(path.string() + ": input script line 2"), std::string::npos) << err;
  // Binary bytes in a bad word are not echoed raw.
  {
    std::ofstream out(path, std::ios::binary);
    out << "0 \x01\x9b[2J\xff" << std::string(200, 'z') << "\n";
  }
  EXPECT_FALSE(ScriptedInput::load(path.string(), &err));
  // Each byte outside printable ASCII turns into one question mark, while the printable ones
  // between them stay. The long run of z is cut short, as the length limit below shows.
  EXPECT_NE(err.find("unknown command '??[2J?zzz"), std::string::npos) << err;
  EXPECT_LT(err.size(), 200u) << err;
  for (char c : err) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << err;
  // A byte-order mark before the first line, as some editors write.
  {
    std::ofstream out(path, std::ios::binary);
    // The literal is split because a hex escape takes in as many hex digits as follow: joined up,
    // the 0 of 0.5 would become part of the last escape.
    out << "\xEF\xBB\xBF"
        << "0.5 down 1 1\n";
  }
  s = ScriptedInput::load(path.string(), &err);
  ASSERT_TRUE(s) << err;
  EXPECT_EQ(s->events().size(), 1u);
  fs::remove(path);
  EXPECT_FALSE(ScriptedInput::load(path.string(), &err));
  EXPECT_NE(err.find("input script: cannot read " + path.string()), std::string::npos) << err;
  // A directory is not an empty script.
  EXPECT_FALSE(ScriptedInput::load(fs::temp_directory_path().string(), &err));
  EXPECT_NE(err.find("is a directory"), std::string::npos) << err;
}
