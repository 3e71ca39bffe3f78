/*
 * Runs sequences through a real scene loop and checks where their items land on the timeline. The
 * tests build a timeline, advance it by frames and mostly compare the journal, whose entries carry
 * the frame number, so order and time are checked together. Later tests cover what bends or
 * interrupts a timeline: large steps, destroyed targets, kills and refused items. Frame numbers go
 * on counting within a test, so a second part begins where the first stopped.
 */
#include <gtest/gtest.h>

#include "tweenFixture.h"

using namespace platform;
using test::Holder;
using test::Journal;

namespace {
using Sequences = test::TweenTest;
}  // namespace

TEST_F(Sequences, PlaceAppendJoinIntervalAndCallbackOnOneTimeline) {
  Holder* a = holder("a");
  Holder* b = holder("b");
  Holder* c = holder("c");
  // append places at the end so far, join at the start of the item placed before it, and the
  // interval only moves the end: 1 + 0.25 + 0.5 = 1.75.
  Sequence s = Sequence::create()
                   .append(watch(floatTo(a, 1, 1.0f), "A"))  // [0, 1]
                   .join(watch(floatTo(b, 1, 0.5f), "B"))    // [0, 0.5]
                   .appendInterval(0.25f)                    // D = 1.25
                   .append(watch(floatTo(c, 1, 0.5f), "C"))  // [1.25, 1.75]
                   .appendCallback([&] { note("cb"); })      // at 1.75
                   .onComplete([&] { note("seq.complete"); });
  EXPECT_EQ(s.duration(), 1.75f);
  frames(4);  // 0.5 s
  EXPECT_EQ(a->v, 0.5f);
  EXPECT_EQ(b->v, 1.0f);
  frames(6);  // 1.25 s: C has just been reached
  // An item starts with no time elapsed when the timeline just reaches it: C.start is in frame 10
  // but its value is still 0. Two frames later it is at 0.25 / 0.5, half way.
  EXPECT_EQ(c->v, 0.0f);
  frames(2);
  EXPECT_EQ(c->v, 0.5f);
  frames(4);
  EXPECT_EQ(journal,
            (Journal{"A.start@1", "B.start@1", "B.complete@4", "B.kill@4", "A.complete@8", "A.kill@8",
                     "C.start@10", "C.complete@14", "C.kill@14", "cb@14", "seq.complete@14"}));
  EXPECT_FALSE(s.isActive());
  EXPECT_EQ(layer().activeCount(), 0);
}

TEST_F(Sequences, InsertJoinAndDelaysShiftPlacement) {
  struct Case {
    float sequenceDelay;
    int shift;  // frames
  };
  for (Case k : {Case{0, 0}, Case{0.5f, 4}}) {
    journal.clear();
    // In the second round ten frames have passed, so base is 10 + 4 = 14 and the callback at 0.25
    // s is expected in frame 16.
    int base = Time::frameCount() + k.shift;
    Sequence s = Sequence::create()
                     .insert(0.5f, watch(floatTo(holder(), 1, 0.25f), "D"))            // [0.5, 0.75]
                     .join(watch(floatTo(holder(), 1, 0.25f), "E"))                    // [0.5, 0.75]
                     .append(watch(floatTo(holder(), 1, 0.25f).setDelay(0.25f), "F"))  // [1.0, 1.25]
                     .join(watch(floatTo(holder(), 1, 0.25f), "G"))                    // at L = 1.0
                     .insertCallback(0.25f, [&] { note("cb"); })
                     .setDelay(k.sequenceDelay)
                     .onComplete([&] { note("end"); });
    // The delay of F counts, as it moves F from 0.75 to 1.0 and G with it; the delay of the
    // sequence itself does not.
    EXPECT_EQ(s.duration(), 1.25f);
    frames(10 + k.shift);
    // cb was added late but comes first, for time decides; items with the same start keep the
    // order in which they were added.
    std::vector<std::pair<const char*, int>> want = {
        {"cb", 2},         {"D.start", 4},     {"E.start", 4}, {"D.complete", 6}, {"D.kill", 6},
        {"E.complete", 6}, {"E.kill", 6},      {"F.start", 8}, {"G.start", 8},    {"F.complete", 10},
        {"F.kill", 10},    {"G.complete", 10}, {"G.kill", 10}, {"end", 10}};
    Journal expected;
    for (auto& [what, frame] : want)
      expected.push_back(std::string(what) + "@" + std::to_string(base + frame));
    EXPECT_EQ(journal, expected) << "sequence delay " << k.sequenceDelay;
  }
}

TEST_F(Sequences, NestedTransitionsReadTheirStartWhenTheTimelineReachesThem) {
  // The collect flight: fly near the counter, become its child there, then settle onto it.
  Transform* counter = scene.createObject("counter")->transform();
  counter->setPosition({10, 5, 0});
  Transform* t = scene.createObject("coin")->transform();
  t->setLocalScale({0.5f, 0.5f, 0.5f});
  t->setLocalRotation(Quaternion::euler(0, 90, 0));
  Sequence::create()
      .append(Tween::move(t, {4, 0, 0}, 0.5f).onComplete([&] { t->setParent(counter, true); }))
      .join(Tween::localMove(t, Vector3::zero(), 0.5f).setDelay(0.5f))
      .join(Tween::localRotate(t, Quaternion::identity(), 0.5f))
      .join(Tween::scale(t, 1, 0.5f))
      .onComplete([&] { note("landed"); });
  // At 0.5 s the move completes first and its callback changes the parent; only then may the local
  // move read its start. World (4, 0, 0) under a parent at (10, 5, 0) is local (-6, -5, 0); read
  // before the callback, the start would be (4, 0, 0).
  frames(4);
  EXPECT_EQ(t->parent(), counter);
  EXPECT_EQ(t->position(), Vector3(4, 0, 0)) << "the local move started from the new local position";
  EXPECT_EQ(t->localPosition(), Vector3(-6, -5, 0));
  EXPECT_EQ(t->localScale(), Vector3(0.5f, 0.5f, 0.5f)) << "joined at the delayed place, 0.5 s";
  frames(4);
  EXPECT_EQ(t->position(), Vector3(10, 5, 0));
  EXPECT_EQ(t->localRotation(), Quaternion::identity());
  EXPECT_EQ(t->localScale(), Vector3(1, 1, 1));
  EXPECT_EQ(journal, Journal{"landed@8"});

  // Chained moves: the second starts where the first ended, not where the object was at first.
  Transform* u = scene.createObject("u")->transform();
  Sequence::create()
      .append(Tween::move(u, {2, 0, 0}, 0.5f).setEase(Ease::Linear))
      .append(Tween::move(u, {2, 2, 0}, 0.5f).setEase(Ease::Linear));
  // 0.75 s is half way through the second move. Had it kept the position from its creation as the
  // start, x would be 1 here.
  frames(6);
  EXPECT_EQ(u->position(), Vector3(2, 1, 0));
}

TEST_F(Sequences, OneLargeUpdateRunsEveryPassedItemInTimelineOrder) {
  // Lets the 5 s frame below through whole, so the 2 s timeline is passed in one update.
  Time::setMaximumDeltaTime(10);
  Holder* a = holder("a");
  Holder* b = holder("b");
  Sequence::create()
      .append(watch(floatTo(a, 1, 1), "A"))
      .appendCallback([&] { note("cb1"); })
      .append(watch(floatTo(b, 1, 1), "B"))
      .insertCallback(0.5f, [&] { note("cb0"); })
      .appendCallback([&] { note("cb2"); })
      .onComplete([&] { note("end"); });
  loop.frame(5);
  // Items run by their start time, and one that is passed runs to its end before the next: cb0 at
  // 0.5 s comes after all of A, which began at 0 and ends at 1 s.
  EXPECT_EQ(journal, (Journal{"A.start@1", "A.complete@1", "A.kill@1", "cb0@1", "cb1@1", "B.start@1",
                              "B.complete@1", "B.kill@1", "cb2@1", "end@1"}));
  EXPECT_EQ(a->v, 1.0f);
  EXPECT_EQ(b->v, 1.0f);
}

TEST_F(Sequences, ANestedTransitionWhoseTargetIsGoneIsSkipped) {
  GameObject* doomed = scene.createObject("doomed");
  Holder* h = holder();
  Sequence s = Sequence::create()
                   .append(watch(Tween::move(doomed->transform(), {1, 0, 0}, 0.5f), "doomed"))
                   .append(watch(floatTo(h, 1, 0.5f), "h"))
                   .appendCallback([&] { note("cb"); })
                   .onComplete([&] { note("end"); });
  frames(1);
  scene.destroy(doomed);
  frames(8);
  // The lost item ends without complete or kill, but its 0.5 s stay on the timeline, so h still
  // starts in frame 4.
  EXPECT_EQ(journal, (Journal{"doomed.start@1", "h.start@4", "h.complete@8", "h.kill@8", "cb@8", "end@8"}));

  // Tied to an object itself, the whole sequence dies with it, later callbacks included.
  journal.clear();
  GameObject* owner = scene.createObject("owner");
  Sequence::create()
      .append(watch(floatTo(holder(), 1, 0.5f), "x"))
      .appendCallback([&] { note("never"); })
      .setTarget(owner)
      .onComplete([&] { note("never"); });
  frames(1);
  scene.destroy(owner);
  frames(8);
  // Nine frames went before, so x starts in frame 10. Its own holder still lives; it stops because
  // the sequence's target is gone.
  EXPECT_EQ(journal, Journal{"x.start@10"});
  EXPECT_EQ(layer().activeCount(), 0);
}

TEST_F(Sequences, KillStopsTheTimelineAndACompletingKillRunsItToTheEnd) {
  Holder* a = holder("a");
  Holder* b = holder("b");
  Sequence stopped = Sequence::create().append(floatTo(a, 1, 1)).appendCallback([&] { note("never"); });
  stopped.onKill([&] { note("stopped.kill"); });
  Sequence done = Sequence::create()
                      .append(watch(floatTo(b, 1, 1), "B"))
                      .appendCallback([&] { note("cb"); })
                      .onComplete([&] { note("done"); });
  frames(2);
  stopped.kill();
  // Runs the rest of B, the callback and the completion inside this call, so all of them carry
  // frame 2.
  done.kill(true);
  frames(8);
  EXPECT_EQ(a->v, 0.25f);
  EXPECT_EQ(b->v, 1.0f);
  EXPECT_EQ(journal, (Journal{"B.start@1", "stopped.kill@2", "B.complete@2", "B.kill@2", "cb@2", "done@2"}));

  // An empty sequence, or one of callbacks only, completes on its first update.
  journal.clear();
  Sequence::create().onComplete([&] { note("empty"); });
  Sequence::create().appendCallback([&] { note("only"); }).onComplete([&] { note("callbacks"); });
  frames(1);
  EXPECT_EQ(journal, (Journal{"empty@11", "only@11", "callbacks@11"}));
}

TEST_F(Sequences, RefuseWhatTheyCannotPlace) {
  LogCapture cap;
  Holder* h = holder();
  Tween running = floatTo(h, 1, 1);
  frames(1);
  Sequence s = Sequence::create().append(running);  // already running on its own
  EXPECT_EQ(s.duration(), 0.0f);
  EXPECT_TRUE(running.isActive()) << "a refused transition goes on by itself";

  Tween nested = floatTo(holder(), 1, 1);
  Sequence first = Sequence::create().append(nested);
  Sequence second = Sequence::create().append(nested).append(first);
  EXPECT_EQ(second.duration(), 1.0f) << "took the first sequence, not its nested transition";
  first.append(second);  // a cycle
  first.append(first);
  Tween dead = floatTo(holder(), 1, 1);
  dead.kill();
  Sequence third = Sequence::create().append(dead);
  EXPECT_EQ(third.duration(), 0.0f);
  frames(1);
  second.append(floatTo(holder(), 1, 0.5f));  // second has started
  EXPECT_EQ(second.duration(), 1.0f);
  // The six are: running, nested for the second time, second into first, first into itself, the
  // dead handle, and the append after the start.
  EXPECT_EQ(cap.count("ignored"), 6);
  frames(8);
  EXPECT_EQ(layer().activeCount(), 0);
}
