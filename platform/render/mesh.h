#pragma once
// Mesh data: what the renderer draws and what mesh colliders test. Plain data plus a version
// counter and the watchers of the systems that hold it (renderer batches, colliders), which every
// change notes in their journals, so that they rebuild what they made of it then, and only then.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/changeJournal.h"
#include "platform/core/color.h"
#include "platform/core/vector.h"

namespace platform {

struct Bounds {
  Vector3 center;
  Vector3 extents;
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  Vector3 size() const { return extents * 2.0f; }
  static Bounds fromMinMax(Vector3 mn, Vector3 mx) { return {(mn + mx) * 0.5f, (mx - mn) * 0.5f}; }
  void encapsulate(Vector3 p);
  bool contains(Vector3 p) const;
};

class Mesh {
 public:
  Mesh() = default;
  explicit Mesh(std::string name) : name(std::move(name)) {}

  std::string name;

  // Setters replace a whole channel and bump the version; triangles index into vertices in
  // clockwise order seen from the front (left-handed).
  void setVertices(std::vector<Vector3> v);
  void setTriangles(std::vector<int> t);
  void setNormals(std::vector<Vector3> n);
  void setUv(std::vector<Vector2> uv);
  void setUv2(std::vector<Vector2> uv2);
  void setColors(std::vector<Color> c);

  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<int>& triangles() const { return triangles_; }
  const std::vector<Vector3>& normals() const { return normals_; }
  const std::vector<Vector2>& uv() const { return uv_; }
  const std::vector<Vector2>& uv2() const { return uv2_; }
  const std::vector<Color>& colors() const { return colors_; }
  int vertexCount() const { return static_cast<int>(vertices_.size()); }

  // Every channel at once, in place: fill(channels) gets the channels' storage as it stands and
  // overwrites what it needs; the storage is kept from build to build, so a rebuild of about the
  // same size allocates nothing. Then the bounds follow the vertices and the mesh counts one
  // change.
  struct Channels {
    std::vector<Vector3>& vertices;
    std::vector<int>& triangles;
    std::vector<Vector3>& normals;
    std::vector<Vector2>& uv;
    std::vector<Vector2>& uv2;
    std::vector<Color>& colors;
  };
  template <class F>
  void rebuild(F&& fill) {
    Channels c{vertices_, triangles_, normals_, uv_, uv2_, colors_};
    fill(c);
    recalculateBounds();
    touch();
  }

  // Empties every channel (keeping their storage).
  void clear();
  void recalculateBounds();
  const Bounds& bounds() const { return bounds_; }

  // Bumped on every change; holders compare it with the value they last saw.
  std::uint64_t version() const { return version_; }
  // Told of every change with Change::Content. Holders add themselves while they follow the
  // mesh and remove themselves before they let it go; a copy of the mesh has none. Who follows
  // a mesh is no part of its content, so a holder of a const mesh may follow it too.
  Watchers& watchers() const { return watchers_; }

 private:
  void touch();

  std::vector<Vector3> vertices_;
  std::vector<int> triangles_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uv_;
  std::vector<Vector2> uv2_;
  std::vector<Color> colors_;
  Bounds bounds_;
  std::uint64_t version_ = 0;
  mutable Watchers watchers_;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace platform
