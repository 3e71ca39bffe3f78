// Recorded input: the text gives back every frame bit for bit, runs of quiet frames fold into one
// line, and a damaged text is refused with its line, never half read.
#include "platform/input/inputRecord.h"

#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"
#include "platform/window/app.h"
#include "platform/window/screen.h"

using namespace platform;

namespace {

// Builds a mouse button event; keep marks one whose position is not to move the pointer.
InputEvent button(int b, bool down, Vector2 at, bool keep = false) {
  InputEvent e;
  e.kind = InputEvent::Kind::Button;
  e.button = b;
  e.down = down;
  e.position = at;
  e.keepPosition = keep;
  return e;
}

}  // namespace

// The values are chosen to be hard to print: 0.1, 1e-7 and -1/3 have no exact binary form, so the
// text must carry enough digits to restore the same float. The finger id is negative to test the
// sign.
TEST(InputRecord, EveryKindOfEventComesBackExactly) {
  InputEvent move, touch, key, axis, off, pad, stick, lost, gained;
  // The two focus events differ only in down: false for lost, true for gained.
  lost.kind = gained.kind = InputEvent::Kind::Focus;
  gained.down = true;
  pad.kind = InputEvent::Kind::PadButton;
  pad.button = static_cast<int>(PadButton::DpadLeft);
  pad.down = true;
  stick.kind = InputEvent::Kind::PadAxis;
  stick.button = static_cast<int>(PadAxis::LeftY);
  stick.value = -0.70710677f;
  move.position = {0.1f, 1e-7f};
  touch.kind = InputEvent::Kind::TouchEv;
  touch.finger = -42;
  touch.phase = TouchPhase::Canceled;
  touch.position = {123.456f, -7};
  key.kind = InputEvent::Kind::Key;
  key.key = KeyCode::Space;
  key.down = true;
  axis.kind = InputEvent::Kind::Axis;
  axis.axis = "Horizontal";
  axis.value = -1.0f / 3;
  off.kind = InputEvent::Kind::AxisOff;
  off.axis = "Vertical";
  // A screen size of 0 by 0 means unchanged since the frame before. The three quiet frames in a
  // row fold into one line, while the last one stands alone after a frame with events.
  std::vector<RecordedFrame> frames = {
      {0, 540, 960, {}},
      {1.0f / 60, 0, 0, {}},
      {1.0f / 60, 0, 0, {}},
      {1.0f / 60, 0, 0, {}},
      {0.0171234f, 0, 0, {button(0, true, {270.5f, 480.25f}), move, button(0, false, {3, 4}, true)}},
      {0.3f, 1080, 1920, {touch, key, axis, off, button(2, false, {1, 2})}},
      {0.01f, 0, 0, {pad, stick, lost, gained}},
      {1.0f / 60, 0, 0, {}},
  };
  std::string text = encodeFrames(frames);
  EXPECT_NE(text.find(" *3\n"), std::string::npos) << "three quiet frames on one line:\n" << text;
  std::vector<RecordedFrame> back;
  std::string err;
  ASSERT_TRUE(decodeFrames(text, back, &err)) << err;
  EXPECT_EQ(back, frames);
}

TEST(InputRecord, ADamagedTextIsRefusedWithItsLine) {
  struct Case {
    const char* text;
    const char* says;
  };
  // Each text breaks one rule: a duration must be finite and not negative, a repeat count at least
  // 1 and within the limit, a position finite and in range, an axis within -1..1. A missing final
  // newline counts as a cut-off text, since the last number might have lost digits.
  const Case cases[] = {
      {"0.016\nx\n", "frame line 2: no frame duration"},
      {"0.016\n0.016", "the last line is cut off"},
      {"-1\n", "no frame duration"},
      {"nan\n", "no frame duration"},
      {"0.016 *0\n", "a bad repeat count"},
      {"0.016 *99999999999\n", "a bad repeat count"},
      {"0.016 *2 m 1 2\n", "a repeated frame with events"},
      {"0.016 @0x960\n", "a bad screen size"},
      {"0.016 b0d 1\n", "without its position"},
      {"0.016 b3d 1 2\n", "an unknown event"},
      {"0.016 m 1 inf\n", "a move without its position"},
      {"0.016 m 1 1e9\n", "a move without its position"},
      {"0.016 t 1 X 1 2\n", "a touch phase"},
      {"0.016 kd nosuchkey\n", "a key without a known name"},
      {"0.016 a Horizontal 2\n", "outside -1..1"},
      {"0.016 zz\n", "an unknown event 'zz'"},
      {"0.016 pd nosuchbutton\n", "a gamepad button without a known name"},
      {"0.016 x leftx 1.5\n", "outside -1..1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The list starts with a frame in it, so a decoder that merely added nothing would fail the
    // check for empty.
    std::vector<RecordedFrame> frames{{1, 0, 0, {}}};
    std::string err;
    EXPECT_FALSE(decodeFrames(c.text, frames, &err));
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_TRUE(frames.empty()) << "nothing half read";
  }
  std::vector<RecordedFrame> frames;
  std::string err;
  // The last argument caps the number of frames, here 4 against the 5 asked for, so a short text
  // cannot expand without bound.
  EXPECT_FALSE(decodeFrames("0.016 *5\n", frames, &err, 4)) << "a count beyond the limit";
}

// What a recorder notes plays back into the same input state, frame by frame: the durations to
// the loop, the events to the input system, the screen size to the screen.
TEST(InputRecord, PlaybackGivesTheRecordedFramesBack) {
  // Time and Screen are static, so they are set to a known state before recording and again before
  // playback.
  Time::reset();
  Screen::setSize(400, 800);
  std::vector<RecordedFrame> recorded;
  std::vector<Vector2> seen;
  {
    Scene scene;
    Runtime loop(scene);
    InputSystem& in = scene.system<InputSystem>();
    InputRecorder rec(in);
    in.pointerDown({10, 20});
    loop.frame(0.02f);
    in.pointerMove({30, 40});
    in.key(KeyCode::Space, true);
    loop.frame(0.015f);
    Screen::setSize(800, 400);
    in.pointerUp();
    in.focus(false);
    loop.frame(0.03f);
    // The frames are copied out before the recorder and its scene go at the end of this block.
    recorded = rec.frames();
  }
  ASSERT_EQ(recorded.size(), 3u);
  // The first frame carries the screen size, and later ones only when it changed.
  EXPECT_EQ(recorded[0].screenWidth, 400);
  EXPECT_EQ(recorded[1].screenWidth, 0) << "unchanged";
  EXPECT_EQ(recorded[2].screenWidth, 800);
  EXPECT_FLOAT_EQ(recorded[1].delta, 0.015f);
  EXPECT_EQ(recorded[1].events.size(), 2u);
  EXPECT_EQ(recorded[2].events.size(), 2u) << "the release and the focus loss";

  Time::reset();
  // A size that differs from the recorded ones, so the 800 checked at the end can only come from
  // the playback.
  Screen::setSize(1, 1);
  Scene scene;
  Runtime loop(scene);
  InputSystem& in = scene.system<InputSystem>();
  InputPlayback play(recorded);
  // The input system fetches its events through this feed while the loop runs a frame, so
  // nextDelta below supplies only the duration.
  in.replayFeed = [&] { return play.nextEvents(); };
  in.pointerDown({999, 999});  // calls made while a replay plays are dropped
  std::vector<bool> held;
  std::vector<std::size_t> lostAt;
  auto focusSub = App::focusChanged().subscribe([&](bool has) {
    // A frame already counts as played when its events are applied, so the loss in the third frame
    // notes 3.
    if (!has) lostAt.push_back(play.played());
  });
  while (!play.finished()) {
    loop.frame(play.nextDelta());
    held.push_back(in.getMouseButton(0));
    seen.push_back(in.mousePosition());
  }
  EXPECT_EQ(held, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(lostAt, (std::vector<std::size_t>{3})) << "the focus is lost again in the third frame";
  EXPECT_EQ(seen[1], (Vector2{30, 40}));
  // The recording holds no release of Space, so the key stays down after the last frame.
  EXPECT_TRUE(in.getKey(KeyCode::Space));
  EXPECT_EQ(Screen::width(), 800);
  // The recorded durations add up: 0.02 + 0.015 + 0.03.
  EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.065f);
  Screen::reset();
}
