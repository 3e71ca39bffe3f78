/*
 * Turns hand-written lists of balls, tubes and cones into animated animal templates. A design
 * gives bone positions and the shapes around each bone; these are baked into one mesh per bone,
 * with the left legs mirrored from the right. The motion records become animation clips inside a
 * controller. Meshes, material and controller are made once per template and captured by its
 * lambda, which then only creates objects and wires them up for each copy. The bone names and
 * their nesting must agree with the paths the motion curves use.
 */
#include "game/looks/animalModels.h"

#include <array>
#include <map>
#include <memory>

#include "game/content/content.h"
#include "game/looks/shapes.h"
#include "platform/render/render.h"

namespace grazers {

using namespace platform;

namespace {

// Takes 0xRRGGBB and sets alpha to 1: 0xF3EFE6 gives 243, 239 and 230, each over 255, about 0.95,
// 0.94 and 0.90.
constexpr Color rgb(unsigned hex) {
  return {((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f, 1};
}

enum class Shape { Ball, Tube, Cone };

// One shape of a part, placed in its bone's frame: centre, size (diameter x height x depth),
// rotation in degrees.
struct Piece {
  Shape shape;
  Vector3 at;
  Vector3 size;
  Vector3 euler;
  Color color;
};
using Pieces = std::vector<Piece>;

Piece ball(Vector3 at, Vector3 size, Color c, Vector3 euler = {}) {
  return {Shape::Ball, at, size, euler, c};
}
Piece ball(Vector3 at, float d, Color c) { return {Shape::Ball, at, {d, d, d}, {}, c}; }
Piece tube(Vector3 at, Vector3 size, Color c, Vector3 euler = {}) {
  return {Shape::Tube, at, size, euler, c};
}
Piece cone(Vector3 at, Vector3 size, Color c, Vector3 euler = {}) {
  return {Shape::Cone, at, size, euler, c};
}

// The piece and its mirror image across the animal's middle (x -> -x, tilts about y and z
// turned the other way).
Pieces pair(const Piece& right) {
  // A tilt about x is the same on both sides, so it is kept: an ear at x 0.16 turned {0, 0, -20}
  // gets a twin at -0.16 turned {0, 0, 20}. The mirrored piece must stay second, because
  // mirrored() below picks it by index 1.
  Piece left = right;
  left.at.x = -right.at.x;
  left.euler.y = -right.euler.y;
  left.euler.z = -right.euler.z;
  return {right, left};
}

void append(Pieces& to, const Pieces& more) { to.insert(to.end(), more.begin(), more.end()); }

// Big, glossy eyes: white, a dark pupil looking forward, a spark of light.
Pieces eyes(Vector3 rightEye, float d) {
  // Each layer must reach further forward than the one behind it or it would be hidden: in units
  // of d, the white ends at 0.5, the pupil at 0.34 + 0.31 = 0.65 and the spark at 0.62 + 0.11 =
  // 0.73.
  const Color white = rgb(0xFFFFFF), pupil = rgb(0x1D1A1A);
  Pieces p;
  append(p, pair(ball(rightEye, d, white)));
  append(p, pair(ball(rightEye + Vector3{0, 0, d * 0.34f}, d * 0.62f, pupil)));
  append(p, pair(ball(rightEye + Vector3{d * 0.12f, d * 0.16f, d * 0.62f}, d * 0.22f, white)));
  return p;
}

// One animal before any mesh is made. Every piece list is relative to its own bone, so moving
// headAt carries the whole head along, while moving bodyAt lifts everything. The feet must end
// near y = 0: the pig's legs start at 0.7 - 0.48 = 0.22 and its trotters end 0.22 below that.
struct Design {
  const char* name;
  Vector3 bodyAt;  // the body bone under "root": the top of the back
  Pieces body;
  Vector3 headAt;  // under "body"
  Pieces head;
  Vector3 frontLegAt, backLegAt;  // the right legs under "body"; the left ones mirror them
  Pieces frontLeg, backLeg;
  Vector3 tailAt;
  Pieces tail;
};

Design sheep() {
  const Color wool = rgb(0xF3EFE6), face = rgb(0x3B3435);
  // The values are matched to the fields by position, so the empty braces keep the places of the
  // piece lists that are filled in below. A new field in Design has to be added here in the same
  // place, and in the other animals too.
  Design d{"Sheep",
           {0, 0.62f, 0},
           {},
           {0, -0.12f, 0.38f},
           {},
           {0.15f, -0.4f, 0.2f},
           {0.15f, -0.4f, -0.2f},
           {},
           {},
           {0, -0.18f, -0.4f},
           {}};
  d.body = {ball({0, -0.34f, 0}, {0.62f, 0.48f, 0.76f}, wool), ball({0, -0.14f, 0}, 0.3f, wool),
            ball({0, -0.24f, 0.32f}, 0.3f, wool), ball({0, -0.24f, -0.34f}, 0.3f, wool)};
  // Two pairs, at the front and the back, make four tufts of wool.
  for (float z : {0.2f, -0.18f}) append(d.body, pair(ball({0.2f, -0.19f, z}, 0.3f, wool)));
  append(d.body, pair(ball({0.28f, -0.36f, 0}, 0.3f, wool)));
  d.head = {ball({0, -0.02f, 0.1f}, {0.26f, 0.3f, 0.32f}, face),
            ball({0, 0.13f, 0.03f}, {0.26f, 0.16f, 0.24f}, wool)};
  append(d.head, pair(ball({0.16f, 0.04f, 0.02f}, {0.17f, 0.06f, 0.09f}, face, {0, 0, -20})));
  append(d.head, eyes({0.075f, 0.03f, 0.22f}, 0.075f));
  d.frontLeg = d.backLeg = {tube({0, -0.1f, 0}, {0.09f, 0.22f, 0.09f}, face)};
  d.tail = {ball({0, 0, -0.03f}, 0.15f, wool)};
  return d;
}

Design cow() {
  // A chestnut cow with a white face and white patches: no sheep's white, no llama's caramel.
  const Color hide = rgb(0x8A4F33), spot = rgb(0xF7F4EE), pink = rgb(0xF2A6A6), horn = rgb(0xEDE3C4);
  Design d{"Cow",
           {0, 1.0f, 0},
           {},
           {0, -0.12f, 0.56f},
           {},
           {0.22f, -0.5f, 0.36f},
           {0.22f, -0.5f, -0.36f},
           {},
           {},
           {0, -0.14f, -0.57f},
           {}};
  // The patches are flattened balls sunk into the hide, each standing out a little: the first
  // reaches x = 0.3 + 0.08 = 0.38 where the body ends at 0.36. They are listed singly, not through
  // pair(), so the two flanks differ.
  d.body = {ball({0, -0.28f, 0}, {0.72f, 0.56f, 1.15f}, hide),
            ball({0.3f, -0.26f, 0.12f}, {0.16f, 0.32f, 0.36f}, spot),
            ball({-0.3f, -0.3f, -0.2f}, {0.16f, 0.28f, 0.3f}, spot),
            ball({0.08f, -0.02f, -0.25f}, {0.3f, 0.08f, 0.3f}, spot),
            ball({-0.12f, -0.03f, 0.22f}, {0.22f, 0.07f, 0.2f}, spot),
            ball({0, -0.55f, -0.25f}, {0.22f, 0.14f, 0.22f}, pink)};
  d.head = {ball({0, 0, 0.12f}, {0.42f, 0.4f, 0.44f}, spot),
            ball({0.12f, 0.1f, 0.06f}, {0.22f, 0.2f, 0.24f}, hide),
            ball({0, -0.1f, 0.33f}, {0.36f, 0.24f, 0.2f}, pink)};
  append(d.head, pair(ball({0.07f, -0.08f, 0.43f}, 0.05f, rgb(0xB86A6A))));
  append(d.head, pair(cone({0.16f, 0.22f, 0.08f}, {0.07f, 0.17f, 0.07f}, horn, {0, 0, -25})));
  append(d.head, pair(ball({0.27f, 0.08f, 0.06f}, {0.2f, 0.07f, 0.12f}, hide, {0, 0, -15})));
  append(d.head, eyes({0.12f, 0.08f, 0.29f}, 0.085f));
  d.frontLeg = d.backLeg = {tube({0, -0.22f, 0}, {0.15f, 0.42f, 0.15f}, hide),
                            tube({0, -0.44f, 0}, {0.16f, 0.06f, 0.16f}, rgb(0x3A2F2A))};
  d.tail = {tube({0, -0.16f, -0.02f}, {0.04f, 0.32f, 0.04f}, hide, {10, 0, 0}),
            ball({0, -0.34f, -0.05f}, {0.09f, 0.12f, 0.09f}, rgb(0x3A2F2A))};
  return d;
}

Design pig() {
  const Color skin = rgb(0xF5A9BC), snout = rgb(0xE88AA3), dark = rgb(0xA85570);
  Design d{"Pig",
           {0, 0.7f, 0},
           {},
           {0, -0.2f, 0.4f},
           {},
           {0.18f, -0.48f, 0.24f},
           {0.18f, -0.48f, -0.24f},
           {},
           {},
           {0, -0.2f, -0.45f},
           {}};
  d.body = {ball({0, -0.26f, 0}, {0.66f, 0.56f, 0.9f}, skin)};
  // The snout is a tube turned 90 degrees about x, so its height of 0.1 lies along z, from 0.2 to
  // 0.3. The nostrils are centred on that front face at 0.3 and have to move with it.
  d.head = {ball({0, 0, 0.05f}, {0.46f, 0.42f, 0.4f}, skin),
            tube({0, -0.04f, 0.25f}, {0.2f, 0.1f, 0.2f}, snout, {90, 0, 0})};
  append(d.head, pair(ball({0.04f, -0.04f, 0.3f}, 0.04f, dark)));
  append(d.head, pair(cone({0.15f, 0.25f, 0.0f}, {0.16f, 0.18f, 0.08f}, snout, {25, 0, -20})));
  append(d.head, eyes({0.1f, 0.07f, 0.19f}, 0.075f));
  d.frontLeg = d.backLeg = {tube({0, -0.1f, 0}, {0.13f, 0.2f, 0.13f}, skin),
                            tube({0, -0.2f, 0}, {0.135f, 0.04f, 0.135f}, rgb(0xC06A80))};
  d.tail = {ball({0, 0, 0}, 0.06f, snout), ball({0.04f, 0.04f, -0.03f}, 0.06f, snout),
            ball({0, 0.08f, -0.04f}, 0.06f, snout), ball({-0.03f, 0.05f, -0.02f}, 0.055f, snout)};
  return d;
}

Design llama() {
  const Color coat = rgb(0xD7A060), fluff = rgb(0xE6B878), neck = rgb(0xEBD3A8), face = rgb(0xF4E6C8);
  Design d{"Llama",
           {0, 0.9f, 0},
           {},
           {0, -0.05f, 0.33f},
           {},
           {0.15f, -0.38f, 0.28f},
           {0.15f, -0.38f, -0.28f},
           {},
           {},
           {0, -0.12f, -0.44f},
           {}};
  d.body = {ball({0, -0.22f, 0}, {0.5f, 0.46f, 0.86f}, coat),
            ball({0, 0, 0.15f}, {0.26f, 0.16f, 0.26f}, fluff),
            ball({0, 0, -0.15f}, {0.26f, 0.16f, 0.26f}, fluff)};
  // The neck belongs to the head bone, which sits at the neck's foot, so turning that bone swings
  // neck and face together.
  d.head = {tube({0, 0.26f, 0.03f}, {0.2f, 0.56f, 0.2f}, neck, {8, 0, 0}),
            ball({0, 0.56f, 0.1f}, {0.26f, 0.27f, 0.36f}, face),
            ball({0, 0.5f, 0.25f}, {0.18f, 0.16f, 0.16f}, rgb(0xFAF1E0)),
            ball({0, 0.7f, 0.12f}, {0.18f, 0.1f, 0.16f}, fluff)};
  append(d.head, pair(ball({0.08f, 0.74f, 0.04f}, {0.06f, 0.2f, 0.06f}, coat, {0, 0, -12})));
  append(d.head, eyes({0.09f, 0.6f, 0.2f}, 0.07f));
  d.frontLeg = d.backLeg = {tube({0, -0.24f, 0}, {0.11f, 0.5f, 0.11f}, coat),
                            tube({0, -0.49f, 0}, {0.12f, 0.04f, 0.12f}, rgb(0x6B4A2E))};
  d.tail = {ball({0, 0.04f, -0.04f}, {0.1f, 0.16f, 0.1f}, fluff, {-30, 0, 0})};
  return d;
}

Design bunny() {
  const Color fur = rgb(0xBDBBCB), white = rgb(0xF7F5F8), pink = rgb(0xF28DA6), inner = rgb(0xF6B3C4);
  Design d{"Bunny",
           {0, 0.48f, 0},
           {},
           {0, -0.02f, 0.2f},
           {},
           {0.1f, -0.32f, 0.12f},
           {0.15f, -0.34f, -0.12f},
           {},
           {},
           {0, -0.2f, -0.32f},
           {}};
  d.body = {ball({0, -0.22f, -0.04f}, {0.48f, 0.44f, 0.56f}, fur),
            ball({0, -0.26f, 0.1f}, {0.32f, 0.3f, 0.3f}, white)};
  d.head = {ball({0, 0.04f, 0.06f}, {0.4f, 0.36f, 0.36f}, fur),
            ball({0, 0, 0.245f}, {0.06f, 0.045f, 0.04f}, pink)};
  append(d.head, pair(ball({0.08f, -0.04f, 0.2f}, {0.14f, 0.11f, 0.1f}, white)));
  append(d.head, pair(ball({0.08f, 0.33f, -0.02f}, {0.1f, 0.36f, 0.065f}, fur, {-10, 0, -10})));
  // The inner ear has the same tilt as the ear behind it so the two stay aligned. Before the tilt
  // its front is at z = 0.027 and the ear's at about 0.0125, which leaves the pink showing.
  append(d.head, pair(ball({0.08f, 0.33f, 0.012f}, {0.055f, 0.27f, 0.03f}, inner, {-10, 0, -10})));
  append(d.head, eyes({0.1f, 0.08f, 0.19f}, 0.08f));
  // Unlike the other four animals, front and back legs differ here: the back feet are long in z
  // and sit wider apart.
  d.frontLeg = {ball({0, -0.06f, 0.02f}, {0.1f, 0.14f, 0.12f}, fur)};
  d.backLeg = {ball({0, -0.08f, 0.04f}, {0.14f, 0.1f, 0.26f}, fur)};
  d.tail = {ball({0, 0, 0}, 0.16f, white)};
  return d;
}

// Index 4 arrives through the default case, and so would any number out of range, which is why the
// callers check the range first. A sixth animal needs a case of its own, or it would come out as a
// second bunny.
Design design(int index) {
  switch (index) {
    case 0:
      return sheep();
    case 1:
      return cow();
    case 2:
      return pig();
    case 3:
      return llama();
    default:
      return bunny();
  }
}

MeshPtr partMesh(const std::string& name, const Pieces& pieces) {
  // The three basic shapes are made on the first call and reused for every part of every animal;
  // the builder is given each one with the piece's own place, turn, size and colour.
  static const MeshPtr ballMesh = shapes::sphere(14, 9), tubeMesh = shapes::cylinder(14),
                       coneMesh = shapes::cone(12);
  shapes::Builder b;
  for (const Piece& p : pieces) {
    const Mesh& m = p.shape == Shape::Ball ? *ballMesh : p.shape == Shape::Tube ? *tubeMesh : *coneMesh;
    b.add(m, p.at, Quaternion::euler(p.euler), p.size, p.color);
  }
  return b.build(name);
}

Vector3 mirrored(Vector3 v) { return {-v.x, v.y, v.z}; }

// Mirrors by moving and turning each piece, not by a negative scale, which would turn the
// triangles inside out. This works because a ball, a tube and a cone are each their own mirror
// image.
Pieces mirrored(const Pieces& pieces) {
  Pieces out;
  for (const Piece& p : pieces) out.push_back(pair(p)[1]);
  return out;
}

}  // namespace

std::string animalName(int index) {
  // Tested before design(), which would answer a wrong index with the bunny.
  if (index < 0 || index >= kAnimalCount) return "";
  return design(index).name;
}

namespace {

AnimationClipPtr clipFrom(const MotionClip& m) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = m.name;
  clip->length = m.length;
  clip->loop = m.loop;
  for (const MotionCurve& c : m.curves) {
    AnimationCurve curve;
    curve.path = c.path;
    // Text other than "position" or "scale" is taken as a rotation in Euler angles, and below,
    // interpolation other than "step" or "linear" becomes smooth.
    curve.property = c.property == "position" ? AnimatedProperty::LocalPosition
                     : c.property == "scale"  ? AnimatedProperty::LocalScale
                                              : AnimatedProperty::LocalEulerAngles;
    curve.interpolation = c.interpolation == "step"     ? Interpolation::Step
                          : c.interpolation == "linear" ? Interpolation::Linear
                                                        : Interpolation::Smooth;
    for (const MotionKey& k : c.keys) curve.keys.push_back({k.time, k.value});
    clip->curves.push_back(std::move(curve));
  }
  return clip;
}

// Converts the record anew on each call, so every controller owns its clips. A name the motions
// lack gives null, and the state that asked for it is still created, without a clip.
AnimationClipPtr clipNamed(const AnimalMotions& motions, const char* name) {
  const MotionClip* m = motions.clip(name);
  return m ? clipFrom(*m) : nullptr;
}

}  // namespace

AnimatorControllerPtr animalController(const AnimalMotions& motions, int index) {
  auto ctl = std::make_shared<AnimatorController>();
  ctl->parameters = {{"walk", AnimatorParameterType::Bool}, {"death", AnimatorParameterType::Trigger}};
  // An index with no entry in walkSpeed walks at pace 1: with three speeds listed, animal 4 gets
  // 1. Only the walk state uses the pace; idle and death stay at 1.
  float pace =
      index >= 0 && static_cast<std::size_t>(index) < motions.walkSpeed.size() ? motions.walkSpeed[index] : 1;
  ctl->states = {{"idle", clipNamed(motions, "idle"), 1},
                 {"walk", clipNamed(motions, "walk"), pace},
                 {"death", clipNamed(motions, "death"), 1}};
  AnimatorTransition fall{"", "death", {{"death"}}, 0.05f};
  // The one transition that starts from death, and it asks for "walk" to be true. So "walk" has to
  // be cleared for a fallen animal to stay down, and one that gets up passes through walk before
  // it can idle.
  AnimatorTransition standUp{"death", "walk", {{"walk", true}}, 0.25f};
  ctl->transitions = {
      fall, {"idle", "walk", {{"walk", true}}, 0.1f}, {"walk", "idle", {{"walk", false}}, 0.15f}, standUp};
  return ctl;
}

Template animalModel(int index, const AnimalMotions& motions) {
  if (index < 0 || index >= kAnimalCount) return {};
  AnimatorControllerPtr controller = animalController(motions, index);
  const Design d = design(index);
  // What one bone under the body needs at instantiation. Only right legs are designed, so the L
  // entries mirror both position and pieces: the sheep's front leg at x 0.15 gives legFL at -0.15.
  struct Bone {
    std::string name;
    Vector3 at;
    MeshPtr mesh;
  };
  // Under "body", in the order of animalBonePaths().
  auto bones = std::make_shared<std::vector<Bone>>(std::vector<Bone>{
      {"head", d.headAt, partMesh("head", d.head)},
      {"legFL", mirrored(d.frontLegAt), partMesh("legFL", mirrored(d.frontLeg))},
      {"legFR", d.frontLegAt, partMesh("legFR", d.frontLeg)},
      {"legBL", mirrored(d.backLegAt), partMesh("legBL", mirrored(d.backLeg))},
      {"legBR", d.backLegAt, partMesh("legBR", d.backLeg)},
      {"tail", d.tailAt, partMesh("tail", d.tail)},
  });
  MeshPtr body = partMesh("body", d.body);
  auto material = std::make_shared<Material>(Shaders::toon());
  material->name = std::string(d.name) + " toon";
  material->setFloat("_Outline", kAnimalOutline);
  material->setColor("_OutlineColor", rgb(0x2B1E1A));
  // Copied out so that the lambda carries this one vector and not the whole design with its piece
  // lists.
  Vector3 bodyAt = d.bodyAt;
  return Template(d.name, [bones, body, material, bodyAt, controller](GameObject& root) {
    Scene* scene = root.scene();
    root.addComponent<Animator>(controller);
    // Callers and clips find bones by path, such as "Rig/root/body", so these names and their
    // nesting are part of the model's contract.
    GameObject* rig = scene->createObject("Rig", root.transform());
    GameObject* rigRoot = scene->createObject("root", rig->transform());
    GameObject* bodyBone = scene->createObject("body", rigRoot->transform());
    bodyBone->transform()->setLocalPosition(bodyAt);
    // Created after Rig so that it is the root's second child, which callers reach with
    // getChild(1).
    GameObject* meshObject = scene->createObject("Mesh", root.transform());
    auto* skin = meshObject->addComponent<SkinnedMeshRenderer>();
    // Every copy starts on the same material, so a change made to the shared one shows on all of
    // them.
    skin->setSharedMaterial(material);
    skin->rootBone = rigRoot->transform();
    // The pieces were placed in their bone's frame, so a part needs only its mesh and its bone,
    // with no offset. The body comes first, then the others in list order, seven parts in all.
    skin->addPart(body, bodyBone->transform());
    for (const Bone& b : *bones) {
      GameObject* bone = scene->createObject(b.name, bodyBone->transform());
      bone->transform()->setLocalPosition(b.at);
      skin->addPart(b.mesh, bone->transform());
    }
  });
}

std::vector<Template> animalModels(const AnimalMotions& motions) {
  std::vector<Template> all;
  // Pushed in index order, so all[i] is animal i, and no entry is empty because i stays in range.
  for (int i = 0; i < kAnimalCount; ++i) all.push_back(animalModel(i, motions));
  return all;
}

}  // namespace grazers
