#pragma once
// A test that starts from the process-wide state a fresh program has: the clock at zero, the
// portrait default screen, and the seeded random sequence. Tests in one program share that
// state, so a test that runs after another sees what it left behind unless it starts fresh.
#include <gtest/gtest.h>

#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/window/screen.h"

namespace test {

inline void resetProcessState() {
  platform::Time::reset();
  platform::Screen::reset();
  platform::Random::initState(1);
}

struct FreshTest : ::testing::Test {
  void SetUp() override { resetProcessState(); }
};

}  // namespace test
