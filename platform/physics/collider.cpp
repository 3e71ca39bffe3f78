/*
 * Keeps each collider's registration with the physics world in step with its state, and turns its
 * local settings into a world-space shape. Enabling, activation and removal only set flags and
 * then go through updateMembership, which alone decides on joining or leaving. An entry_ of 0 or
 * more means registered, and the calls that pass changes on to the world are guarded by it.
 * Setters store their value and call shapeChanged; each subclass's buildShape computes the shape
 * from the matrix it is given and ends with finishBounds.
 */
#include "platform/physics/collider.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/core/matrix.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world.h"
#include "platform/scene/scene.h"

namespace platform {

namespace {

std::uint64_t nextSerial() {
  static std::uint64_t counter = 0;
  return ++counter;
}

Vector3 column(const Matrix4x4& m, int c) { return {m.m(0, c), m.m(1, c), m.m(2, c)}; }

// Column lengths are the axis scales, whatever the rotation and without their sign.
float largestScale(const Matrix4x4& m) {
  return std::fmax(column(m, 0).magnitude(), std::fmax(column(m, 1).magnitude(), column(m, 2).magnitude()));
}

}  // namespace

Collider::Collider() : serial_(nextSerial()) {}

Collider::~Collider() {
  if (world_ && entry_ >= 0) world_->removeCollider(this);
}

void Collider::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  updateMembership();
}

void Collider::setIsTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  if (entry_ >= 0) world_->triggerChanged(this);
}

// Compares what should be with what is and acts only on a difference, so it can be called
// repeatedly. Leaving goes through world_, the world that was joined, because scene() may already
// be null by then.
void Collider::updateMembership() {
  bool want = enabled_ && active_ && !removed_ && gameObject() && scene();
  if (want && entry_ < 0) {
    scene()->system<PhysicsWorld>().addCollider(this);
  } else if (!want && entry_ >= 0) {
    world_->removeCollider(this);
  }
}

void Collider::onActivationChanged(bool activeInHierarchy) {
  active_ = activeInHierarchy;
  updateMembership();
}

void Collider::onRemoved() {
  // Set before the update so that the collider leaves now and a later activation cannot bring it
  // back.
  removed_ = true;
  updateMembership();
}

// Out of the simulation nothing is kept: joining reads the layer afresh.
void Collider::onLayerChanged(int layer) {
  if (entry_ >= 0) world_->layerChanged(this, layer);
}

void Collider::followedMeshChanging(const Mesh* next) {
  if (entry_ >= 0) world_->meshHandedOver(this, next);
}

void Collider::shapeChanged() {
  if (entry_ >= 0) world_->refreshCollider(this);
}

// Starts at the collider's own object and climbs the parents, so the nearest body wins; null when
// there is none.
Rigidbody* Collider::attachedRigidbody() const {
  for (Transform* t = transform(); t; t = t->parent())
    if (auto* b = t->gameObject()->getComponent<Rigidbody>()) return b;
  return nullptr;
}

Bounds Collider::bounds() const {
  if (entry_ < 0 || !shape_.valid) return {};
  return Bounds::fromMinMax(shape_.mn, shape_.mx);
}

bool Collider::raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  if (entry_ < 0) return false;
  Vector3 d = ray.direction.normalized();
  // The negated comparison also turns away a NaN distance. The direction has unit length, so
  // maxDistance is in world units however long the ray's direction was.
  if (d.sqrMagnitude() == 0 || !(maxDistance >= 0)) return false;
  geom::RayResult r;
  if (!geom::raycast(shape_, ray.origin, d, maxDistance, r)) return false;
  world_->fillHit(world_->entries_[entry_], r, hit);
  return true;
}

void SphereCollider::setCenter(Vector3 c) {
  center_ = c;
  shapeChanged();
}
void SphereCollider::setRadius(float r) {
  radius_ = r;
  shapeChanged();
}

void SphereCollider::buildShape(const Matrix4x4& m, geom::Shape& out) const {
  out.kind = geom::Shape::Kind::Sphere;
  out.p0 = m.multiplyPoint3x4(center_);
  out.radius = std::fabs(radius_) * largestScale(m);
  geom::finishBounds(out);
}

void CapsuleCollider::setCenter(Vector3 c) {
  center_ = c;
  shapeChanged();
}
void CapsuleCollider::setRadius(float r) {
  radius_ = r;
  shapeChanged();
}
void CapsuleCollider::setHeight(float h) {
  height_ = h;
  shapeChanged();
}
void CapsuleCollider::setDirection(int axis) {
  // Out-of-range axes are clamped, not wrapped: -1 becomes 0 and 5 becomes 2. buildShape relies on
  // this when it picks matrix columns.
  direction_ = axis < 0 ? 0 : (axis > 2 ? 2 : axis);
  shapeChanged();
}

// The chosen axis scales the length and the larger of the other two scales the radius. With height
// 2, radius 0.5, the y axis and scale (1, 3, 2), the radius becomes 1 and the half segment 2 * 3 *
// 0.5 - 1 = 2. When the caps use up the whole length, the segment shrinks to a point.
void CapsuleCollider::buildShape(const Matrix4x4& m, geom::Shape& out) const {
  int i = direction_, j = (i + 1) % 3, k = (i + 2) % 3;
  Vector3 along = column(m, i);
  float alongScale = along.magnitude();
  // An axis scaled to nothing has no direction; the zero vector avoids the division, and the half
  // segment is 0 in that case as well.
  Vector3 axis = alongScale > 1e-12f ? along / alongScale : Vector3{};
  float radiusScale = std::fmax(column(m, j).magnitude(), column(m, k).magnitude());
  out.kind = geom::Shape::Kind::Capsule;
  out.radius = std::fabs(radius_) * radiusScale;
  float halfSegment = std::fmax(0.0f, std::fabs(height_) * alongScale * 0.5f - out.radius);
  Vector3 c = m.multiplyPoint3x4(center_);
  out.p0 = c - axis * halfSegment;
  out.p1 = c + axis * halfSegment;
  geom::finishBounds(out);
}

void BoxCollider::setCenter(Vector3 c) {
  center_ = c;
  shapeChanged();
}
void BoxCollider::setSize(Vector3 s) {
  size_ = s;
  shapeChanged();
}

void BoxCollider::buildShape(const Matrix4x4& m, geom::Shape& out) const {
  out.kind = geom::Shape::Kind::Box;
  geom::Box& b = out.box;
  b.center = m.multiplyPoint3x4(center_);
  // The matrix's columns carry rotation and scale; under a skewing parent they are not quite
  // orthogonal, and the box keeps the nearest orthonormal frame.
  Vector3 c[3] = {column(m, 0), column(m, 1), column(m, 2)};
  float len[3] = {c[0].magnitude(), c[1].magnitude(), c[2].magnitude()};
  // The first column sets the frame and y is straightened against it. A column of no length gets a
  // substitute direction, so a box flattened to zero still has usable axes.
  Vector3 x = len[0] > 1e-12f ? c[0] / len[0] : Vector3{1, 0, 0};
  Vector3 y = c[1] - x * Vector3::dot(c[1], x);
  // The substitute is world y unless x already points nearly along it, then world z. It need not
  // be perpendicular to x, hence the second projection below.
  y = y.magnitude() > 1e-12f ? y / y.magnitude()
                             : (std::fabs(x.y) < 0.9f ? Vector3{0, 1, 0} : Vector3{0, 0, 1});
  y = (y - x * Vector3::dot(y, x)).normalized();
  b.axis[0] = x;
  b.axis[1] = y;
  b.axis[2] = Vector3::cross(x, y);
  // Uses the original column lengths, not the straightened axes: size 2 under scale 3 gives a half
  // extent of 3.
  for (int i = 0; i < 3; ++i) b.half[i] = std::fabs(size_[i]) * 0.5f * len[i];
  geom::finishBounds(out);
}

void MeshCollider::setSharedMesh(MeshPtr mesh) {
  // Must come first: mesh_ still keeps the old mesh alive here, and the argument has not been
  // moved from yet.
  followedMeshChanging(mesh.get());
  mesh_ = std::move(mesh);
  shapeChanged();
}

// Writes a flat list of world-space corners, three per triangle, next to their vertex indices.
// Without a mesh the lists stay empty. triOrigin is filled only when triangles were dropped; while
// it is empty, output and source triangle numbers agree.
void MeshCollider::buildShape(const Matrix4x4& m, geom::Shape& out) const {
  out.kind = geom::Shape::Kind::Mesh;
  out.corners.clear();
  out.tris.clear();
  out.triOrigin.clear();
  if (mesh_) {
    const auto& v = mesh_->vertices();
    const auto& t = mesh_->triangles();
    // Each vertex is moved once; the triangles then copy their corners.
    static thread_local std::vector<Vector3> world;
    world.resize(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) world[i] = m.multiplyPoint3x4(v[i]);
    // A mirroring matrix turns clockwise into counter-clockwise: swap to keep front faces.
    Vector3 c0 = column(m, 0), c1 = column(m, 1), c2 = column(m, 2);
    // The triple product of the axes is negative for an odd number of flips: scale (-1, 1, 1)
    // gives -1, while (-1, -1, 1) gives 1 and needs no swap.
    bool mirrored = Vector3::dot(Vector3::cross(c0, c1), c2) < 0;
    // Leftover indices that form no full triangle are not counted: 10 indices reserve room for 9.
    std::size_t whole = t.size() - t.size() % 3;
    out.corners.reserve(whole);
    out.tris.reserve(whole);
    int n = static_cast<int>(v.size());
    bool bad = false;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
      int a = t[i], b = t[i + 1], c = t[i + 2];
      if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
        // At the first bad triangle the ones already kept get their own numbers, and later ones
        // add theirs as they come. If triangle 2 of 0 to 3 is bad, triOrigin becomes 0, 1, 3.
        if (!bad)
          for (std::size_t k = 0; k < out.tris.size() / 3; ++k) out.triOrigin.push_back(static_cast<int>(k));
        bad = true;
        continue;
      }
      if (bad) out.triOrigin.push_back(static_cast<int>(i / 3));
      if (mirrored) std::swap(b, c);
      for (int k : {a, b, c}) {
        out.tris.push_back(k);
        out.corners.push_back(world[k]);
      }
    }
    // The flag belongs to the collider and is not reset by a new mesh, so frequent rebuilds do not
    // flood the log.
    if (bad && !warned_) {
      warned_ = true;
      Log::warning("Mesh '" + mesh_->name +
                   "' has triangle indices outside its vertices; its collider ignores those triangles");
    }
  }
  geom::finishBounds(out);
}

}  // namespace platform
