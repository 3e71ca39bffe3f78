/*
 * Distance travelled is turned into a point on the curve through a table of sampled lengths.
 * Setting points marks that table stale, and length() or locate() rebuilds it on demand, even from
 * const calls, since it is mutable. Each frame update() advances distance_, then place() has
 * locate() find the segment and parameter, at() evaluate the curve there, and the transform take
 * the result.
 */
#include "platform/services/splineFollower.h"

#include <algorithm>
#include <cmath>

#include "platform/core/quaternion.h"
#include "platform/core/time.h"
#include "platform/scene/gameObject.h"

namespace platform {

namespace {
// The length table keeps a sample every few centimetres of chord, so the speed along the curve
// stays within a fraction of a percent of the set one.
constexpr float kSampleSpacing = 0.02f;
}  // namespace

void SplineFollower::setPoints(std::vector<Vector3> points) {
  points_ = std::move(points);
  // Must be set before length() is called, so that the clamp uses the new curve and not the old
  // table.
  dirty_ = true;
  distance_ = std::clamp(distance_, 0.0f, length());
}

// Centripetal Catmull-Rom (Barry and Goldman's form) over points i-1 .. i+2, the ends mirrored.
Vector3 SplineFollower::at(int segment, float t) const {
  const int n = static_cast<int>(points_.size());
  if (n == 0) return Vector3::zero();
  if (n == 1) return points_[0];
  const Vector3 p1 = points_[segment], p2 = points_[segment + 1];
  const Vector3 p0 = segment > 0 ? points_[segment - 1] : p1 * 2.0f - p2;
  const Vector3 p3 = segment + 2 < n ? points_[segment + 2] : p2 * 2.0f - p1;
  // Knot steps are the square root of the distance between points. The floor of 1e-4 keeps
  // coincident points from giving equal knots, which mix() would divide by.
  auto knot = [](Vector3 a, Vector3 b) { return std::max(std::sqrt(Vector3::distance(a, b)), 1e-4f); };
  const float t0 = 0, t1 = t0 + knot(p0, p1), t2 = t1 + knot(p1, p2), t3 = t2 + knot(p2, p3);
  const float u = t1 + (t2 - t1) * t;
  auto mix = [](Vector3 a, Vector3 b, float ta, float tb, float x) {
    return a * ((tb - x) / (tb - ta)) + b * ((x - ta) / (tb - ta));
  };
  const Vector3 a1 = mix(p0, p1, t0, t1, u), a2 = mix(p1, p2, t1, t2, u), a3 = mix(p2, p3, t2, t3, u);
  const Vector3 b1 = mix(a1, a2, t0, t2, u), b2 = mix(a2, a3, t1, t3, u);
  return mix(b1, b2, t1, t2, u);
}

void SplineFollower::rebuild() const {
  dirty_ = false;
  table_.clear();
  const int segments = static_cast<int>(points_.size()) - 1;
  if (segments < 1) return;
  float total = 0;
  Vector3 last = points_[0];
  table_.push_back({0, 0, 0});
  for (int s = 0; s < segments; ++s) {
    const float chord = Vector3::distance(points_[s], points_[s + 1]);
    // A chord of 0.1 asks for 7.5, so 8 samples, and is raised to 16; the upper bound keeps a very
    // long segment from filling the table.
    const int samples = std::clamp(static_cast<int>(std::ceil(chord * 1.5f / kSampleSpacing)), 16, 4096);
    for (int k = 1; k <= samples; ++k) {
      float t = static_cast<float>(k) / samples;
      Vector3 p = at(s, t);
      total += Vector3::distance(p, last);
      last = p;
      table_.push_back({s, t, total});
    }
  }
}

float SplineFollower::length() const {
  if (dirty_) rebuild();
  return table_.empty() ? 0 : table_.back().length;
}

void SplineFollower::locate(float d, int& segment, float& t) const {
  if (dirty_) rebuild();
  segment = 0;
  t = 0;
  if (table_.size() < 2) return;
  d = std::clamp(d, 0.0f, table_.back().length);
  // Starting at the second entry guarantees that it - 1 exists, even for d = 0. With samples at
  // length 1.0 (t 0.5) and 1.4 (t 0.75), d = 1.2 gives f = 0.5 and t = 0.625.
  auto it = std::lower_bound(table_.begin() + 1, table_.end(), d,
                             [](const Sample& s, float v) { return s.length < v; });
  if (it == table_.end()) --it;
  const Sample& b = *it;
  const Sample& a = *(it - 1);
  const float span = b.length - a.length;
  const float f = span > 0 ? (d - a.length) / span : 0;
  // That sample has t = 1 in its own segment, which is the same point as t = 0 in the next one.
  const float ta = a.segment == b.segment ? a.t : 0;  // a sample that closes the previous segment
  segment = b.segment;
  t = ta + (b.t - ta) * f;
}

Vector3 SplineFollower::evaluatePosition(float d) const {
  if (points_.size() < 2) return points_.empty() ? Vector3::zero() : points_[0];
  int s;
  float t;
  locate(d, s, t);
  return at(s, t);
}

Vector3 SplineFollower::evaluateTangent(float d) const {
  if (points_.size() < 2) return Vector3::forward();
  const float len = length();
  // The direction is the difference of two points up to h either side of d; at the ends the clamp
  // makes it one-sided.
  const float h = std::min(0.01f, len * 0.5f);
  const float a = std::clamp(d - h, 0.0f, len), b = std::clamp(d + h, 0.0f, len);
  Vector3 v = evaluatePosition(b) - evaluatePosition(a);
  return v.sqrMagnitude() > 0 ? v.normalized() : Vector3::forward();
}

void SplineFollower::setDistance(float d) {
  const float len = length();
  if (wrap == Wrap::Loop && len > 0) {
    // On a curve of length 10, 23 becomes 3 and -3 becomes 7, because fmod keeps the sign of d.
    d = std::fmod(d, len);
    if (d < 0) d += len;
  }
  distance_ = std::clamp(d, 0.0f, len);
  // Recomputed on each call, so moving back from the end lets update() run again, while jumping to
  // the end stops it without raising endReached.
  ended_ = wrap == Wrap::Once && distance_ >= len && !points_.empty();
  place();
}

void SplineFollower::place() {
  Vector3 p = evaluatePosition(distance_);
  Transform* t = transform();
  if (space == Space::Parent)
    t->setLocalPosition(p);
  else
    t->setPosition(p);
  if (rotate && points_.size() >= 2) {
    Vector3 dir = evaluateTangent(distance_);
    if (space == Space::Parent && t->parent()) dir = t->parent()->transformDirection(dir);
    t->setRotation(Quaternion::lookRotation(dir));
  }
}

void SplineFollower::start() {
  if (!points_.empty()) place();
}

void SplineFollower::update() {
  if (!follow || points_.empty() || ended_) return;
  const float len = length();
  float d = distance_ + speed * Time::deltaTime();
  if (wrap == Wrap::Loop) {
    bool lapped = len > 0 && d >= len;
    distance_ = len > 0 ? std::fmod(d, len) : 0;
    place();
    if (lapped) endReached.raise();
    return;
  }
  distance_ = std::min(d, len);
  place();
  if (distance_ >= len) {
    // Set before the event is raised, so a handler that calls setDistance(0) restarts the path and
    // its change is not overwritten.
    ended_ = true;
    endReached.raise();
  }
}

}  // namespace platform
