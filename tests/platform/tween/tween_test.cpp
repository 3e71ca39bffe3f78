/*
 * Drives single transitions through the real frame loop and checks the values they write, the
 * callbacks they fire and when they stop. The usual course is to make a transition through floatTo
 * or a shortcut, wrap it in watch where callbacks matter, run some frames, and compare the value,
 * the journal or the layer's active count. Three suites share one fixture: general behaviour, the
 * shortcuts, and targets lost through a destroy or a reload. The last test does without the
 * fixture, since that would create a scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "tweenFixture.h"

using namespace platform;
using test::Holder;
using test::Journal;

namespace {
using Tweens = test::TweenTest;
using Shortcuts = test::TweenTest;
using DestroyedTargets = test::TweenTest;
}  // namespace

TEST_F(Tweens, ValuesFollowTheirEaseAndLandExactlyOnTheEnd) {
  struct Case {
    Ease ease;
    std::vector<float> expected;  // after each frame, from 0 to 4 over 0.5 s
  };
  // Frames fall at a quarter, half, three quarters and the end; OutQuad at a quarter is 1 - 0.75 *
  // 0.75 = 0.4375.
  const Case cases[] = {
      {Ease::Linear, {1, 2, 3, 4}},
      {Ease::OutQuad, {4 * 0.4375f, 4 * 0.75f, 4 * 0.9375f, 4}},
      {Ease::InOutSine, {4 * 0.1464466f, 2, 4 * 0.8535534f, 4}},
  };
  for (const Case& c : cases) {
    Holder* h = holder();
    Tween t = floatTo(h, 4, 0.5f).setEase(c.ease);
    for (float want : c.expected) {
      frames(1);
      EXPECT_NEAR(h->v, want, 1e-5f) << easeName(c.ease);
    }
    EXPECT_FALSE(t.isActive()) << easeName(c.ease);
  }
  // The default ease is OutQuad, and the end is written exactly even when the arithmetic of
  // from + (to - from) * 1 would not give it, after an overshooting ride.
  Holder* h = holder();
  h->v = 0.1f;
  Tween::to(
      h, [h] { return h->v; }, [h](float x) { h->v = x; }, 0.7f, 0.5f);
  frames(2);
  EXPECT_NEAR(h->v, 0.1f + 0.6f * 0.75f, 1e-6f) << "OutQuad by default";
  Holder* back = holder();
  back->v = 0.1f;
  floatTo(back, 0.7f, 0.5f).setEase(Ease::OutBack);
  float highest = 0;
  // 40 frames are 0.67 s, past the end at 0.5 s, so back->v must rest on 0.7 after a peak near 0.1
  // + 0.6 * 1.1 = 0.76.
  for (int i = 0; i < 40; ++i) {
    loop.frame(1.0f / 60);
    highest = std::max(highest, back->v);
  }
  EXPECT_GT(highest, 0.7f) << "OutBack overshoots";
  EXPECT_EQ(back->v, 0.7f);
  EXPECT_EQ(layer().activeCount(), 0);
}

TEST_F(Tweens, CallbacksRunInOrderAndKillsSkipCompletion) {
  Holder* a = holder("a");
  Tween ta = watch(floatTo(a, 1, 0.25f), "a").onUpdate([&] { note("a.update"); });
  Holder* b = holder("b");
  Tween tb = watch(floatTo(b, 1, 1), "b");
  Holder* c = holder("c");
  Tween tc = watch(floatTo(c, 8, 1), "c");
  Holder* d = holder("d");
  Tween td = floatTo(d, 1, 1);
  // The closure holds a copy of the handle and kills through it while the layer is still running
  // this update; neither a further write nor d.complete may follow.
  td.onUpdate([td] { td.kill(); }).onComplete([&] { note("d.complete"); });

  frames(1);
  // Both kills come between frames and act at once, so the journal shows them in frame 1, before a
  // ends in frame 2.
  tb.kill();
  tc.kill(true);
  EXPECT_EQ(b->v, 0.125f) << "a kill leaves the value where it was";
  EXPECT_EQ(c->v, 8.0f) << "a completing kill jumps to the end";
  frames(1);
  EXPECT_EQ(journal, (Journal{"a.start@1", "a.update@1", "b.start@1", "c.start@1", "b.kill@1", "c.complete@1",
                              "c.kill@1", "a.update@2", "a.complete@2", "a.kill@2"}));
  EXPECT_EQ(d->v, 0.125f) << "killed from its own update";
  tb.kill(true);  // an ended transition ignores everything
  tb.setEase(Ease::OutBack).setDelay(3).onComplete([&] { note("never"); });
  frames(8);
  // Still the ten entries from above: the kill, the setters and the new callback on the ended tb
  // had no effect.
  EXPECT_EQ(journal.size(), 10u);
  EXPECT_FALSE(ta || tb || tc || td);
  EXPECT_EQ(layer().activeCount(), 0);
}

TEST_F(Tweens, StartValueIsReadWhenTheDelayIsOverNotWhenMade) {
  Transform* t = scene.createObject("t")->transform();
  Tween tw = watch(Tween::localMove(t, {10, 0, 0}, 0.5f).setDelay(0.25f), "move");
  t->setLocalPosition({1, 0, 0});
  frames(1);
  EXPECT_FALSE(tw.isPlaying());
  t->setLocalPosition({2, 0, 0});  // moved by someone else during the delay
  // The second frame brings the elapsed time to 0.25 s, exactly the delay, so the start is read
  // but the value has not moved yet. The end follows 0.5 s later, in frame 6.
  frames(1);
  EXPECT_TRUE(tw.isPlaying());
  EXPECT_EQ(t->localPosition(), Vector3(2, 0, 0)) << "starts from where the object is now";
  frames(1);
  EXPECT_NEAR(t->localPosition().x, 2 + 8 * 0.4375f, 1e-5f);
  frames(3);
  EXPECT_EQ(t->localPosition(), Vector3(10, 0, 0));
  EXPECT_EQ(journal, (Journal{"move.start@2", "move.complete@6", "move.kill@6"}));

  // The part of a frame after the delay counts: 0.2 s of delay in 0.25 s leaves 0.05 s.
  Holder* h = holder();
  floatTo(h, 1, 1).setDelay(0.2f);
  frames(2);
  EXPECT_NEAR(h->v, 0.05f, 1e-6f);
}

TEST_F(Tweens, MadeDuringUpdateRunsThatFrameMadeInACallbackWaitsForTheNextPass) {
  struct Starter : Behaviour {
    Holder* h = nullptr;
    void update() override {
      // floatTo is static, so the component can call it without a fixture. Component updates come
      // before the transitions in a frame, so this one gets 0.125 / 0.5, a quarter, in frame 1.
      if (Time::frameCount() == 1) test::TweenTest::floatTo(h, 1, 0.5f);
    }
  };
  Holder* h = holder();
  scene.createObject("s")->addComponent<Starter>()->h = h;
  frames(1);
  EXPECT_EQ(h->v, 0.25f) << "advanced by the frame it was made in";

  Holder* first = holder("first");
  Holder* second = holder("second");
  second->v = 5;
  // The first lasts one frame and makes the second from inside the pass. That pass must not
  // advance the new one, which therefore shows 5 at first and 5.25 a frame later.
  floatTo(first, 1, 0.125f).onComplete([&] { floatTo(second, 6, 0.5f); });
  frames(1);
  EXPECT_EQ(second->v, 5.0f) << "not started in the pass that made it";
  frames(1);
  EXPECT_EQ(second->v, 5.25f);
}

TEST_F(Tweens, TransitionsOnTheSameValueRunSideBySideTheLastMadeWritesLast) {
  Holder* h = holder();
  floatTo(h, 10, 1);
  floatTo(h, -10, 0.5f);
  frames(1);
  // Both started in this pass: the second read its start value after the first had written.
  EXPECT_EQ(h->v, 1.25f + (-10 - 1.25f) * 0.25f);
  // In frame 4 the first writes 5 and the second overwrites it with its end, -10; once the second
  // is gone, the first shows again.
  frames(3);
  EXPECT_EQ(h->v, -10.0f);
  frames(1);
  // The first went on all along from its own start value, 0.
  EXPECT_EQ(h->v, 6.25f);
  frames(3);
  EXPECT_EQ(h->v, 10.0f);
}

TEST_F(Tweens, IgnoringTheTimeScaleRunsOnRealTime) {
  Holder* scaled = holder("scaled");
  Holder* real = holder("real");
  floatTo(scaled, 1, 1);
  floatTo(real, 1, 1).setUpdate(true);
  // From here two frames are 0.25 s of real time but only 0.125 s of scaled time.
  Time::setTimeScale(0.5f);
  frames(2);
  EXPECT_EQ(scaled->v, 0.125f);
  EXPECT_EQ(real->v, 0.25f);
  Time::setTimeScale(0);
  frames(2);
  EXPECT_EQ(scaled->v, 0.125f) << "frozen time holds scaled transitions";
  EXPECT_EQ(real->v, 0.5f);
}

TEST_F(Tweens, SnappingRoundsEveryWrittenComponentToEven) {
  Transform* t = scene.createObject("t")->transform();
  // The last argument of move turns snapping on. Halves go to the even neighbour: 2.5 to 2, 7.5 to
  // 8, -2.5 to -2; rounding away from zero would give 3 and -3.
  Tween::move(t, {10, -5, 3}, 1, true).setEase(Ease::Linear);
  std::vector<Vector3> seen;
  for (int i = 0; i < 4; ++i) {
    loop.frame(0.25f);
    seen.push_back(t->position());
  }
  // Unsnapped: (2.5, -1.25, 0.75), (5, -2.5, 1.5), (7.5, -3.75, 2.25), then the end.
  std::vector<Vector3> want = {{2, -1, 1}, {5, -2, 2}, {8, -4, 2}, {10, -5, 3}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(seen[i].x == want[i].x && seen[i].y == want[i].y && seen[i].z == want[i].z)
        << "frame " << i << ": " << seen[i];
  }
}

TEST_F(Shortcuts, EachWritesItsOwnValue) {
  Transform* parent = scene.createObject("parent")->transform();
  parent->setPosition({10, 0, 0});
  parent->setRotation(Quaternion::euler(0, 90, 0));
  Transform* a = scene.createObject("a", parent)->transform();
  Transform* b = scene.createObject("b", parent)->transform();
  Transform* c = scene.createObject("c")->transform();
  a->setLocalRotation(Quaternion::euler(0, 90, 0));
  // a moves in world space and b in local space under the same turned parent, so mixing up the two
  // would miss one of the ends.
  Tween::move(a, {0, 0, 4}, 0.5f);
  Tween::localMove(b, {0, 0, 4}, 0.5f);
  Tween::localRotate(a, Vector3::zero(), 0.5f).setEase(Ease::OutBack);
  Tween::rotate(b, Quaternion::identity(), 0.5f);
  Tween::scale(c, 3, 0.5f);
  Tween::moveZ(c, 7, 0.5f);
  for (int i = 0; i < 4; ++i) {
    // Passes the current z back so as not to undo moveZ. A moveZ that kept x from its start would
    // end at x = 0 instead of 3.
    c->setPosition({static_cast<float>(i), 2, c->position().z});  // x and y belong to someone else
    frames(1);
  }
  EXPECT_EQ(a->position(), Vector3(0, 0, 4));
  EXPECT_EQ(b->localPosition(), Vector3(0, 0, 4));
  EXPECT_EQ(b->position(), Vector3(14, 0, 0)) << "local (0,0,4) under a parent turned to +x";
  EXPECT_EQ(a->localRotation(), Quaternion::identity());
  EXPECT_EQ(b->rotation(), Quaternion::identity());
  EXPECT_EQ(c->localScale(), Vector3(3, 3, 3));
  EXPECT_EQ(c->position(), Vector3(3, 2, 7)) << "moveZ leaves x and y alone";

  // A fill amount never aims outside [0, 1].
  Holder* fill = holder("fill");
  Holder* drain = holder("drain");
  drain->v = 0.5f;
  auto fillTo = [](Holder* h, float end) {
    return Tween::fillAmount(
        h, [h] { return h->v; }, [h](float x) { h->v = x; }, end, 0.25f);
  };
  // The ends 1.7 and -0.3 are held to 1 and 0. Both fills are over after two frames, when the 2D
  // transition on the same object is half way.
  fillTo(fill, 1.7f);
  fillTo(drain, -0.3f);
  // A 2D value (a UI element's anchored position) eases both components.
  Tween::to(
      fill, [fill] { return fill->anchored; }, [fill](Vector2 p) { fill->anchored = p; }, Vector2{-40, 80},
      0.5f)
      .setEase(Ease::Linear);
  frames(2);
  EXPECT_EQ(fill->v, 1.0f);
  EXPECT_EQ(drain->v, 0.0f);
  EXPECT_EQ(fill->anchored, Vector2(-20, 40));
}

TEST_F(DestroyedTargets, StopSilentlyAndTheirClosuresAreNeverCalledAgain) {
  GameObject* mover = scene.createObject("mover");
  Tween tm =
      watch(Tween::move(mover->transform(), {5, 0, 0}, 1), "mover").onUpdate([&] { note("mover.update"); });
  // These closures hold raw pointers; calling them after the destroy would be a use after
  // free, which the sanitizer build reports.
  Holder* h = holder("h");
  Tween th = watch(floatTo(h, 1, 1), "h");
  Holder* waiting = holder("waiting");
  Tween tw = watch(floatTo(waiting, 1, 1).setDelay(0.5f), "waiting");
  Holder* survivor = holder("survivor");
  Tween ts = floatTo(survivor, 1, 1);

  frames(2);
  // Drops the start and update entries, so anything recorded from here on is a callback that came
  // after the destroy.
  journal.clear();
  // The three are caught in different states: moving with the whole object gone, moving with only
  // the component gone, and still waiting in the delay.
  scene.destroy(mover);
  scene.destroy(h);  // only the component
  scene.destroy(waiting->gameObject());
  frames(1);  // flushed in this frame's fixed steps, before the transitions advance
  EXPECT_FALSE(tm || th || tw);
  EXPECT_TRUE(ts.isActive());
  frames(10);
  EXPECT_EQ(journal, Journal{}) << "no update, completion or kill callbacks";
  EXPECT_EQ(survivor->v, 1.0f);
  tm.setEase(Ease::InBack).setDelay(1).kill(true);  // harmless on a dead handle
  EXPECT_EQ(layer().activeCount(), 0);
}

TEST_F(DestroyedTargets, AReloadKeepsOnlyTransitionsOfSurvivingObjects) {
  Holder* kept = nullptr;
  scene.registerBuilder(0, [](Scene& s) { s.createObject("fresh"); });
  GameObject* keeper = scene.createObject("keeper");
  keeper->dontDestroyOnLoad();
  kept = keeper->addComponent<Holder>();
  Tween tk = floatTo(kept, 1, 1);
  Tween tl = watch(floatTo(holder("local"), 1, 1), "local");
  int freeCalls = 0;
  // A null target ties this transition to no object, so nothing carries it over the load; its
  // onKill must stay silent too.
  Tween tf = Tween::to(
                 nullptr, [&] { return 0.0f; }, [&](float) { ++freeCalls; }, 1, 1)
                 .onKill([&] { note("free"); });
  frames(1);
  int before = freeCalls;
  journal.clear();
  // The load takes effect after the transitions of the next frame have advanced, which is why the
  // free one writes once more.
  scene.loadScene(0);
  frames(1);
  EXPECT_TRUE(tk.isActive());
  EXPECT_FALSE(tl || tf);
  frames(7);
  EXPECT_EQ(kept->v, 1.0f);
  EXPECT_EQ(freeCalls, before + 1) << "ran in the frame of the reload, then never again";
  EXPECT_EQ(journal, Journal{});
}

TEST_F(Tweens, KillingByTargetStopsOnlyThatTargetsTransitions) {
  Holder* a = holder("a");
  Holder* b = holder("b");
  watch(floatTo(a, 1, 1), "a1");
  watch(floatTo(a, 2, 1), "a2");
  watch(floatTo(b, 1, 1), "b");
  frames(1);
  journal.clear();
  EXPECT_EQ(Tween::killTweensOf(a), 2);
  EXPECT_EQ(Tween::killTweensOf(a), 0);
  EXPECT_EQ(journal, (Journal{"a1.kill@1", "a2.kill@1"}));
  EXPECT_EQ(layer().activeCount(), 1);
  // Only b is left. The completing form writes its end value, as kill(true) does on one handle.
  EXPECT_EQ(layer().killAll(true), 1);
  EXPECT_EQ(b->v, 1.0f);
}

TEST_F(Tweens, BadInputGetsASafeResult) {
  LogCapture cap;
  Holder* neg = holder("neg");
  Holder* nan = holder("nan");
  // Negative and NaN durations count as zero, and so does the NaN delay, so both transitions end
  // in the first frame.
  floatTo(neg, 3, -1);
  floatTo(nan, 4, std::nanf("")).setDelay(std::nanf(""));
  EXPECT_FALSE(Tween::move(nullptr, {1, 1, 1}, 1)) << "a missing transform gives an empty handle";
  EXPECT_FALSE(Tween::to(
      nullptr, std::function<float()>(), [](float) {}, 1, 1));
  // A setter that throws is reported; the transition dies, the others go on.
  Holder* ok = holder("ok");
  // Made before ok and so updated before it; the exception must not break the pass, or ok would
  // not reach 1 after two frames.
  Tween bad = Tween::to(
      nullptr, [] { return 0.0f; }, [](float) { throw std::runtime_error("boom"); }, 1, 1);
  floatTo(ok, 1, 0.25f).onComplete([] { throw std::runtime_error("late"); });
  frames(1);
  EXPECT_EQ(neg->v, 3.0f) << "a negative duration ends at once";
  EXPECT_EQ(nan->v, 4.0f);
  EXPECT_FALSE(bad.isActive());
  frames(1);
  EXPECT_EQ(ok->v, 1.0f);
  EXPECT_TRUE(cap.contains("boom"));
  EXPECT_TRUE(cap.contains("late"));
  EXPECT_EQ(layer().activeCount(), 0);
}

TEST(TweensWithoutAScene, GiveEmptyHandles) {
  // Stops here if an earlier test left its scene behind, as the checks below mean nothing with a
  // scene present.
  ASSERT_EQ(Scene::current(), nullptr);
  LogCapture cap;
  float v = 0;
  Tween t = Tween::to(
      nullptr, [&] { return v; }, [&](float x) { v = x; }, 1, 1);
  EXPECT_FALSE(t);
  // Setters and kill accept an empty handle and pass it along, so a chain like this one needs no
  // check at each step.
  t.setEase(Ease::OutBack).onComplete([] {}).kill();
  EXPECT_FALSE(Sequence::create().append(t));
  EXPECT_TRUE(cap.contains("no scene"));
}
