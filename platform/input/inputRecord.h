#pragma once
// Recorded input: each frame's duration, the screen size when it changes, and the input events
// the frame applied. Runs that repeat exactly with the same frame times and input (a seeded
// scene) play again from it.
//
//   InputRecorder rec(scene.system<InputSystem>());       // notes every sample from now on
//   std::string text = encodeFrames(rec.frames());
//   std::vector<RecordedFrame> frames;
//   if (!decodeFrames(text, frames, &error)) ...           // a damaged text is refused
//   InputPlayback play(std::move(frames));
//   input.replayFeed = [&] { return play.nextEvents(); };   // after loop.frameDelta gave
//   loop.frameDelta = [&](float) { return play.nextDelta(); };  // the frame its duration
//
// The text has one line per frame: the duration in seconds (exact float digits), then
// "@WxH" when the screen size changed, then the events: "b<button><d|u> x y" (a press or a
// release; "b0uk x y" one that keeps the pointer where it is), "m x y", "t finger <B|M|S|E|C> x y",
// "kd name" / "ku name", "a name value", "o name", gamepad buttons "pd name" / "pu name" and
// axes "x name value", and the app losing and regaining the user, "fl" and "fg". A run of equal
// frames without events is one line, "duration *count".
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/inputSystem.h"

namespace platform {

struct RecordedFrame {
  float delta = 0;
  int screenWidth = 0, screenHeight = 0;  // 0: as before
  std::vector<InputEvent> events;
  bool operator==(const RecordedFrame&) const = default;
};

std::string encodeFrames(const std::vector<RecordedFrame>& frames);
// False, with the line and what is wrong in *error, for anything that is not such a text; at
// most maxFrames frames (a damaged count must not fill memory).
bool decodeFrames(std::string_view text, std::vector<RecordedFrame>& frames, std::string* error,
                  std::size_t maxFrames = 50'000'000);

// Notes every sample of the input system: the frame's duration (Time::unscaledDeltaTime), the
// screen size when it changed, and the events applied.
class InputRecorder {
 public:
  explicit InputRecorder(InputSystem& input);
  const std::vector<RecordedFrame>& frames() const { return frames_; }

 private:
  InputSystem& input_;
  CallbackList<>::Subscription sampled_;
  std::vector<RecordedFrame> frames_;
  int width_ = 0, height_ = 0;
};

// Gives back recorded frames one at a time: nextDelta() for the frame's duration, then
// nextEvents() in its input sample (which also applies a recorded screen size through onScreen,
// and moves on to the next frame).
class InputPlayback {
 public:
  explicit InputPlayback(std::vector<RecordedFrame> frames) : frames_(std::move(frames)) {}
  float nextDelta() const { return next_ < frames_.size() ? frames_[next_].delta : 0.0f; }
  std::vector<InputEvent> nextEvents();
  bool finished() const { return next_ >= frames_.size(); }
  std::size_t played() const { return next_; }
  const std::vector<RecordedFrame>& frames() const { return frames_; }
  // Called with a recorded screen size; the default sets Screen's.
  std::function<void(int, int)> onScreen;

 private:
  std::vector<RecordedFrame> frames_;
  std::size_t next_ = 0;
};

}  // namespace platform
