#pragma once
// platform/core: the value types and small services everything else stands on.
//
//   #include "platform/core/core.h"
//   using namespace platform;
//   Quaternion q = Quaternion::euler(0, 90, 0);   // q * Vector3::forward() == Vector3::right()
//   Random::initState(1); int i = Random::range(0, 3);   // 0, 1 or 2
//   Log::info("hello");  LogCapture cap;  // tests read cap.lines()
//   ChangeJournal j;  j.note(id, Change::Moved);  j.drain(f);   // what changed, per system
//   { ProfileScope t(Profiler::phase("load")); ... }   // timed when a benchmark enables it
//   auto text = readWholeFile(path, &error, limit);  // files.h: every file the program reads
//   double m = median(frameTimes), p99 = percentile(frameTimes, 99);   // orderStats.h
//   float dt = Time::deltaTime();   // time.h: the frame loop (platform/runtime) sets these
//   CallbackList<int> changed; auto sub = changed.subscribe(f); changed(3);   // callbacks.h
//   FrameSystem: what a scene's engine systems implement for the loop's phases (frameSystem.h)
//
// Conventions: left-handed axes (+x right, +y up, +z forward), angles in degrees, column-vector
// matrices stored column-major. Vector equality is approximate (squared distance < 1e-10),
// quaternion equality tests the dot product; `equals` is exact.
#include "platform/core/callbacks.h"
#include "platform/core/changeJournal.h"
#include "platform/core/color.h"
#include "platform/core/files.h"
#include "platform/core/format.h"
#include "platform/core/frameSystem.h"
#include "platform/core/log.h"
#include "platform/core/mathf.h"
#include "platform/core/matrix.h"
#include "platform/core/orderStats.h"
#include "platform/core/profiler.h"
#include "platform/core/quaternion.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/vector.h"
