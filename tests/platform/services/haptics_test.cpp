#include "platform/services/haptics.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

struct Felt {
  Uint16 low, high;
};
std::vector<Felt> felt;

int SDLCALL recordRumble(void*, Uint16 low, Uint16 high) {
  felt.push_back({low, high});
  return 0;
}

// SDL itself stops the motors (0, 0) when a rumbling controller closes.
size_t stops() {
  size_t n = 0;
  for (const Felt& f : felt) n += f.low == 0 && f.high == 0;
  return n;
}

// A controller that SDL itself drives, so the rumble goes through the real SDL path.
int attachVirtualController() {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "test pad";
  desc.Rumble = recordRumble;
  return SDL_JoystickAttachVirtualEx(&desc);
}

class HapticsTest : public testing::Test {
 protected:
  void SetUp() override {
    Haptics::clearRequests();
    felt.clear();
  }
  void TearDown() override { Haptics::shutdown(); }
};

}  // namespace

TEST_F(HapticsTest, EveryRequestIsRecordedWithOrWithoutAController) {
  const std::uint64_t before = Haptics::rumblesDelivered();
  const std::vector<HapticType> asked = {HapticType::MediumImpact, HapticType::HeavyImpact,
                                         HapticType::Success, HapticType::Failure, HapticType::MediumImpact};
  for (HapticType t : asked) Haptics::play(t);
  EXPECT_EQ(Haptics::requests(), asked);
  EXPECT_EQ(Haptics::rumblesDelivered(), before);  // no controller here
  Haptics::clearRequests();
  EXPECT_TRUE(Haptics::requests().empty());
  EXPECT_EQ(toString(HapticType::HeavyImpact), "HeavyImpact");
}

TEST_F(HapticsTest, AnAttachedControllerRumblesAndEachTypeFeelsDifferent) {
  Haptics::play(HapticType::MediumImpact);  // brings the controller subsystem up
  int device = attachVirtualController();
  ASSERT_GE(device, 0) << SDL_GetError();
  ASSERT_TRUE(SDL_IsGameController(device));

  const std::uint64_t before = Haptics::rumblesDelivered();
  for (HapticType t :
       {HapticType::Success, HapticType::Failure, HapticType::HeavyImpact, HapticType::MediumImpact})
    Haptics::play(t);
  EXPECT_EQ(Haptics::rumblesDelivered(), before + 4);
  ASSERT_EQ(felt.size(), 4u);
  for (size_t i = 0; i < felt.size(); ++i) {
    EXPECT_TRUE(felt[i].low > 0 || felt[i].high > 0);
    for (size_t j = 0; j < i; ++j)
      EXPECT_FALSE(felt[i].low == felt[j].low && felt[i].high == felt[j].high) << i << " feels like " << j;
  }
  EXPECT_EQ(felt[2].low, 0xFFFF);  // the heavy impact is the strongest

  // Unplugged: requests go on being recorded and nothing is rumbled or touched.
  ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
  felt.clear();
  Haptics::play(HapticType::Success);
  EXPECT_EQ(felt.size(), stops());
  EXPECT_EQ(Haptics::requests().back(), HapticType::Success);
}

TEST_F(HapticsTest, SdlShutDownUnderneathIsSurvived) {
  Haptics::play(HapticType::Success);
  int device = attachVirtualController();
  ASSERT_GE(device, 0);
  Haptics::play(HapticType::Success);
  ASSERT_EQ(felt.size(), 1u);
  // The window layer quitting SDL takes the controller with it (SDL stops its motors as it goes).
  SDL_Quit();
  Haptics::play(HapticType::Failure);
  EXPECT_EQ(felt.size() - stops(), 1u);
  EXPECT_EQ(Haptics::requests().size(), 3u);
}
