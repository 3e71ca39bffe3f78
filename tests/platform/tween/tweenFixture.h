#pragma once
// A real scene and frame loop driven with frames of 1/8 s, which is exact in binary, so the
// frame on which a transition starts or ends is certain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"
#include "platform/tween/tween.h"

namespace test {

using Journal = std::vector<std::string>;

// A plain value on an object, for transitions through getter and setter.
struct Holder : platform::Component {
  float v = 0;
  platform::Vector2 anchored;  // as a UI element's anchored position
};

class TweenTest : public ::testing::Test {
 protected:
  static constexpr float dt = 0.125f;

  void SetUp() override { platform::Time::reset(); }
  void TearDown() override { platform::Time::reset(); }

  Holder* holder(const std::string& name = "holder") {
    return scene.createObject(name)->addComponent<Holder>();
  }
  // The raw pointer in the closures is safe: the transition only calls them while h lives.
  static platform::Tween floatTo(Holder* h, float end, float duration) {
    return platform::Tween::to(
               h, [h] { return h->v; }, [h](float x) { h->v = x; }, end, duration)
        .setEase(platform::Ease::Linear);
  }
  // Records "name.event@frame" for the usual callbacks.
  platform::Tween watch(platform::Tween t, const std::string& name) {
    return t.onStart([this, name] { note(name + ".start"); })
        .onComplete([this, name] { note(name + ".complete"); })
        .onKill([this, name] { note(name + ".kill"); });
  }
  void note(const std::string& what) {
    journal.push_back(what + "@" + std::to_string(platform::Time::frameCount()));
  }
  void frames(int n) { loop.runFrames(n, dt); }
  platform::TweenLayer& layer() { return scene.system<platform::TweenLayer>(); }

  Journal journal;  // declared first: it outlives the scene
  platform::Scene scene;
  platform::Runtime loop{scene};
};

}  // namespace test
