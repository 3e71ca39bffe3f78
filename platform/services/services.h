#pragma once
// platform/services: what the game asks of the world outside the scene.
//
//   auto words = Resources::loadJson<WordList>("Texts/Words");         // resources.h, json.h
//   Haptics::play(HapticType::HeavyImpact);                            // haptics.h
//   Analytics::gameAnalytics().addProgressionEvent(ProgressionStatus::Complete, "Level_07");
//   Analytics::appMetrics().reportEvent("level_finish", params);       // analytics.h
//   cart->addComponent<SplineFollower>()->setPoints(path);             // splineFollower.h
//
// - Resources: text files under the assets folder by extension-less path; JSON records whose
//   members are named like their fields (PLATFORM_JSON_RECORD), with errors that say where.
// - Haptics: a game-controller rumble when one is attached; every request recorded.
// - Analytics: game-analytics, app-metrics, social SDK and app-tracking interfaces behind one
//   backend: LocalAnalytics (JSON lines in <data directory>/events.jsonl) or RecordingAnalytics
//   (memory, the default until main installs another). Nothing goes over the network.
// - SplineFollower: moves an object along a curve through points, with an end-reached event.
#include "platform/services/analytics.h"
#include "platform/services/haptics.h"
#include "platform/services/json.h"
#include "platform/services/localAnalytics.h"
#include "platform/services/recordingAnalytics.h"
#include "platform/services/resources.h"
#include "platform/services/splineFollower.h"
