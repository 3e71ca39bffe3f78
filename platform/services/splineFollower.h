#pragma once
// SplineFollower: moves its object along a smooth curve through control points, at a constant
// speed along the curve's length, facing along it. The curve is a centripetal Catmull-Rom
// spline: it passes through every point and makes no loops or cusps between close ones.
//
//   auto* f = cart->addComponent<SplineFollower>();
//   f->setPoints({{0, 1, 0}, {5, 1, 2}, {10, 1, 0}});   // in the parent's axes by default
//   f->speed = 3;
//   auto sub = f->endReached.subscribe([] { ... });     // once, at the end of the path
//   f->follow = true;                                   // the on/off switch
#include <vector>

#include "platform/core/callbacks.h"
#include "platform/core/vector.h"
#include "platform/scene/behaviour.h"

namespace platform {

class SplineFollower final : public Behaviour {
 public:
  enum class Space { Parent, World };
  enum class Wrap { Once, Loop };

  float speed = 2;      // world units per second along the curve
  bool follow = false;  // moves only while on
  bool rotate = true;   // faces along the curve
  Space space = Space::Parent;
  Wrap wrap = Wrap::Once;

  // Raised when the follower reaches the end: once with Wrap::Once (until it is sent back with
  // setDistance), every lap with Wrap::Loop.
  CallbackList<> endReached;

  const std::vector<Vector3>& points() const { return points_; }
  void setPoints(std::vector<Vector3> points);

  // Length of the curve, and the follower's place along it.
  float length() const;
  float distance() const { return distance_; }
  // Puts the follower at that place (clamped, or wrapped for Loop) and places its object there.
  void setDistance(float d);
  bool atEnd() const { return ended_; }

  // The curve at a distance along it, in the points' space.
  Vector3 evaluatePosition(float distance) const;
  Vector3 evaluateTangent(float distance) const;

  // The object goes to its place on the curve on the first frame, following or not.
  void start() override;
  void update() override;

 private:
  struct Sample {
    int segment;
    float t;
    float length;  // from the start of the curve
  };
  void rebuild() const;
  Vector3 at(int segment, float t) const;
  void locate(float distance, int& segment, float& t) const;
  void place();

  std::vector<Vector3> points_;
  mutable std::vector<Sample> table_;
  mutable bool dirty_ = true;
  float distance_ = 0;
  bool ended_ = false;
};

}  // namespace platform
