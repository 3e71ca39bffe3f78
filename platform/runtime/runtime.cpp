#include "platform/runtime/runtime.h"

#include <thread>

#include "platform/core/profiler.h"
#include "platform/runtime/stopSignals.h"
#include "platform/scene/scene.h"

namespace platform {

namespace {
using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The frame's phases as the profiler names them, for a benchmark that reads them with its own.
Profiler::Phase& inputPhase = Profiler::phase("frame.input");
Profiler::Phase& fixedPhase = Profiler::phase("frame.fixed");
Profiler::Phase& updatePhase = Profiler::phase("frame.update");
Profiler::Phase& routinesPhase = Profiler::phase("frame.routines");
Profiler::Phase& latePhase = Profiler::phase("frame.late");
Profiler::Phase& renderPhase = Profiler::phase("frame.render");
}  // namespace

template <class F>
void Runtime::eachSystem(F&& f) {
  // By index: a phase may make a system on first use, which grows the list.
  const auto& systems = scene_.systems();
  // The size is read again on each turn, so a system made during a phase is still called in that
  // phase.
  for (std::size_t i = 0; i < systems.size(); ++i) f(*systems[i]);
}

Runtime::Runtime(Scene& scene, bool headless) : scene_(scene), headless_(headless) {
  // A scene loaded before the first frame starts its level clock at 0.
  resetLevelTime_ = true;
}

void Runtime::frame(float realDelta) {
  advanceClock(realDelta);
  timed(phases_.input, inputPhase, [&] { sampleInput(); });
  timed(phases_.fixed, fixedPhase, [&] { fixedSteps(); });
  timed(phases_.update, updatePhase, [&] { updates(); });
  timed(phases_.routines, routinesPhase, [&] { routinesAndTransitions(); });
  timed(phases_.late, latePhase, [&] { lateUpdates(); });
  const bool loaded = scene_.processPendingLoad();
  if (loaded) resetLevelTime_ = true;
  // A scene loaded just now has run none of its starts: drawn now, it would show what its
  // builder set before its behaviours fill it in. The screen keeps the last frame one frame
  // longer instead.
  if (!loaded) timed(phases_.render, renderPhase, [&] { render(); });
  endOfFrame.raise();
}

template <class F>
void Runtime::timed(double& seconds, Profiler::Phase& profiled, F&& phase) {
  ProfileScope scope(profiled);
  auto start = Clock::now();
  phase();
  seconds = since(start);
}

void Runtime::advanceClock(float realDelta) {
  TimeState& t = Time::state();
  if (realDelta < 0) realDelta = 0;
  t.unscaledDeltaTime = realDelta;
  t.unscaledTime += realDelta;
  t.playTime += std::min(realDelta, t.maximumDeltaTime);
  t.deltaTime = std::min(realDelta, t.maximumDeltaTime) * t.timeScale;
  t.time += t.deltaTime;
  t.smoothDeltaTime =
      t.frameCount == 0 ? t.deltaTime : t.smoothDeltaTime + (t.deltaTime - t.smoothDeltaTime) * 0.2f;
  ++t.frameCount;
  if (resetLevelTime_) {
    t.levelLoadTime = t.time;
    resetLevelTime_ = false;
  }
}

void Runtime::sampleInput() {
  eachSystem([&](FrameSystem& s) { s.sampleInput(); });
}

void Runtime::fixedSteps() {
  TimeState& t = Time::state();
  scene_.runPendingStarts();
  // Fixed steps catch up with the frame's time; the remainder carries over.
  while (t.timeScale > 0 && t.fixedTime + t.fixedDeltaTime <= t.time) {
    t.fixedTime += t.fixedDeltaTime;
    // While this is set, Time::time() and Time::deltaTime() return the fixed step's values, also
    // to the starts run next.
    t.inFixedStep = true;
    scene_.runPendingStarts();
    scene_.forEachLive(&Behaviour::fixedUpdate);
    eachSystem([&](FrameSystem& s) { s.physicsStep(t.fixedDeltaTime); });
    eachSystem([&](FrameSystem& s) { s.triggerContacts(); });
    scene_.flushDestroyed();
    t.inFixedStep = false;
    scene_.runPendingStarts();
  }
  t.inFixedStep = false;
}

void Runtime::updates() {
  scene_.runPendingStarts();
  scene_.forEachLive(&Behaviour::update);
}

void Runtime::routinesAndTransitions() {
  const TimeState& t = Time::state();
  scene_.runPendingStarts();
  // A stopped clock (time scale 0: the game is paused) holds every routine, also those that
  // wait for the next frame, so a paused match resumes exactly where it stopped.
  if (t.timeScale > 0) scene_.scheduler().resumeRoutines(t.frameCount, t.time);
  scene_.scheduler().runInvokes(t.time);
  eachSystem([&](FrameSystem& s) { s.advance(t.deltaTime); });
  scene_.flushDestroyed();
  scene_.runPendingStarts();
}

void Runtime::lateUpdates() {
  const TimeState& t = Time::state();
  eachSystem([&](FrameSystem& s) { s.agents(t.deltaTime); });
  eachSystem([&](FrameSystem& s) { s.animate(t.deltaTime); });
  scene_.forEachLive(&Behaviour::lateUpdate);
  scene_.flushDestroyed();
}

void Runtime::render() {
  if (!headless_) eachSystem([&](FrameSystem& s) { s.render(); });
}

void Runtime::runFrames(int count, float realDelta) {
  for (int i = 0; i < count && !quitRequested_; ++i) frame(realDelta);
}

void Runtime::run(int frameLimit, float fixedDelta) {
  auto last = Clock::now();
  for (int n = 0; !quitRequested_ && (frameLimit <= 0 || n < frameLimit); ++n) {
    if (StopSignals::received()) {
      quitRequested_ = true;
      break;
    }
    auto now = Clock::now();
    float real = static_cast<float>(std::chrono::duration<double>(now - last).count());
    last = now;
    float delta = fixedDelta > 0 ? fixedDelta : (n == 0 ? 0.0f : real);
    frame(frameDelta ? frameDelta(delta) : delta);
    int fps = Time::targetFrameRate();
    if (fps > 0 && fixedDelta <= 0) {
      // Pace to the target; the display's vsync (when on) may hold us back further.
      auto target =
          now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
      std::this_thread::sleep_until(target);
    }
  }
}

void Runtime::applicationQuit() {
  if (quitSent_) return;
  // Set before the call, so a nested applicationQuit() returns at once.
  quitSent_ = true;
  scene_.applicationQuit();
}

}  // namespace platform
