// The grass cutter in a scene: holes under grazers, splits, claims, and the hole mend.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fieldScene.h"
#include "platform/core/random.h"

using namespace fieldtest;

namespace {

// Area of the cutter's circle polygon of `radius`, in square world units.
double holeArea(float x, float z, float radius) {
  return std::fabs(field::signedAreaTwice(field::getHolePos({x, z}, {x, z}, radius, 100))) / 2 / 10000;
}

bool rayHitsGrass(float x, float z) {
  return Physics::raycast({x, 5, z}, Vector3::down(), 10, 1 << kChunkLayer);
}

// Every behaviour of the cutter holds for the plain reference cut too.
const bool kReference[] = {false, true};
const char* pathName(bool reference) { return reference ? "reference" : "lean"; }

// The profiler's count of a phase over the calls in between.
struct Counted {
  Counted() {
    Profiler::reset();
    Profiler::setEnabled(true);
  }
  ~Counted() { Profiler::setEnabled(false); }
  static std::int64_t calls(const char* phase) { return Profiler::phase(phase).calls; }
};

}  // namespace

TEST(Cutter, CoveringCircleDeactivatesTheChunkAndStillClaims) {
  for (bool reference : kReference) {
    FieldScene f(FieldOptions{.reference = reference});
    f.grazer("A", 0.5f, 0.5f, 1.0f);
    f.frame();
    soilChunk* chunk = f.chunks()[0];
    EXPECT_FALSE(chunk->gameObject()->activeSelf()) << pathName(reference);
    EXPECT_TRUE(chunk->claimed) << pathName(reference);
    EXPECT_EQ(f.claims("A"), 1) << pathName(reference);
    EXPECT_EQ(chunk->path, field::cellOutline(0, 0, 1, 1)) << "the outline stays as it was";
    EXPECT_EQ(f.chunks().size(), 1u);
    EXPECT_FALSE(rayHitsGrass(0.5f, 0.5f)) << "a deactivated chunk answers no query";
    f.frame(3);
    EXPECT_EQ(f.claims("A"), 1) << pathName(reference);
  }
}

TEST(Cutter, CircleAcrossAChunkSplitsItAndTheLargestPieceStays) {
  // Chunks of template 1 ("y"). Across a 2 x 1 chunk from bottom to top, left of its middle, the
  // circle leaves two pieces; through all four sides of a unit square, the four corners.
  struct Case {
    const char* name;
    float chunkWidth;
    Vector2 centre;
    float radius;
    size_t pieces;
  };
  const Case cases[] = {
      {"2 x 1 crossed bottom to top", 2, {0.7f, 0.5f}, 0.6f, 2},
      {"square crossed through every side", 1, {0.5f, 0.5f}, 0.55f, 4},
  };
  for (const Case& c : cases) {
    for (bool reference : kReference) {
      SCOPED_TRACE(std::string(c.name) + ", " + pathName(reference));
      FieldScene f(FieldOptions{.level = "y", .chunkWidth = c.chunkWidth, .reference = reference});
      soilChunk* chunk = f.chunks()[0];
      f.grazer("A", c.centre.x, c.centre.y, c.radius);
      f.frame();
      auto chunks = f.chunks();
      ASSERT_EQ(chunks.size(), c.pieces);
      EXPECT_EQ(chunks[0], chunk);
      EXPECT_TRUE(chunk->claimed);
      EXPECT_EQ(f.claims("A"), 1);
      double left = 0;
      for (const auto& s : field::subtractStraight({field::cellOutline(0, 0, c.chunkWidth, 1), {}},
                                                   field::getHolePos(c.centre, c.centre, c.radius, 100)))
        left += field::shapeArea(s) / 10000;
      double total = 0;
      for (soilChunk* piece : chunks) total += piece->area;
      EXPECT_NEAR(total, left, 1e-5);
      for (size_t i = 1; i < chunks.size(); ++i) {
        soilChunk* piece = chunks[i];
        EXPECT_GE(chunk->area, piece->area) << "the largest piece stays with the chunk";
        EXPECT_EQ(piece->gameObject()->name, "SoilChunk");
        EXPECT_EQ(piece->transform()->parent(), f.field->transform());
        EXPECT_FALSE(piece->claimed) << "a piece starts unclaimed, as its template";
        EXPECT_EQ(piece->ID, 1);
        EXPECT_EQ(piece->transform()->getChild(0)->gameObject()->name, "Bevel1")
            << "copied from soilPrefab[ID]";
        EXPECT_EQ(piece->textureScale(), c.chunkWidth) << "texture scale from the template's own square";
      }
      EXPECT_FALSE(rayHitsGrass(c.centre.x, c.centre.y));
      EXPECT_TRUE(rayHitsGrass(0.02f, 0.02f));

      // Standing still, the grazer's next cut touches the new pieces and claims them; later ones
      // claim nothing more.
      f.frame();
      for (soilChunk* piece : chunks) EXPECT_TRUE(piece->claimed);
      EXPECT_EQ(f.claims("A"), static_cast<int>(c.pieces));
      f.frame(3);
      EXPECT_EQ(f.claims("A"), static_cast<int>(c.pieces));
      EXPECT_EQ(f.chunks().size(), c.pieces);
    }
  }
  // Which of the two pieces across the 2 x 1 chunk stayed: the larger, right one.
  FieldScene f(FieldOptions{.level = "y", .chunkWidth = 2});
  f.grazer("A", 0.7f, 0.5f, 0.6f);
  f.frame();
  EXPECT_GT(field::boundsOf(f.chunks()[0]->path).minX, 70);
  EXPECT_LT(field::boundsOf(f.chunks()[1]->path).maxX, 40);
}

TEST(Cutter, FirstGrazerInListOrderClaims) {
  for (bool aFirst : {true, false}) {
    FieldScene f;
    if (aFirst) {
      f.grazer("A", 0.3f, 0.5f, 0.2f);
      f.grazer("B", 0.7f, 0.5f, 0.2f);
    } else {
      f.grazer("B", 0.7f, 0.5f, 0.2f);
      f.grazer("A", 0.3f, 0.5f, 0.2f);
    }
    f.frame();
    EXPECT_EQ(f.claims("A"), aFirst ? 1 : 0);
    EXPECT_EQ(f.claims("B"), aFirst ? 0 : 1);
    // Both cuts were made, one after the other.
    EXPECT_NEAR(f.grassArea(), 1 - holeArea(0.3f, 0.5f, 0.2f) - holeArea(0.7f, 0.5f, 0.2f), 1e-4);
  }
}

TEST(Cutter, EachKindOfGrazerCutsWithItsReachAndClaimsForItsCrowd) {
  FieldScene f(FieldOptions{.level = "xxx"});
  f.grazer<player>("Player", 0.5f, 0.5f, 0.2f);
  f.grazer<AiScript>("Rival", 1.5f, 0.5f, 0.3f);
  f.grazer<minion>("Rival2", 2.5f, 0.5f, 0.4f);
  f.frame();
  auto chunks = f.chunks();
  const float reach[] = {0.2f, 0.3f, 0.4f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(chunks[i]->area, 1 - holeArea(i + 0.5f, 0.5f, reach[i]), 1e-4) << i;
  }
  EXPECT_EQ(f.claims("Player"), 1);
  EXPECT_EQ(f.claims("Rival"), 1);
  EXPECT_EQ(f.claims("Rival2"), 1);
  EXPECT_EQ(f.field->radius, 0.4f) << "the last grazer's reach stays in radius";
}

TEST(Cutter, TransformWithoutGrazerCutsWithThePreviousRadiusForNobody) {
  FieldScene f(FieldOptions{.level = "xx"});
  f.grazer("A", 0.5f, 0.5f, 0.3f);
  f.bystander("stone", 1.5f, 0.5f);
  f.frame();
  auto chunks = f.chunks();
  EXPECT_NEAR(chunks[1]->area, 1 - holeArea(1.5f, 0.5f, 0.3f), 1e-4) << "cut with A's radius";
  EXPECT_TRUE(chunks[1]->claimed) << "marked claimed, credited to nobody";
  EXPECT_EQ(f.claims("A"), 1);
  EXPECT_EQ(f.gm->scoreBoard.size(), 1) << "no entry for the bystander";

  // First in the list, a bystander cuts with the scene's radius.
  FieldScene g;
  g.field->radius = 0.25f;
  g.bystander("stone", 0.5f, 0.5f);
  g.frame();
  EXPECT_NEAR(g.chunks()[0]->area, 1 - holeArea(0.5f, 0.5f, 0.25f), 1e-4);
}

TEST(Cutter, EachFrameReadsTheReachOfWhatTheListHoldsThen) {
  // Between frames the list loses entries, a reach grows, a behaviour goes away and a bystander
  // becomes a grazer; each frame's cuts use the reach of what is there in that frame.
  FieldScene f(FieldOptions{.level = "xxxx"});
  Transform* a = f.grazer<AiScript>("A", 0.5f, 0.5f, 0.3f);
  Transform* b = f.grazer<minion>("B", 1.5f, 0.5f, 0.1f);
  Transform* c = f.grazer<AiScript>("C", 2.5f, 0.5f, 0.15f);
  Transform* d = f.bystander("D", 3.5f, 0.5f);
  f.frame();
  auto chunks = f.chunks();
  auto cutBy = [&](int chunk, float reach) {
    return ::testing::AssertionResult(
               std::fabs(chunks[chunk]->area - (1 - holeArea(chunk + 0.5f, 0.5f, reach))) < 1e-4)
           << "chunk " << chunk << " area " << chunks[chunk]->area << ", expected a hole of " << reach;
  };
  EXPECT_TRUE(cutBy(3, 0.15f)) << "the bystander cuts with C's reach";

  f.field->cutters.erase(f.field->cutters.begin());  // A leaves: every entry moves up one
  b->gameObject()->getComponent<minion>()->grazzingRadius = 0.2f;
  f.frame();
  EXPECT_TRUE(cutBy(0, 0.3f)) << "A no longer cuts";
  EXPECT_TRUE(cutBy(1, 0.2f)) << "B's grown reach, read in the entry A held";
  EXPECT_TRUE(cutBy(2, 0.15f));

  f.scene->destroy(c->gameObject()->getComponent<AiScript>());
  f.frame();  // the behaviour is gone at the end of this frame
  auto* late = d->gameObject()->addComponent<AiScript>();
  late->grazzingRadius = 0.35f;
  late->playerName = "D";
  f.frame();
  EXPECT_TRUE(cutBy(2, 0.2f)) << "C without its behaviour cuts with B's reach";
  EXPECT_TRUE(cutBy(3, 0.35f)) << "D cuts with the behaviour it was given";
  (void)a;
}

TEST(Cutter, GrazerStandingStillClaimsOnceAndLeanCutsSkipTheRebuild) {
  // The second cut by the same circle confirms that it takes nothing more (rounding can leave a
  // corner inside it the first time); from then on the lean path skips the repeats.
  for (bool reference : kReference) {
    FieldScene f(FieldOptions{.reference = reference});
    Counted counted;
    f.grazer("A", 0.5f, 0.5f, 0.2f);
    f.frame(2);
    soilChunk* chunk = f.chunks()[0];
    const field::Path shape = chunk->path;
    const auto holes = chunk->holes;
    const auto version = chunk->mesh->version();
    f.frame(4);
    EXPECT_EQ(f.claims("A"), 1) << pathName(reference);
    EXPECT_EQ(chunk->path, shape) << pathName(reference);
    EXPECT_EQ(chunk->holes, holes) << pathName(reference);
    EXPECT_EQ(counted.calls("cutter.skipped") + counted.calls("cutter.clip"), 6) << pathName(reference);
    if (!reference) {
      EXPECT_EQ(counted.calls("cutter.skipped"), 4);
      EXPECT_EQ(chunk->mesh->version(), version) << "an unchanged chunk is not rebuilt";
    } else {
      EXPECT_EQ(counted.calls("cutter.rebuild"), 6);
      EXPECT_NE(chunk->mesh->version(), version) << "the plain path rebuilds every frame";
    }
  }
}

TEST(Cutter, CutInsideAChunkLeavesAnOpenHole) {
  for (bool reference : kReference) {
    FieldScene f(FieldOptions{.reference = reference});
    f.grazer("A", 0.5f, 0.5f, 0.2f);
    f.frame();
    auto chunks = f.chunks();
    ASSERT_EQ(chunks.size(), 1u) << pathName(reference) << ": the hole is no second chunk";
    soilChunk* chunk = chunks[0];
    ASSERT_EQ(chunk->holes.size(), 1u);
    EXPECT_EQ(chunk->holes[0].size(), 16u);
    EXPECT_LT(field::signedAreaTwice(chunk->holes[0]), 0) << "holes run clockwise";
    EXPECT_NEAR(chunk->area, 1 - holeArea(0.5f, 0.5f, 0.2f), 1e-5) << "the outline's area less the hole's";
    EXPECT_FALSE(rayHitsGrass(0.5f, 0.5f)) << "inside the hole";
    EXPECT_FALSE(rayHitsGrass(0.62f, 0.5f)) << "inside the hole";
    EXPECT_TRUE(rayHitsGrass(0.2f, 0.5f));
    EXPECT_TRUE(rayHitsGrass(0.9f, 0.9f));
    EXPECT_EQ(chunk->bevelMesh->vertices().size(), 2u * (4 + 16)) << "walls along the hole too";
    EXPECT_EQ(chunk->bevelMesh->triangles().size(), 6u * (4 + 16));

    // A second grazer biting in from the edge opens the hole into a notch.
    f.grazer("B", 0.5f, 0.1f, 0.25f);
    f.frame();
    EXPECT_EQ(f.chunks().size(), 1u);
    EXPECT_TRUE(chunk->holes.empty()) << pathName(reference);
    EXPECT_FALSE(rayHitsGrass(0.5f, 0.5f));
  }
}

TEST(Cutter, WithoutMatchControllerChunksAreCutButNeverClaimed) {
  FieldScene f(FieldOptions{.withManager = false});
  f.grazer("A", 0.5f, 0.5f, 0.2f);
  f.frame();
  EXPECT_FALSE(f.field->gameManagerScript);
  EXPECT_FALSE(f.chunks()[0]->claimed);
  EXPECT_NEAR(f.grassArea(), 1 - holeArea(0.5f, 0.5f, 0.2f), 1e-5);
}

TEST(Cutter, DestroyedGrazerInTheListIsPassedOver) {
  FieldScene f(FieldOptions{.level = "xx"});
  Transform* gone = f.grazer("A", 0.5f, 0.5f, 0.2f);
  f.grazer("B", 1.5f, 0.5f, 0.2f);
  f.scene->destroy(gone->gameObject());
  f.scene->flushDestroyed();
  f.frame(2);
  EXPECT_EQ(f.chunks()[0]->area, 1.0f);
  EXPECT_EQ(f.claims("B"), 1);
}

TEST(Cutter, AChunkBehaviourReplacedOnItsObjectIsTheOneCutAndClaimed) {
  // The cutter keeps each collider's chunk from hit to hit; a chunk that goes must not be cut
  // through what was kept, and the one that takes its place must be found.
  FieldScene f;
  Transform* g = f.grazer("A", 0.5f, 0.0f, 0.2f);
  f.frame();
  soilChunk* first = f.chunks()[0];
  GameObject* go = first->gameObject();
  ASSERT_TRUE(first->claimed);
  f.scene->destroy(first);
  f.scene->flushDestroyed();
  soilChunk* second = go->addComponent<soilChunk>();
  ASSERT_EQ(second->path, field::cellOutline(0, 0, 1, 1));
  g->setPosition({0.5f, 1, 1.0f});
  f.frame();
  EXPECT_TRUE(second->claimed);
  EXPECT_EQ(f.claims("A"), 2);
  EXPECT_LT(second->area, 1.0f);
}

TEST(Cutter, HolePolygonPointsFollowTheWholeRadius) {
  FieldScene f;
  const struct {
    float radius;
    size_t points;
  } cases[] = {{0.12f, 16}, {0.4f, 16}, {1, 22}, {1.9f, 22}, {2, 28}, {2.9f, 28}, {3, 34}};
  for (const auto& c : cases) {
    EXPECT_EQ(CutterProbe::holePos(*f.field, {1, 1}, {1, 1}, c.radius).size(), c.points) << c.radius;
  }
}

TEST(Cutter, CutPathCutsACapsuleAlongTheSegmentWithoutClaims) {
  // Chunks along x on row 0; the capsule from x = 0 to x = 4 at z = 0, radius 1, spans x from -1
  // to 5 and z from -1 to 1.
  // Eleven points per half circle fall short of the extreme points by cos(pi / 22).
  FieldScene f(FieldOptions{.level = "xxxxxxx"});
  field::Path capsule = CutterProbe::holePos(*f.field, {0, 0}, {4, 0}, 1);
  ASSERT_EQ(capsule.size(), 22u);
  EXPECT_GT(field::signedAreaTwice(capsule), 0);
  field::OutlineBox box = field::boundsOf(capsule);
  EXPECT_NEAR(box.minX, -100, 2.5);
  EXPECT_NEAR(box.maxX, 500, 2.5);
  EXPECT_EQ(box.maxY - box.minY, 200);

  f.field->cutPath({0, 1, 0}, {4, 1, 0}, 1);
  auto chunks = f.chunks();
  // The capsule's sides run from the end points' half circles, which come a little short of
  // z = 1 beside x = 4: slivers of grass stay along the far edge.
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(!chunks[i]->gameObject()->activeSelf() || chunks[i]->area < 0.05f)
        << "chunk " << i << " area " << chunks[i]->area << " paths " << chunks[i]->path.size();
  }
  EXPECT_NEAR(chunks[4]->area, 1 - M_PI / 4, 0.04) << "a quarter disc bitten out of the fifth";
  EXPECT_EQ(chunks[5]->area, 1.0f);
  EXPECT_EQ(chunks[6]->area, 1.0f);
  for (soilChunk* c : chunks) EXPECT_FALSE(c->claimed);
}

TEST(Cutter, CutPathSeesOnlyLayerEight) {
  FieldOptions o;
  o.level = "xy";
  o.prefabs = {chunkTemplate(0, 8), chunkTemplate(1, 9)};
  FieldScene f(o);
  f.field->layerMask = (1 << 8) | (1 << 9);
  f.field->cutPath({0, 1, 0.5f}, {2, 1, 0.5f}, 0.2f);
  auto chunks = f.chunks();
  EXPECT_LT(chunks[0]->area, 1.0f);
  EXPECT_EQ(chunks[1]->area, 1.0f) << "layer 9 is not cut, whatever layerMask says";
}

TEST(Cutter, BoxCutThroughThePlanarPhysics) {
  // The box cut reads the position's x and y and finds chunks by their planar colliders.
  FieldOptions o;
  o.prefabs = {Template("Chunk", [](GameObject& root) {
    root.setLayer(8);
    root.addComponent<MeshFilter>();
    root.addComponent<MeshCollider>();
    root.addComponent<BoxCollider2D>()->setSize({4, 4});
    GameObject* bevel = root.scene()->createObject("Bevel0", root.transform());
    bevel->addComponent<MeshFilter>();
    root.addComponent<soilChunk>()->bevelObject = bevel;
  })};
  FieldScene f(o);
  CutterProbe::cutBoxAt(*f.field, {0.5f, 0.5f, 7}, {0.4f, 0.2f}, 0);
  soilChunk* chunk = f.chunks()[0];
  ASSERT_EQ(chunk->holes.size(), 1u);
  EXPECT_EQ(chunk->holes[0].size(), 4u);
  EXPECT_NEAR(chunk->area, 1 - 0.08, 1e-5);
  EXPECT_FALSE(chunk->claimed);
  CutterProbe::cutBoxAt(*f.field, {5, 5, 0}, {0.4f, 0.2f}, 0);
  EXPECT_NEAR(chunk->area, 1 - 0.08, 1e-5) << "a box that meets no planar collider cuts nothing";
}

TEST(Cutter, LeanAndStraightforwardCutsAgreeOverASession) {
  // Six grazers of varied reach on seeded walks over a 4 x 3 field, pausing now and then. The lean
  // path may skip work but never change the outcome: chunk for chunk, the same shape, the same
  // claim and the same activity, and the same claims for every crowd.
  struct Result {
    std::unique_ptr<FieldScene> scene;
    std::int64_t skipped = 0, rebuilds = 0;
  };
  auto run = [](bool reference) {
    Result r;
    r.scene = std::make_unique<FieldScene>(FieldOptions{.level = "xxxx\nxyxx\nxxzx", .reference = reference});
    FieldScene& f = *r.scene;
    Counted counted;
    Rng rng(77);
    std::vector<Transform*> grazers;
    std::vector<Vector2> heading;
    for (int g = 0; g < 6; ++g) {
      grazers.push_back(
          f.grazer(numbered("g", g), rng.range(0.0f, 4.0f), rng.range(0.0f, 3.0f), 0.08f + 0.07f * g));
      heading.push_back(rng.insideUnitCircle().normalized());
    }
    for (int frame = 0; frame < 400; ++frame) {
      for (size_t g = 0; g < grazers.size(); ++g) {
        if ((frame / 20 + g) % 3 == 0) continue;  // standing still
        heading[g] = (heading[g] + rng.insideUnitCircle() * 0.5f).normalized();
        Vector3 p = grazers[g]->position() + Vector3{heading[g].x, 0, heading[g].y} * 0.07f;
        p.x = std::fmin(std::fmax(p.x, -0.2f), 4.2f);
        p.z = std::fmin(std::fmax(p.z, -0.2f), 3.2f);
        grazers[g]->setPosition(p);
      }
      f.frame();
    }
    r.skipped = counted.calls("cutter.skipped");
    r.rebuilds = counted.calls("cutter.rebuild");
    return r;
  };
  Result lean = run(false);
  Result plain = run(true);
  auto a = lean.scene->chunks();
  auto b = plain.scene->chunks();
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i]->gameObject()->activeSelf(), b[i]->gameObject()->activeSelf()) << "chunk " << i;
    EXPECT_EQ(a[i]->claimed, b[i]->claimed) << "chunk " << i;
    EXPECT_EQ(a[i]->path, b[i]->path) << "chunk " << i;
    EXPECT_EQ(a[i]->holes, b[i]->holes) << "chunk " << i;
    EXPECT_EQ(a[i]->area, b[i]->area) << "chunk " << i;
  }
  EXPECT_EQ(lean.scene->gm->scoreBoard.entries(), plain.scene->gm->scoreBoard.entries());
  EXPECT_LT(lean.scene->grassArea(), 12 * 0.6) << "the session should graze a good part of the field";
  EXPECT_GT(lean.scene->chunks().size(), 12u + 5) << "cuts split chunks";
  EXPECT_GT(lean.skipped, 50) << "pauses repeat the same cut";
  EXPECT_LT(lean.rebuilds, plain.rebuilds);
}

// Far outside the field (or not a number at all), a circle's points would reach the clipping
// library's range and its pieces would leave their chunk: such cuts cut nothing.
TEST(Cutter, AGrazerFarOutsideTheFieldOrNotFiniteCutsNothing) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    Vector3 at;
    bool cuts;
  };
  const Case cases[] = {
      {"huge", {1e26f, 1, 1e26f}, false},
      {"huge on one axis", {1.5f, 1, -1e26f}, false},
      {"infinite", {inf, 1, 1}, false},
      {"not a number", {nan, 1, 1}, false},
      {"outside by more than the reach", {-0.6f, 1, 1}, false},
      {"outside by less than the reach", {-0.3f, 1, 1}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FieldScene f(FieldOptions{.level = "xxx\nxxx"});
    f.grazer("Grazer", 0, 0, 0.5f)->setPosition(c.at);
    f.frame(2);
    if (c.cuts) {
      EXPECT_LT(f.grassArea(), 6.0);
      EXPECT_EQ(f.claims("Grazer"), 2) << "both cells of the first column";
      continue;
    }
    EXPECT_EQ(f.grassArea(), 6.0);
    EXPECT_EQ(f.chunks().size(), 6u);
    EXPECT_EQ(f.claims("Grazer"), 0);
  }
  // A capsule with one end far away.
  FieldScene f(FieldOptions{.level = "xxx\nxxx"});
  f.field->cutPath({1, 1, 1}, {1e26f, 1, 1}, 0.3f);
  f.field->cutPath({1, 1, 1}, {1, 1, nan}, 0.3f);
  EXPECT_EQ(f.grassArea(), 6.0);
  EXPECT_EQ(f.chunks().size(), 6u);
}
