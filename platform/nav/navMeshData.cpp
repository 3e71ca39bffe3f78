/*
 * Builds a navigation mesh from triangles and solid boxes, then answers queries on it. The sources
 * gather world-space geometry; build passes it through configure, rasterize, buildPolygons and
 * makeTileData in that order, since each step reads what the one before it filled in. A step
 * reports failure as a text, which ends the build with no data. The finished object holds a Detour
 * mesh and a query over it, which samplePosition and triangulate read without the Recast
 * structures.
 */
#include "platform/nav/navMeshData.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform {

namespace {

// Keeps Recast's last error so a failed build can say what went wrong.
class BuildContext final : public rcContext {
 public:
  // Passing true switches on both logging and timers; only the log is needed here, so the timers
  // go off again.
  BuildContext() : rcContext(true) { enableTimer(false); }
  std::string lastError;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR) lastError.assign(msg, static_cast<std::size_t>(std::max(len, 0)));
  }
};

// Frees a Recast object on every way out of a build, including the early error returns. The
// pointer is null after a failed allocation, so the build steps test it before use.
template <class T, void (*Free)(T*)>
struct Owned {
  T* p;
  explicit Owned(T* t) : p(t) {}
  ~Owned() { Free(p); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  T* operator->() const { return p; }
  T& operator*() const { return *p; }
  explicit operator bool() const { return p != nullptr; }
};

// Fills the columns of the heightfield inside a box: Recast sees only surfaces, and would leave
// the ground under a box walkable wherever the box is taller than an agent.
void fillBox(rcContext& ctx, rcHeightfield& hf, const NavMeshBuildSources::SolidBox& box, float slope,
             int mergeThreshold) {
  const Matrix4x4& m = box.localToWorld;
  const Matrix4x4 inv = m.inverse();
  const Vector3 h = box.size * 0.5f;
  Vector3 mn, mx;
  // The bits of i pick the signs of a corner: i = 5 gives +x, -y, +z. Together the corners give
  // the world-space bounds of the possibly rotated box.
  for (int i = 0; i < 8; ++i) {
    Vector3 c = m.multiplyPoint3x4(box.center +
                                   Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
    mn = i ? Vector3::min(mn, c) : c;
    mx = i ? Vector3::max(mx, c) : c;
  }
  // Its most upward face decides whether its top is walkable.
  float up = 0;
  // A box tilted by 30 degrees about one horizontal axis has up = cos 30 = 0.87. With a slope
  // limit of 45 degrees the threshold is 0.71, so its top counts as walkable.
  for (Vector3 axis : {Vector3::right(), Vector3::up(), Vector3::forward()})
    up = std::max(up, std::fabs(m.multiplyVector(axis).normalized().y));
  const unsigned char area = up >= std::cos(slope * 0.01745329f) ? RC_WALKABLE_AREA : RC_NULL_AREA;
  const Vector3 down = inv.multiplyVector(Vector3::down());  // one world unit down, in box units
  // The column range is cut to the grid, and a box wholly beside the grid gives a first index
  // above the last, so the loops do not run.
  const int x0 = std::max(0, static_cast<int>(std::floor((mn.x - hf.bmin[0]) / hf.cs)));
  const int x1 = std::min(hf.width - 1, static_cast<int>(std::floor((mx.x - hf.bmin[0]) / hf.cs)));
  const int z0 = std::max(0, static_cast<int>(std::floor((mn.z - hf.bmin[2]) / hf.cs)));
  const int z1 = std::min(hf.height - 1, static_cast<int>(std::floor((mx.z - hf.bmin[2]) / hf.cs)));
  // Starting above the highest corner makes the distances to the box positive along each downward
  // ray.
  const float top = mx.y + 1;
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x) {
      // The ray goes down through the centre of the cell, in box space, where the faces line up
      // with the axes however the box is turned in the world.
      const Vector3 o =
          inv.multiplyPoint3x4({hf.bmin[0] + (x + 0.5f) * hf.cs, top, hf.bmin[2] + (z + 0.5f) * hf.cs});
      float t0 = -std::numeric_limits<float>::infinity(), t1 = std::numeric_limits<float>::infinity();
      bool inside = true;
      // Clips the ray against one pair of opposite faces at a time; what remains between t0 and t1
      // lies inside all pairs. An unrotated box from y = -1 to 1 has top = 2, t0 = 1 and t1 = 3.
      for (int k = 0; k < 3 && inside; ++k) {
        const float lo = box.center[k] - h[k], hi = box.center[k] + h[k];
        // A ray parallel to this pair of faces never crosses them, so dividing would be
        // meaningless: it is either between them all the way or misses the box.
        if (std::fabs(down[k]) < 1e-9f) {
          inside = o[k] >= lo && o[k] <= hi;
          continue;
        }
        float a = (lo - o[k]) / down[k], b = (hi - o[k]) / down[k];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        inside = t0 <= t1;
      }
      if (!inside) continue;
      // The direction is one world unit long before the transform, so t measures world height even
      // when the box is scaled.
      const float yHigh = top - t0, yLow = top - t1;
      // Heights become voxel steps above the grid floor, rounded outwards. With ch = 0.125, a box
      // from 0 to 1.05 above the floor fills steps 0 to 9.
      const int smin =
          std::clamp(static_cast<int>(std::floor((yLow - hf.bmin[1]) / hf.ch)), 0, RC_SPAN_MAX_HEIGHT);
      const int smax =
          std::clamp(static_cast<int>(std::ceil((yHigh - hf.bmin[1]) / hf.ch)), 0, RC_SPAN_MAX_HEIGHT);
      // Clamping squeezes a box wholly below the grid into an empty span, and the height tests
      // drop boxes that lie outside the vertical range.
      if (smax <= smin || yHigh < hf.bmin[1] || yLow > hf.bmax[1]) continue;
      rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(smin), static_cast<unsigned short>(smax), area,
                mergeThreshold);
    }
}

// A failed build: says why (with Recast's own last error) and gives no data.
std::nullptr_t fail(std::string* why, std::string text, const BuildContext& ctx) {
  if (why) {
    *why = std::move(text);
    if (!ctx.lastError.empty()) *why += " (" + ctx.lastError + ")";
  }
  return nullptr;
}

}  // namespace

void NavMeshBuildSources::addTriangles(const std::vector<Vector3>& vertices,
                                       const std::vector<int>& triangles, const Matrix4x4& m) {
  // Indices are local to each call, so they are shifted by the vertices already stored: after a
  // box with 8 corners, index 0 of the next mesh becomes 8.
  const int base = static_cast<int>(verts_.size() / 3);
  const int n = static_cast<int>(vertices.size());
  verts_.reserve(verts_.size() + vertices.size() * 3);
  for (const Vector3& v : vertices) {
    Vector3 w = m.multiplyPoint3x4(v);
    verts_.insert(verts_.end(), {w.x, w.y, w.z});
  }
  tris_.reserve(tris_.size() + triangles.size());
  // The bound leaves out an incomplete triple at the end of the list.
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    // A triangle that points outside the vertex list would read past Recast's arrays.
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
    tris_.insert(tris_.end(), {base + a, base + b, base + c});
  }
}

// Records a box twice: as twelve surface triangles, which also count towards bounds(), and as a
// solid that rasterize later fills with fillBox.
void NavMeshBuildSources::addBox(const Matrix4x4& m, Vector3 center, Vector3 size) {
  Vector3 h = size * 0.5f;
  std::vector<Vector3> corners;
  corners.reserve(8);
  for (int i = 0; i < 8; ++i)
    corners.push_back(center + Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
  // Faces as corner quads; each is wound so that its normal points away from the centre in world
  // space, which also holds under a mirroring scale.
  static const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                  {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  const Vector3 wc = m.multiplyPoint3x4(center);
  std::vector<Vector3> world;
  for (const Vector3& c : corners) world.push_back(m.multiplyPoint3x4(c));
  std::vector<int> tris;
  for (const auto& f : faces) {
    Vector3 fc = (world[f[0]] + world[f[1]] + world[f[2]] + world[f[3]]) * 0.25f;
    // Splits the quad into a fan around its first corner: (f0, f1, f2), then (f0, f2, f3).
    for (int t = 0; t < 2; ++t) {
      int a = f[0], b = f[t + 1], c = f[t + 2];
      Vector3 n = Vector3::cross(world[b] - world[a], world[c] - world[a]);
      // Recast judges slope from the normal that the winding gives, so a top face wound the wrong
      // way would count as a ceiling and not be walkable.
      if (Vector3::dot(n, fc - wc) < 0) std::swap(b, c);
      tris.insert(tris.end(), {a, b, c});
    }
  }
  // The corners are already in world space, so the identity keeps the matrix from being applied
  // twice.
  addTriangles(world, tris, Matrix4x4::identity());
  boxes_.push_back({m, center, size});
}

Bounds NavMeshBuildSources::bounds() const {
  if (verts_.empty()) return {};
  // Starting from the first vertex, not from zero, keeps the origin out of the bounds of geometry
  // far away from it.
  Vector3 mn(verts_[0], verts_[1], verts_[2]), mx = mn;
  for (std::size_t i = 0; i < verts_.size(); i += 3) {
    Vector3 v(verts_[i], verts_[i + 1], verts_[i + 2]);
    mn = Vector3::min(mn, v);
    mx = Vector3::max(mx, v);
  }
  return Bounds::fromMinMax(mn, mx);
}

NavMeshData::~NavMeshData() {
  // The query refers to the mesh, so it is freed first.
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
}

namespace {

// The steps of a build. Each returns null when it succeeds, else what went wrong.

float agentRadius(const NavMeshBuildSettings& s) { return std::max(s.agentRadius, 0.01f); }

// Recast's voxel grid and agent limits, over the sources' bounds cut to the build volume.
const char* configure(const NavMeshBuildSources& sources, const NavMeshBuildSettings& s, const Bounds* volume,
                      rcConfig& cfg) {
  if (sources.empty()) return "no geometry to build from";
  Bounds b = sources.bounds();
  Vector3 mn = b.min(), mx = b.max();
  if (volume) {
    mn = Vector3::max(mn, volume->min());
    mx = Vector3::min(mx, volume->max());
    // Equal heights are allowed because a flat floor has no vertical extent; the headroom added
    // below gives the grid its height.
    if (mn.x >= mx.x || mn.z >= mx.z || mn.y > mx.y) return "no geometry inside the build volume";
  }
  const float radius = agentRadius(s);
  // Without a set voxel size a cell is half the agent's radius: a radius of 0.5 gives cs = 0.25
  // and ch = 0.125.
  const float cs = s.voxelSize > 0 ? s.voxelSize : radius / 2.0f;
  const float ch = cs * 0.5f;
  // Headroom above the highest surface, so an agent's height fits over a flat floor.
  mx.y += std::max(s.agentHeight, ch);

  std::memset(&cfg, 0, sizeof(cfg));
  cfg.cs = cs;
  cfg.ch = ch;
  cfg.walkableSlopeAngle = std::clamp(s.agentSlope, 0.0f, 89.9f);
  // Rounding is always against the agent: height and radius go up, climb goes down. With ch =
  // 0.125, a height of 2 needs 16 steps and a climb of 0.4 allows 3. Recast requires a walkable
  // height of at least 3.
  cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / ch)));
  cfg.walkableClimb = std::max(0, static_cast<int>(std::floor(s.agentClimb / ch)));
  cfg.walkableRadius = static_cast<int>(std::ceil(radius / cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cs);
  cfg.maxSimplificationError = 1.3f;
  // The setting is an area in world units and Recast counts cells: 2 square units at cs = 0.25 are
  // 2 / 0.0625 = 32 cells.
  cfg.minRegionArea = static_cast<int>(std::max(0.0f, s.minRegionArea) / (cs * cs));
  cfg.mergeRegionArea = 400;
  // Detour refuses tiles whose polygons have more vertices than this, so the polygon mesh must
  // keep to its limit.
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.detailSampleDist = cs * 6.0f;
  cfg.detailSampleMaxError = ch;
  const float bmin[3] = {mn.x, mn.y, mn.z}, bmax[3] = {mx.x, mx.y, mx.z};
  rcVcopy(cfg.bmin, bmin);
  rcVcopy(cfg.bmax, bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  if (cfg.width <= 0 || cfg.height <= 0) return "the build area is empty";
  return nullptr;
}

// The sources' triangles and solid boxes as spans, with what an agent cannot stand on filtered out.
const char* rasterize(BuildContext& ctx, const rcConfig& cfg, const NavMeshBuildSources& sources,
                      rcHeightfield* hf) {
  if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return "cannot make the heightfield";
  const float* verts = sources.vertices().data();
  const int nverts = static_cast<int>(sources.vertices().size() / 3);
  const int* tris = sources.triangles().data();
  const int ntris = sources.triangleCount();
  // Zero is Recast's null area. The marking call only sets triangles that are flat enough, so the
  // steep ones rely on this starting value.
  std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, tris, ntris, areas.data());
  if (!rcRasterizeTriangles(&ctx, verts, nverts, tris, areas.data(), ntris, *hf, cfg.walkableClimb))
    return "cannot rasterize the geometry";
  // The solids must be in place before the filters run, since those judge clearance and drops from
  // the finished columns.
  for (const auto& box : sources.boxes()) fillBox(ctx, *hf, box, cfg.walkableSlopeAngle, cfg.walkableClimb);
  // This filter can make spans walkable again, so it comes before the two that only take
  // walkability away; later it could bring back ledges or places too low to stand in.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
  return nullptr;
}

// Spans to regions, contours, the polygon mesh and its height detail.
const char* buildPolygons(BuildContext& ctx, const rcConfig& cfg, rcHeightfield& hf,
                          rcCompactHeightfield* chf, rcPolyMesh* pmesh, rcPolyMeshDetail* dmesh) {
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, hf, *chf))
    return "cannot compact the heightfield";
  // Eroding by the radius first lets the agent be treated as a point on the remaining area. The
  // regions are grown from the distance field, so that has to exist before them.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
      !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    return "cannot build the regions";
  Owned<rcContourSet, rcFreeContourSet> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
    return "cannot build the contours";
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
    return "cannot build the polygon mesh";
  // Recast treats an empty polygon mesh as a success, so this case needs its own message.
  if (pmesh->npolys == 0) return "the geometry has no walkable surface for this agent";
  if (!dmesh ||
      !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return "cannot build the detail mesh";
  return nullptr;
}

// Detour's tile data for the polygons, every polygon in the settings' area. The caller owns it.
const char* makeTileData(const rcConfig& cfg, const NavMeshBuildSettings& s, rcPolyMesh& pmesh,
                         const rcPolyMeshDetail& dmesh, unsigned char*& navData, int& navDataSize) {
  // Polygon flags have sixteen bits, one for each area from 0 to 15. Area 3 gets flag 8, which is
  // what a query's area mask is tested against.
  const int area = std::clamp(s.area, 0, 15);
  for (int i = 0; i < pmesh.npolys; ++i) {
    pmesh.areas[i] = static_cast<unsigned char>(area);
    pmesh.flags[i] = static_cast<unsigned short>(1u << area);
  }
  dtNavMeshCreateParams params;
  // Zeroed fields stand for absent features, so the tile has no off-mesh connections.
  std::memset(&params, 0, sizeof(params));
  params.verts = pmesh.verts;
  params.vertCount = pmesh.nverts;
  params.polys = pmesh.polys;
  params.polyAreas = pmesh.areas;
  params.polyFlags = pmesh.flags;
  params.polyCount = pmesh.npolys;
  params.nvp = pmesh.nvp;
  params.detailMeshes = dmesh.meshes;
  params.detailVerts = dmesh.verts;
  params.detailVertsCount = dmesh.nverts;
  params.detailTris = dmesh.tris;
  params.detailTriCount = dmesh.ntris;
  // These three are in world units, unlike the voxel counts of the same names in cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = agentRadius(s);
  params.walkableClimb = s.agentClimb;
  rcVcopy(params.bmin, pmesh.bmin);
  rcVcopy(params.bmax, pmesh.bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  if (!dtCreateNavMeshData(&params, &navData, &navDataSize))
    return "cannot make the navigation data (too many vertices for one mesh?)";
  return nullptr;
}

}  // namespace

std::shared_ptr<NavMeshData> NavMeshData::build(const NavMeshBuildSources& sources,
                                                const NavMeshBuildSettings& s, const Bounds* volume,
                                                std::string* why) {
  BuildContext ctx;
  rcConfig cfg;
  if (const char* error = configure(sources, s, volume, cfg)) return fail(why, error, ctx);
  Owned<rcHeightfield, rcFreeHeightField> hf(rcAllocHeightfield());
  if (const char* error = rasterize(ctx, cfg, sources, hf.p)) return fail(why, error, ctx);
  Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
  Owned<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
  Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  if (const char* error = buildPolygons(ctx, cfg, *hf, chf.p, pmesh.p, dmesh.p)) return fail(why, error, ctx);
  unsigned char* navData = nullptr;
  int navDataSize = 0;
  if (const char* error = makeTileData(cfg, s, *pmesh, *dmesh, navData, navDataSize))
    return fail(why, error, ctx);

  std::shared_ptr<NavMeshData> out(new NavMeshData());
  out->mesh_ = dtAllocNavMesh();
  // The flag hands navData to the mesh, which frees it together with the tile once init has
  // succeeded.
  if (!out->mesh_ || dtStatusFailed(out->mesh_->init(navData, navDataSize, DT_TILE_FREE_DATA))) {
    dtFree(navData);  // a tile that failed to load was never taken over by the mesh
    return fail(why, "cannot load the navigation data", ctx);
  }
  out->query_ = dtAllocNavMeshQuery();
  // The number is the size of the query's node pool, which limits how far one path search can
  // spread.
  if (!out->query_ || dtStatusFailed(out->query_->init(out->mesh_, 4096)))
    return fail(why, "cannot make the navigation query", ctx);
  // The Recast meshes are freed on return, so the count and bounds are copied out now.
  out->polygons_ = pmesh->npolys;
  out->bounds_ = Bounds::fromMinMax({pmesh->bmin[0], pmesh->bmin[1], pmesh->bmin[2]},
                                    {pmesh->bmax[0], pmesh->bmax[1], pmesh->bmax[2]});
  out->settings_ = s;
  return out;
}

namespace {

// Visits every polygon in the query box and keeps the closest point of all.
class NearestCollector final : public dtPolyQuery {
 public:
  NearestCollector(const dtNavMeshQuery& q, const float* pos) : q_(q), pos_(pos) {}
  // Detour delivers the polygons in batches, so the best result lives in the members and carries
  // over between calls. Distances stay squared until the search is over, and ref stays 0 if no
  // point was found.
  void process(const dtMeshTile* /*tile*/, dtPoly** /*polys*/, dtPolyRef* refs, int count) override {
    for (int i = 0; i < count; ++i) {
      float c[3];
      if (dtStatusFailed(q_.closestPointOnPoly(refs[i], pos_, c, nullptr))) continue;
      float d = dtVdistSqr(c, pos_);
      if (d < best) {
        best = d;
        ref = refs[i];
        dtVcopy(point, c);
      }
    }
  }
  float best = std::numeric_limits<float>::infinity();
  dtPolyRef ref = 0;
  float point[3] = {0, 0, 0};

 private:
  const dtNavMeshQuery& q_;
  const float* pos_;
};

}  // namespace

bool NavMeshData::samplePosition(Vector3 position, NavMeshHit& hit, float maxDistance, int areaMask) const {
  // Clearing the result first means a failed call never leaves an earlier hit behind.
  hit = NavMeshHit{};
  // Written as a negation so that a NaN distance is refused along with negative ones.
  if (!(maxDistance >= 0) || !std::isfinite(position.x) || !std::isfinite(position.y) ||
      !std::isfinite(position.z))
    return false;
  dtQueryFilter filter;
  // Only the low sixteen bits matter, so a mask of -1 accepts every area.
  filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
  filter.setExcludeFlags(0);
  const float pos[3] = {position.x, position.y, position.z};
  // Far beyond the mesh the box is clipped to the mesh, so a huge distance costs no more.
  const float ext = std::min(maxDistance, 1e6f);
  const float half[3] = {ext, ext, ext};
  NearestCollector nearest(*query_, pos);
  query_->queryPolygons(pos, half, &filter, &nearest);
  if (!nearest.ref) return false;
  const float d = std::sqrt(nearest.best);
  // The search volume is a box, whose corners lie farther away than its half size: with a distance
  // of 1 a point could be up to 1.73 away. This cuts the result to a sphere.
  if (d > maxDistance) return false;
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  // The unchecked lookup is enough because the reference has just come from a query on this same
  // mesh.
  mesh_->getTileAndPolyByRefUnsafe(nearest.ref, &tile, &poly);
  hit.position = {nearest.point[0], nearest.point[1], nearest.point[2]};
  hit.distance = d;
  hit.mask = 1 << poly->getArea();
  hit.hit = true;
  return true;
}

// Appends to both lists, with indices that count from the vertices already there. Each triangle
// gets three vertices of its own, so shared corners are repeated.
void NavMeshData::triangulate(std::vector<Vector3>& vertices, std::vector<int>& triangles) const {
  const dtNavMesh* nav = mesh_;
  for (int t = 0; t < nav->getMaxTiles(); ++t) {
    const dtMeshTile* tile = nav->getTile(t);
    // Tile slots that hold no data have no header.
    if (!tile || !tile->header) continue;
    for (int i = 0; i < tile->header->polyCount; ++i) {
      const dtPoly& p = tile->polys[i];
      // Off-mesh connections are links between two points and have no surface to draw.
      if (p.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
      const dtPolyDetail& pd = tile->detailMeshes[i];
      for (int j = 0; j < pd.triCount; ++j) {
        // A detail triangle takes four bytes: three vertex indices and one of edge flags, which is
        // not needed here.
        const unsigned char* tri = &tile->detailTris[(pd.triBase + j) * 4];
        for (int k = 0; k < 3; ++k) {
          // Low indices name the polygon's own corners and higher ones its extra detail vertices.
          // In a polygon with 4 corners, index 2 is a corner and index 5 is the detail vertex at
          // vertBase + 1.
          const float* v = tri[k] < p.vertCount
                               ? &tile->verts[p.verts[tri[k]] * 3]
                               : &tile->detailVerts[(pd.vertBase + tri[k] - p.vertCount) * 3];
          triangles.push_back(static_cast<int>(vertices.size()));
          vertices.push_back({v[0], v[1], v[2]});
        }
      }
    }
  }
}

}  // namespace platform
