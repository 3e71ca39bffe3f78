#pragma once
// Time values of the frame loop. Read anywhere through the static accessors; the frame loop
// (Runtime) is the only writer.
namespace platform {

struct TimeState {
  float time = 0;               // start of the current frame, scaled
  float deltaTime = 0;          // this frame's duration, clamped and scaled
  float unscaledDeltaTime = 0;  // real duration, not clamped
  float unscaledTime = 0;
  // The frames' durations as the clock took them (clamped), unscaled, summed in double: a pause
  // of the whole process (a stopped process, a debugger) adds one clamped frame, and the sum goes
  // on growing where the single-precision clocks would stop. For watchdogs.
  double playTime = 0;
  float smoothDeltaTime = 0;  // low-pass filtered deltaTime; not for simulation
  float fixedTime = 0;        // time of the current or last fixed step
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 0.3333333f;
  float timeScale = 1;
  float levelLoadTime = 0;
  int frameCount = 0;
  int targetFrameRate = -1;
  bool inFixedStep = false;
};

class Time {
 public:
  // Inside a fixed step these return the fixed step's values, as physics code expects.
  static float deltaTime() { return s.inFixedStep ? s.fixedDeltaTime : s.deltaTime; }
  static float time() { return s.inFixedStep ? s.fixedTime : s.time; }
  static float fixedDeltaTime() { return s.fixedDeltaTime; }
  static float fixedTime() { return s.fixedTime; }
  static float unscaledDeltaTime() { return s.unscaledDeltaTime; }
  static float unscaledTime() { return s.unscaledTime; }
  static double playTime() { return s.playTime; }
  static float smoothDeltaTime() { return s.smoothDeltaTime; }
  static float timeSinceLevelLoad() { return time() - s.levelLoadTime; }
  static float timeScale() { return s.timeScale; }
  static void setTimeScale(float v) { s.timeScale = v < 0 ? 0 : v; }
  static float maximumDeltaTime() { return s.maximumDeltaTime; }
  static void setMaximumDeltaTime(float v) { s.maximumDeltaTime = v; }
  static int frameCount() { return s.frameCount; }

  // The frame rate the loop paces itself to; -1 (the default) means the display's pace.
  static int targetFrameRate() { return s.targetFrameRate; }
  static void setTargetFrameRate(int fps) { s.targetFrameRate = fps; }

  static TimeState& state() { return s; }
  static void reset() { s = TimeState{}; }

 private:
  static inline TimeState s{};
};

}  // namespace platform
