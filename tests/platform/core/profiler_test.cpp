/*
 * Checks that timed scopes and explicit counts add to a named phase while profiling is on. Phases
 * live in program-wide state, so the test resets them before measuring.
 */
#include "platform/core/profiler.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform;

TEST(Profiler, PhasesCountOnlyWhileEnabledNestAndKeepTheirPlace) {
  Profiler::Phase& outer = Profiler::phase("test.outer");
  Profiler::Phase& inner = Profiler::phase("test.inner");
  Profiler::reset();
  Profiler::setEnabled(false);
  {
    ProfileScope t(outer);
    Profiler::count(inner, 3);
  }
  EXPECT_EQ(outer.calls, 0) << "off: nothing is counted";
  EXPECT_EQ(inner.calls, 0);

  Profiler::setEnabled(true);
  for (int i = 0; i < 2; ++i) {
    ProfileScope t(outer);
    // Destroyed before t, so the inner time lies within the outer time.
    ProfileScope u(inner);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  Profiler::count(inner, 3);
  Profiler::setEnabled(false);
  EXPECT_EQ(outer.calls, 2);
  // Two scopes plus the explicit count of 3.
  EXPECT_EQ(inner.calls, 5);
  EXPECT_GE(outer.seconds, inner.seconds) << "a phase holds the whole time of its scopes";
  // Two sleeps of 2 ms should give about 4 ms; the bound leaves some slack.
  EXPECT_GT(inner.seconds, 0.003);

  // Many phases later, the references taken first still name the same phases.
  for (int i = 0; i < 100; ++i) Profiler::phase("test.more" + std::to_string(i));
  EXPECT_EQ(&Profiler::phase("test.outer"), &outer);
  EXPECT_EQ(outer.name, "test.outer");
  Profiler::reset();
  EXPECT_EQ(outer.calls, 0);
  EXPECT_EQ(outer.seconds, 0);
}
