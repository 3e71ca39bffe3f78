/*
 * Lays out, hit-tests, focuses and draws the canvases of a scene. Before rendering, prepare lays
 * out the tree, collects what each canvas shows in tree order and packs the graphics' quads into
 * one vertex buffer per canvas; draw then issues the resulting pieces in the overlay step. Input
 * takes a separate path: after each sample pointerSampled turns pointer edges into button presses,
 * then padFocus moves the gamepad's focus. Both paths use the same canvas order and the same mask
 * cuts, so the element that takes a press is the one drawn last at that point.
 */
#include "platform/ui/uiSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/input/inputSystem.h"
#include "platform/render/meshRenderer.h"
#include "platform/render/particleSystem.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene.h"
#include "platform/ui/atlas.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/padStop.h"
#include "platform/ui/rectMask.h"
#include "platform/ui/rectTransform.h"
#include "platform/window/screen.h"

namespace platform {

namespace {

// The normal and second uv carry style instead of geometry: the normal is the outline's red, green
// and blue, a_uv2.x its alpha, and a_uv2.y the outline width, or a negative number for an image. A
// width of 0.4 makes band 0.2, so the outline runs from distance 0.4 to 0.6.
const char* kUiVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec2 a_uv2;
layout(location = 4) in vec4 a_color;
uniform mat4 u_viewProj;
uniform mat4 u_model;
out vec2 v_uv;
out vec2 v_style;
out vec4 v_color;
out vec4 v_outline;
void main() {
  v_uv = a_uv;
  v_style = a_uv2;
  v_color = a_color;
  v_outline = vec4(a_normal, a_uv2.x);
  gl_Position = u_viewProj * (u_model * vec4(a_position, 1.0));
}
)";

// Images sample the texture as it is. Glyphs read the distance to their edge (0.5 on it) from
// alpha: the face lies inside, the outline is a band of the given width centred on the edge.
const char* kUiFragment = R"(
in vec2 v_uv;
in vec2 v_style;
in vec4 v_color;
in vec4 v_outline;
uniform sampler2D _MainTex;
layout(location = 0) out vec4 o_color;
void main() {
  vec4 t = texture(_MainTex, v_uv);
  if (v_style.y < 0.0) {
    o_color = t * v_color;
    return;
  }
  float d = t.a;
  float aa = max(fwidth(d) * 0.7, 0.004);
  float band = v_style.y * 0.5;
  float inner = 0.5 + band * 0.5;
  float outer = 0.5 - band * 0.5;
  float face = smoothstep(inner - aa, inner + aa, d);
  float shape = smoothstep(outer - aa, outer + aa, d);
  vec4 c = band > 0.0 ? mix(v_outline, v_color, face) : v_color;
  o_color = vec4(c.rgb, c.a * shape);
}
)";

// The two shaders are made on the first call and shared from then on; they differ in name and
// depth test.
ShaderPtr uiShader(bool worldSpace) {
  auto make = [](bool world) {
    auto sh = std::make_shared<Shader>(world ? "UI/World" : "UI/Default", kUiVertex, kUiFragment,
                                       std::vector<ShaderProperty>{{"_MainTex", PropertyType::Texture}});
    // An element turned or mirrored by a negative scale shows its back, and must still be drawn.
    sh->cull = CullMode::Off;
    sh->blend = BlendMode::Alpha;
    // In front of the camera the UI orders itself; in the world it hides behind nearer things.
    sh->depthTest = world;
    // Quads have see-through parts, which would otherwise hide what is drawn behind them later.
    sh->depthWrite = false;
    sh->queue = 3000;
    return ShaderPtr(sh);
  };
  static const ShaderPtr cameraSpace = make(false), world = make(true);
  return worldSpace ? world : cameraSpace;
}

// The bounding box of a rectangle's corners carried by `map` (false from `map`: no box).
template <class Map>
std::optional<Rect> boxOf(const Rect& r, Map map) {
  // The first corner sets all four limits. Starting from zero instead would stretch the box to the
  // origin.
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  const Vector3 corners[4] = {
      {r.xMin(), r.yMin(), 0}, {r.xMin(), r.yMax(), 0}, {r.xMax(), r.yMax(), 0}, {r.xMax(), r.yMin(), 0}};
  for (int i = 0; i < 4; ++i) {
    Vector3 c = corners[i];
    if (!map(c)) return std::nullopt;
    x0 = i ? std::min(x0, c.x) : c.x;
    x1 = i ? std::max(x1, c.x) : c.x;
    y0 = i ? std::min(y0, c.y) : c.y;
    y1 = i ? std::max(y1, c.y) : c.y;
  }
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

// The screen pixels a rectangle of a canvas's units covers; none when a corner lies behind the
// camera, where the projection turns over and a box would cut wrongly.
std::optional<Rect> onScreen(const Rect& r, const Matrix4x4& canvasToWorld, const Camera& cam) {
  // An empty box and no box mean opposite things to draw: an empty one skips the piece, while none
  // draws it uncut.
  if (r.empty()) return Rect{};
  return boxOf(r, [&](Vector3& c) {
    c = cam.worldToScreenPoint(canvasToWorld.multiplyPoint3x4(c));
    return c.z > 0;
  });
}

// Compares bits, so 0 and -0 count as different, which costs one needless rewrite, and an
// unchanged NaN counts as equal.
bool sameMatrix(const Matrix4x4& a, const Matrix4x4& b) {
  return std::memcmp(a.v.data(), b.v.data(), sizeof a.v) == 0;
}

// The point is inside when it lies on the same side of all four edges, whichever way round the
// corners run, so a mirrored element works too. A point on an edge's line has a zero product and
// does not decide. For the unit square, (2, 0.5) gives -2 on the left edge and 1 on the right one,
// so it is outside.
bool insideQuad(const Vector2 (&q)[4], Vector2 p) {
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    Vector2 a = q[i], b = q[(i + 1) % 4];
    float c = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    int s = c > 0 ? 1 : c < 0 ? -1 : 0;
    if (s == 0) continue;
    if (sign == 0) sign = s;
    if (s != sign) return false;
  }
  return true;
}

// Matrices are multiplied down from the canvas, whose own transform is left out. Quads, cuts and
// hit tests therefore share the canvas's units, and moving the canvas rewrites no quads.
Matrix4x4 localMatrix(const Transform* t) {
  return Matrix4x4::trs(t->localPosition(), t->localRotation(), t->localScale());
}

// The bounding box, in the canvas's units, of a rectangle of an element's own units.
Rect boundsIn(const Matrix4x4& rel, const Rect& r) {
  // The map here never returns false, so the box exists and can be read without a check.
  return *boxOf(r, [&](Vector3& c) {
    c = rel.multiplyPoint3x4(c);
    return true;
  });
}

// The cut an element's mask makes, in the canvas's units, within the cut above it (if any);
// false when the element has no mask.
bool maskedClip(GameObject* go, const Matrix4x4& rel, const std::optional<Rect>& above, Rect& out) {
  // A disabled mask, or one without a RectTransform, counts as no mask, and out is then left
  // unwritten.
  auto* mask = go->getComponent<RectMask>();
  auto* rt = mask && mask->enabled ? go->getComponent<RectTransform>() : nullptr;
  if (!rt) return false;
  out = boundsIn(rel, rt->rect());
  if (above) out = intersection(*above, out);
  return true;
}

}  // namespace

// One graphic's block in its canvas's vertex buffer. first and cap count quads, not vertices;
// version and rel record what was last written there, so pack can tell whether to write it again.
struct UiSystem::Element {
  Ref<Graphic> graphic;
  std::uint32_t first = 0, cap = 0;
  std::uint64_t version = 0;
  Matrix4x4 rel;
  // Used for comparing addresses; the reference that draw relies on is held by the Piece.
  const Texture* texture = nullptr;
};

// One step of drawing: either a run of quads that share a texture and a cut, or a single model or
// particle system, for which the model flag is set in both cases.
struct UiSystem::Piece {
  bool model = false;
  int clip = -1;
  Ref<ParticleSystem> particles;
  std::uint32_t first = 0, count = 0;
  TexturePtr texture;
  Ref<RendererComponent> renderer;
};

// What is kept for a canvas between frames. The blocks and the buffer last while they still fit;
// items, clips and pieces are made again in each prepare.
struct UiSystem::Batch {
  Ref<Canvas> canvas;
  GpuBuffer vbo;
  std::uint32_t capQuads = 0, usedQuads = 0;
  std::vector<Element> elements;
  struct Item {
    // Plain pointers are enough here, because the list is filled and used within one prepare. What
    // draw needs later is kept in pieces as Refs.
    Graphic* graphic;
    RendererComponent* model;
    Matrix4x4 rel;
    ParticleSystem* particles = nullptr;
    int clip = -1;  // the cut it is drawn within (an index into clips), -1 none
  };
  std::vector<Item> items;
  std::vector<Rect> clips;  // in the canvas's units
  std::vector<Piece> pieces;
  std::vector<Vertex> scratch;
};

UiSystem::UiSystem(Scene& scene) : scene_(scene) {
  Renderer& r = scene.system<Renderer>();
  prepareSub_ = r.onPrepare.subscribe([this] { prepare(); });
  overlaySub_ = r.onOverlay.subscribe([this] { draw(); });
  InputSystem& in = scene.system<InputSystem>();
  sampledSub_ = in.onSampled.subscribe([this] { pointerSampled(); });
  // A press belongs to the UI when something at that point takes it; pointerSampled later acts
  // just on presses marked as claimed.
  in.claimPress = [this](Vector2 p) { return static_cast<bool>(raycast(p)); };
  in.claimPadPress = [this] {
    Button* f = focused_.get();
    PadStop* stop = focusedStop_.get();
    return (f && f->takesPresses()) || (stop && stop->takesFocus());
  };
  // Remembered so that the destructor can take back the two functions above, which hold this.
  claimOwner_ = &in;
}

UiSystem::~UiSystem() {
  // GPU buffers go with the backend; the input system may already be gone with the scene.
  if (sampledSub_.active() && claimOwner_) {
    // A subscription that is still active is the sign that the input system is still there to be
    // written to.
    claimOwner_->claimPress = nullptr;
    claimOwner_->claimPadPress = nullptr;
  }
}

void UiSystem::addCanvas(Canvas* c) {
  for (auto& r : canvases_)
    if (r.get() == c) return;
  canvases_.emplace_back(c);
}

// Also clears out references whose canvas is gone.
void UiSystem::removeCanvas(Canvas* c) {
  std::erase_if(canvases_, [c](const Ref<Canvas>& r) { return !r || r.get() == c; });
}

// Gives back-to-front order: world-space canvases first, then camera-space ones, each group by
// sortingOrder, with ties in the order they were added. A camera-space canvas of order 0 thus
// comes after a world-space one of order 5.
std::vector<Canvas*> UiSystem::ordered() const {
  std::vector<Canvas*> out;
  for (auto& r : canvases_)
    if (Canvas* c = r.get(); c && c->gameObject()->activeInHierarchy()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    bool ca = a->renderMode == CanvasRenderMode::CameraSpace,
         cb = b->renderMode == CanvasRenderMode::CameraSpace;
    if (ca != cb) return cb;
    return a->sortingOrder < b->sortingOrder;
  });
  return out;
}

// --- Layout ---

void UiSystem::layoutTree(Transform* t, RectTransform* parent) {
  // Stays null when this object has no rectangle, and its children are then laid out as having no
  // parent rectangle, even if one exists higher up.
  RectTransform* rt = nullptr;
  const auto& comps = t->gameObject()->components();
  for (std::size_t i = 1; i < comps.size() && !rt; ++i) rt = dynamic_cast<RectTransform*>(comps[i].get());
  if (rt && (rt->laidOutUnder_ != parent || (parent && rt->parentVersion_ != parent->version_)))
    rt->layout(false);
  // Children come after their parent's layout, since that may change the version they compare
  // against.
  for (Transform* c : t->children()) layoutTree(c, rt);
}

void UiSystem::layoutNow() {
  for (Canvas* c : ordered()) {
    // The canvas is placed before the walk, which lays out everything below from its rectangle.
    c->place();
    Transform* t = c->transform();
    layoutTree(t, t->parent() ? t->parent()->gameObject()->getComponent<RectTransform>() : nullptr);
  }
}

void UiSystem::animate(float) { layoutNow(); }

void UiSystem::onSceneUnload() {
  // The pressed button is forgotten without a release or a click.
  pressed_.reset();
  overlaid_.clear();
  overlaidParticles_.clear();
}

// --- Presses ---

UiSystem::Hit UiSystem::raycast(Vector2 screen) { return pick(screen, nullptr).hit; }

// Walks in drawing order and lets later hits overwrite earlier ones, so what remains is the
// topmost. The probe is an element to test even if it takes no presses, such as a pad stop:
// probeHit tells whether the point lies on it and no mask hides it there, and top is the last
// element found, be it the probe or one that takes presses.
UiSystem::Pick UiSystem::pick(Vector2 screen, const Transform* probe) {
  Pick best;
  for (Canvas* canvas : ordered()) {
    Vector2 p;
    if (!canvas->screenToCanvasPoint(screen, p)) continue;
    auto walk = [&](auto&& self, Transform* t, const Matrix4x4& parentRel, std::optional<Rect> clip,
                    bool root) -> void {
      GameObject* go = t->gameObject();
      if (!go->activeInHierarchy()) return;
      Matrix4x4 rel = root ? Matrix4x4::identity() : parentRel * localMatrix(t);
      // Nothing under a mask takes a press where the mask hides it.
      if (Rect cut; maskedClip(go, rel, clip, cut)) {
        if (!cut.contains(p)) return;
        clip = cut;
      }
      // The canvas's own rectangle is no target; otherwise an empty spot could take presses from
      // the game.
      if (auto* rt = go->getComponent<RectTransform>(); rt && !root) {
        Button* button = nullptr;
        // Finds the nearest button at or above this element that takes presses, so a label inside
        // a button presses it. A button that takes none is passed over for one further out, but
        // the search ends at the canvas.
        for (Transform* u = t; u; u = u->parent()) {
          if (auto* b = u->gameObject()->getComponent<Button>(); b && b->takesPresses()) {
            button = b;
            break;
          }
          if (u->gameObject()->getComponent<Canvas>()) break;
        }
        // Inside such a button an enabled graphic blocks even without raycastTarget; elsewhere it
        // needs the flag.
        Graphic* blocking = nullptr;
        for (Graphic* g : go->getComponents<Graphic>())
          if (g->enabled() && (g->raycastTarget || button)) blocking = g;
        auto* ownButton = go->getComponent<Button>();
        const bool takes = blocking || (ownButton && ownButton->takesPresses());
        if (takes || t == probe) {
          Rect r = rt->rect();
          Vector2 q[4];
          const Vector3 corners[4] = {{r.xMin(), r.yMin(), 0},
                                      {r.xMin(), r.yMax(), 0},
                                      {r.xMax(), r.yMax(), 0},
                                      {r.xMax(), r.yMin(), 0}};
          for (int i = 0; i < 4; ++i) {
            Vector3 c = rel.multiplyPoint3x4(corners[i]);
            q[i] = {c.x, c.y};
          }
          if (r.width > 0 && r.height > 0 && insideQuad(q, p)) {
            // A blocking graphic with no button still replaces an earlier hit, which is how a
            // panel shields the buttons beneath it. A probe that takes no press changes top and
            // leaves the hit alone.
            if (takes) best.hit = {blocking, button};
            best.top = t;
            if (t == probe) best.probeHit = true;
          }
        }
      }
      // A nested canvas is in the list from ordered() and gets its own turn there.
      for (Transform* c : t->children())
        if (!c->gameObject()->getComponent<Canvas>()) self(self, c, rel, clip, false);
    };
    walk(walk, canvas->transform(), Matrix4x4::identity(), std::nullopt, true);
  }
  return best;
}

// Replays the sample's pointer edges in order, so a press and release within one sample still
// click. A click needs the release to land on the button that was pressed.
void UiSystem::pointerSampled() {
  InputSystem* in = scene_.findSystem<InputSystem>();
  if (!in) return;
  for (const auto& e : in->rawPointerEdges()) {
    if (e.down) {
      // A new press ends an earlier one that is still open, without a click.
      if (Button* old = pressed_.get()) old->setPressed(false);
      pressed_.reset();
      if (!e.claimed) continue;
      Hit h = raycast(e.position);
      if (h.button) {
        pressed_ = h.button;
        h.button->setPressed(true);
      }
    } else if (Button* b = pressed_.get()) {
      bool over = raycast(e.position).button == b;
      // The press is closed before the click, so handlers that change the scene or raise other
      // events find no button held.
      b->setPressed(false);
      pressed_.reset();
      if (over && b->takesPresses()) b->click();
    }
  }
  // While the pointer is held, sliding off the button drops its pressed look and sliding back
  // restores it; the press itself stays open.
  if (Button* b = pressed_.get(); b && in->rawPointerHeld()) {
    bool over = raycast(in->mousePosition()).button == b;
    if (over != b->isPressed()) b->setPressed(over);
  }
  padFocus(*in);
}

// Moves the focus to a Button or a PadStop, or to nothing for null, and leaves at most one of
// focused_ and focusedStop_ set. The target must be one of those two types, as anything else is
// cast to Button.
void UiSystem::focus(Behaviour* target) {
  // The old scale comes back before a new one is saved. Focusing the same button twice would
  // otherwise enlarge it to 1.15 x 1.15 = 1.3225.
  if (Button* old = focused_.get()) old->transform()->setLocalScale(focusedScale_);
  focused_.reset();
  if (PadStop* old = focusedStop_.get(); old && old != target) {
    // Cleared before the callback, so a handler that asks for the focus no longer sees this stop.
    focusedStop_.reset();
    old->onFocus.raise(false);
  }
  if (!target) return;
  if (auto* stop = dynamic_cast<PadStop*>(target)) {
    // A stop that already has the focus is not told about it again.
    if (focusedStop_.get() == stop) return;
    focusedStop_ = stop;
    stop->onFocus.raise(true);
    return;
  }
  auto* b = static_cast<Button*>(target);
  focused_ = b;
  focusedScale_ = b->transform()->localScale();
  b->transform()->setLocalScale(focusedScale_ * 1.15f);
}

// Gives a place's centre, and on request its bounding box, in screen pixels. It is false without a
// rectangle or a camera-space canvas with a camera, and then at is untouched. It is also false for
// a centre off the screen, but at and box are filled in by then.
bool UiSystem::centreOf(Behaviour* place, Vector2& at, Rect* box) const {
  auto* rt = place->getComponent<RectTransform>();
  Canvas* canvas = place->gameObject()->getComponentInParent<Canvas>();
  if (!rt || !canvas || canvas->renderMode != CanvasRenderMode::CameraSpace || !canvas->camera())
    return false;
  auto c = rt->worldCorners();
  Vector3 p = canvas->camera()->worldToScreenPoint((c[0] + c[2]) * 0.5f);
  at = {p.x, p.y};
  if (box) {
    Vector2 lo = at, hi = at;
    for (const Vector3& w : c) {
      Vector3 s = canvas->camera()->worldToScreenPoint(w);
      lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
      hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
    }
    *box = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }
  return at.x >= 0 && at.y >= 0 && at.x <= Screen::width() && at.y <= Screen::height();
}

// Tells whether a press at the place's centre would reach it, and returns the element lying over
// it if one does. Null with reached false means out of reach but not covered: off the screen, or
// cut away by a mask.
Transform* UiSystem::coverOf(Behaviour* place, bool& reached) {
  reached = false;
  Vector2 at;
  if (!centreOf(place, at)) return nullptr;
  // The same rule as a pointer's press: a button is reached when the press is its, a pad stop
  // when nothing drawn after it takes the press away.
  Transform* own = place->transform();
  Pick p = pick(at, own);
  bool onTop = false;
  // Something drawn inside the place, such as a stop's own icon, counts as the place itself.
  for (Transform* u = p.top; u && !onTop; u = u->parent()) onTop = u == own;
  auto* b = dynamic_cast<Button*>(place);
  reached = b ? p.hit.button == b : onTop;
  // Only what is drawn over the place covers it: one that a mask cuts away is out of reach, but
  // under nothing.
  return reached || onTop || !p.probeHit ? nullptr : p.top;
}

// Climbs from the cover towards the root and stops at the first level that holds a place. If a
// veil holds none, its parent is tried next, which may hold the panel's buttons. Within a level
// the order of places decides, and focusPlaces lists buttons before pad stops.
Behaviour* UiSystem::firstUnder(Transform* cover, const std::vector<Behaviour*>& places) {
  // The nearest element around the cover that holds a place in reach: the panel.
  for (Transform* holder = cover; holder; holder = holder->parent())
    for (Behaviour* b : places)
      if (b->transform()->isChildOf(holder)) return b;
  return nullptr;
}

// Each candidate costs a full pick over the canvases, so padFocus asks for this list just when the
// focus is covered or a direction is pressed.
std::vector<Behaviour*> UiSystem::focusPlaces() {
  std::vector<Behaviour*> places;
  const Rect screen{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  for (Button* b : scene_.findObjectsOfType<Button>()) {
    if (!b->takesPresses()) continue;
    // A button over the whole screen is a veil to press away from a panel, not a place to go to:
    // its focus would swell the panel it holds.
    Vector2 at;
    Rect box;
    // A button for which centreOf is false gets past this test but is dropped below, where coverOf
    // reports it as not reached.
    if (centreOf(b, at, &box) && box.xMin() <= screen.xMin() && box.yMin() <= screen.yMin() &&
        box.xMax() >= screen.xMax() && box.yMax() >= screen.yMax())
      continue;
    places.push_back(b);
  }
  for (PadStop* p : scene_.findObjectsOfType<PadStop>())
    if (p->takesFocus()) places.push_back(p);
  // Only where a pointer could press: never under a panel's veil or off the screen.
  std::erase_if(places, [this](Behaviour* b) {
    bool reached;
    coverOf(b, reached);
    return !reached;
  });
  return places;
}

// The steps run in a fixed order: drop a focus that can no longer be used, give way to a pointer
// press, follow panels that open or close, then act on the south button or the D-pad.
void UiSystem::padFocus(InputSystem& in) {
  Button* f = focused_.get();
  PadStop* stop = focusedStop_.get();
  // Done before the panel check: when a panel closes, its focused button stops taking presses, and
  // the empty focus is what lets the remembered place return.
  if (f && !f->takesPresses()) focus(f = nullptr);
  if (stop && !stop->takesFocus()) focus(stop = nullptr);
  for (const auto& e : in.rawPointerEdges())
    if (e.down) {
      // A pointer press ends pad control for now, remembered places included.
      covered_.clear();
      return focus(nullptr);
    }
  Behaviour* current = f ? static_cast<Behaviour*>(f) : stop;

  // A panel came over the focus: it goes to the panel's first place, and back when the panel goes.
  std::erase_if(covered_, [](const Ref<Behaviour>& r) { return !r; });
  if (current) {
    bool reached;
    if (Transform* cover = coverOf(current, reached)) {
      Behaviour* first = firstUnder(cover, focusPlaces());
      // The places form a stack. With A covered by one panel and B, inside it, by a second, it
      // holds A then B, and B returns first. If the panel has no place to offer, the focus is
      // empty and the next sample looks at the stack again.
      covered_.emplace_back(current);
      focus(current = first);
      f = dynamic_cast<Button*>(first);
      stop = dynamic_cast<PadStop*>(first);
    }
  } else {
    // Places that went meanwhile are skipped; one still under a panel waits for it.
    while (!covered_.empty()) {
      Behaviour* back = covered_.back().get();
      auto* b = dynamic_cast<Button*>(back);
      auto* s = dynamic_cast<PadStop*>(back);
      if (!(b && b->takesPresses()) && !(s && s->takesFocus())) {
        covered_.pop_back();
        continue;
      }
      bool reached;
      coverOf(back, reached);
      if (reached) {
        covered_.pop_back();
        focus(current = back);
        f = b;
        stop = s;
      }
      // Stops at the first place that still exists for the pad, whether it was restored or is
      // still covered; those below it must wait their turn.
      break;
    }
  }

  if (in.getPadButtonDown(PadButton::South)) {
    // Returns at once, because the handler may have removed the very objects the rest of this
    // method would use.
    if (f) return f->click();
    if (stop) return stop->onPress.raise();
  }
  // One direction is taken per sample; if several go down together the last test that matches
  // wins, so right beats left.
  Vector2 dir;
  if (in.getPadButtonDown(PadButton::DpadUp)) dir = {0, 1};
  if (in.getPadButtonDown(PadButton::DpadDown)) dir = {0, -1};
  if (in.getPadButtonDown(PadButton::DpadLeft)) dir = {-1, 0};
  if (in.getPadButtonDown(PadButton::DpadRight)) dir = {1, 0};
  if (dir == Vector2{}) return;
  if (stop && stop->onMove && stop->onMove(dir)) return;

  Vector2 from{Screen::width() * 0.5f, Screen::height() * 0.5f};
  // A focus that has left the screen cannot steer a move, so the choice falls back to plain
  // distance.
  if (current && !centreOf(current, from)) current = nullptr;
  std::vector<Behaviour*> places = focusPlaces();
  if (!current) {
    // A panel that opened with no focus about (the pad's start paused) is found by what it
    // covers: the first press goes to its first place, as when it opens over the focus.
    for (Button* b : scene_.findObjectsOfType<Button>()) {
      bool reached;
      // A button with something over it gives the panel away, provided that panel holds a place in
      // reach.
      Transform* cover = b->takesPresses() ? coverOf(b, reached) : nullptr;
      if (Behaviour* first = cover ? firstUnder(cover, places) : nullptr) return focus(first);
    }
  }
  Behaviour* best = nullptr;
  float bestScore = 0;
  for (Behaviour* b : places) {
    Vector2 at;
    if (b == current || !centreOf(b, at)) continue;
    Vector2 d = at - from;
    // along is the distance in the pressed direction and across the distance to the side. Pressing
    // right, a place at (300, 0) scores 300 and one at (200, 100) scores 200 + 2 x 100 = 400, so
    // the first wins. A move skips places no more than one pixel ahead.
    float along = d.x * dir.x + d.y * dir.y, across = std::fabs(d.x * dir.y - d.y * dir.x);
    // The first focus goes to the nearest place; a move, to the nearest one that way, the
    // ones off to the side counting farther.
    if (current && along <= 1) continue;
    float score = current ? along + 2 * across : d.magnitude();
    if (!best || score < bestScore) {
      best = b;
      bestScore = score;
    }
  }
  // With no place that way the focus stays where it is.
  if (best) focus(best);
}

// --- Drawing ---

const MaterialPtr& UiSystem::materialFor(const TexturePtr& texture, bool worldSpace) {
  // Null is replaced before the lookup, so graphics without a texture of their own share the
  // atlas's material.
  TexturePtr tex = texture ? texture : TexturePtr(UiAtlas::shared().texture());
  MaterialPtr& m = materials_[{tex.get(), worldSpace}];
  if (!m) {
    m = std::make_shared<Material>(uiShader(worldSpace));
    m->name = worldSpace ? "UI world" : "UI";
    m->setTexture("_MainTex", tex);
  }
  return m;
}

// One index buffer serves all canvases, since the pattern for a quad depends just on its number.
// The size doubles from 1024: a need of 3000 gives 4096 quads, or 24576 indices.
void UiSystem::ensureIndices(std::uint32_t quads) {
  if (quads <= indexQuads_ && quadIndices_) return;
  Renderer& r = scene_.system<Renderer>();
  std::uint32_t n = std::max<std::uint32_t>(1024, indexQuads_);
  while (n < quads) n *= 2;
  if (quadIndices_) r.backend().destroyBuffer(quadIndices_);
  std::vector<std::uint32_t> idx(static_cast<std::size_t>(n) * 6);
  for (std::uint32_t q = 0; q < n; ++q) {
    const std::uint32_t b = q * 4;
    // Two triangles over the four corners; quad 1 becomes 4, 5, 6, 6, 7, 4.
    const std::uint32_t pattern[6] = {b, b + 1, b + 2, b + 2, b + 3, b};
    std::copy(pattern, pattern + 6, idx.begin() + q * 6);
  }
  quadIndices_ = r.backend().createBuffer(BufferKind::Index, idx.size() * sizeof(std::uint32_t));
  r.backend().updateBuffer(quadIndices_, 0, idx.data(), idx.size() * sizeof(std::uint32_t));
  std::int64_t bytes = static_cast<std::int64_t>(idx.size() * sizeof(std::uint32_t));
  r.countUpload(bytes);
  current_.bytesUploaded += bytes;
  indexQuads_ = n;
}

// Lists what a canvas shows in drawing order: an object's components first, then its children, so
// children appear over their parent. clip is an index into batch.clips, or -1 for no cut.
void UiSystem::collect(Batch& batch, Transform* t, const Matrix4x4& parentRel, int clip, bool cameraSpace,
                       bool root) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy()) return;
  Matrix4x4 rel = root ? Matrix4x4::identity() : parentRel * localMatrix(t);
  std::optional<Rect> above;
  // Copied out, because the push below may move the vector's contents.
  if (clip >= 0) above = batch.clips[clip];
  if (Rect cut; maskedClip(go, rel, above, cut)) {
    batch.clips.push_back(cut);
    clip = static_cast<int>(batch.clips.size()) - 1;
  }
  const auto& comps = go->components();
  // Marks where this object's items begin, as its Canvas may come after a Graphic that was already
  // added.
  std::size_t first = batch.items.size();
  for (std::size_t i = 1; i < comps.size(); ++i) {  // the first is the Transform
    Component* c = comps[i].get();
    if (auto* g = dynamic_cast<Graphic*>(c)) {
      if (g->enabled()) batch.items.push_back({g, nullptr, rel, nullptr, clip});
    } else if (!root && dynamic_cast<Canvas*>(c)) {
      batch.items.resize(first);  // a canvas of its own draws itself
      // Models and particles are taken over just on camera-space canvases; under a world-space one
      // they are left out of the batch.
      return;
    } else if (cameraSpace) {
      if (auto* r = dynamic_cast<RendererComponent*>(c); r && r->isVisible())
        batch.items.push_back({nullptr, r, rel, nullptr, clip});
      else if (auto* ps = dynamic_cast<ParticleSystem*>(c))
        batch.items.push_back({nullptr, nullptr, rel, ps, clip});
    }
  }
  for (Transform* c : t->children()) collect(batch, c, rel, clip, cameraSpace, false);
}

namespace {

// The texture a graphic's quads sample: its own, or the shared atlas.
const Texture* drawnTexture(Graphic* g) {
  TexturePtr t = g->texture();
  return t ? t.get() : UiAtlas::shared().texture().get();
}

}  // namespace

bool UiSystem::layoutHolds(const Batch& batch) const {
  // The same graphics in the same order, each still fitting its block and sampling the same
  // texture.
  bool holds = static_cast<bool>(batch.vbo);
  std::size_t k = 0;
  for (const auto& item : batch.items) {
    if (!item.graphic) continue;
    // vertices() also rebuilds stale quads, so the versions that pack compares afterwards are up
    // to date.
    std::uint32_t need = static_cast<std::uint32_t>(item.graphic->vertices().size() / 4);
    if (k >= batch.elements.size() || batch.elements[k].graphic.get() != item.graphic ||
        need > batch.elements[k].cap || batch.elements[k].texture != drawnTexture(item.graphic))
      holds = false;
    ++k;
  }
  // Catches graphics that went away: five blocks but four graphics leave k at 4.
  return holds && k == batch.elements.size();
}

void UiSystem::layOutBlocks(Batch& batch) {
  // Room to grow: a quarter more quads, and a few more for a text.
  RenderBackend& be = scene_.system<Renderer>().backend();
  batch.elements.clear();
  std::uint32_t total = 0;
  for (const auto& item : batch.items) {
    if (!item.graphic) continue;
    std::uint32_t need = static_cast<std::uint32_t>(item.graphic->vertices().size() / 4);
    // A text of 10 quads gets 10 + 2 + 4 = 16, while an image of one quad gets exactly 1.
    std::uint32_t cap = need + need / 4 + (dynamic_cast<Text*>(item.graphic) ? 4 : 0);
    // A graphic that shows nothing yet still gets a block, so its first quad needs no new layout.
    if (cap == 0) cap = 1;
    Element e;
    e.graphic = item.graphic;
    e.first = total;
    e.cap = cap;
    e.texture = drawnTexture(item.graphic);
    batch.elements.push_back(e);
    // Blocks lie back to back in drawing order, which lets groupPieces join neighbours into one
    // draw.
    total += cap;
  }
  // The old contents need no copying, since pack writes all blocks after a new layout. A total of
  // 100 quads makes room for 150.
  if (!batch.vbo || total > batch.capQuads) {
    if (batch.vbo) be.destroyBuffer(batch.vbo);
    batch.capQuads = std::max<std::uint32_t>(64, total + total / 2);
    batch.vbo =
        be.createBuffer(BufferKind::Vertex, static_cast<std::size_t>(batch.capQuads) * 4 * sizeof(Vertex));
  }
  batch.usedQuads = total;
  ++current_.canvasesRepacked;
}

void UiSystem::writeBlock(Batch& batch, Element& e, Graphic* g, const Matrix4x4& rel) {
  Renderer& r = scene_.system<Renderer>();
  const std::vector<Vertex>& src = g->vertices();
  // The whole block is drawn, spare quads included. Filling it with identical vertices gives the
  // spares no area and wipes quads left from a longer text.
  batch.scratch.assign(static_cast<std::size_t>(e.cap) * 4, Vertex{});
  for (std::size_t i = 0; i < src.size(); ++i) {
    Vertex v = src[i];
    // Placing the corners here lets elements with different transforms share one draw call. The
    // normal must stay as it is, because it holds the outline's colour.
    v.position = rel.multiplyPoint3x4(v.position);
    batch.scratch[i] = v;
  }
  std::size_t bytes = batch.scratch.size() * sizeof(Vertex);
  if (bytes)
    r.backend().updateBuffer(batch.vbo, static_cast<std::size_t>(e.first) * 4 * sizeof(Vertex),
                             batch.scratch.data(), bytes);
  r.countUpload(static_cast<std::int64_t>(bytes));
  current_.bytesUploaded += static_cast<std::int64_t>(bytes);
  // Recorded after vertices() has run, so it belongs to the quads just written.
  e.version = g->version();
  e.rel = rel;
  ++current_.graphicsRebuilt;
}

void UiSystem::groupPieces(Batch& batch) {
  // Runs of blocks that share a texture draw together; a model breaks the run.
  batch.pieces.clear();
  std::size_t k = 0;
  for (const auto& item : batch.items) {
    if (item.model || item.particles) {
      Piece p;
      p.model = true;
      p.renderer = item.model;
      p.particles = item.particles;
      p.clip = item.clip;
      batch.pieces.push_back(p);
      continue;
    }
    // k moves on for graphics alone, in step with elements, which hold no entry for models.
    const Element& e = batch.elements[k++];
    Piece* last = batch.pieces.empty() ? nullptr : &batch.pieces.back();
    // A different cut also ends the run, as the scissor applies to a whole draw call. Blocks of
    // 16, 1 and 1 quads with the same texture and cut become one piece of 18.
    if (last && !last->model && last->texture.get() == e.texture && last->first + last->count == e.first &&
        last->clip == item.clip) {
      last->count += e.cap;
    } else {
      Piece p;
      p.first = e.first;
      p.count = e.cap;
      p.clip = item.clip;
      TexturePtr t = item.graphic->texture();
      p.texture = t ? t : TexturePtr(UiAtlas::shared().texture());
      batch.pieces.push_back(p);
    }
  }
}

void UiSystem::pack(Batch& batch) {
  // Last frame's block layout is kept while it holds, and only the graphics that changed (or
  // moved) are written again; otherwise the blocks are laid out afresh and all written.
  const bool holds = layoutHolds(batch);
  if (!holds) layOutBlocks(batch);
  std::size_t k = 0;
  for (const auto& item : batch.items) {
    if (!item.graphic) continue;
    Element& e = batch.elements[k++];
    if (!holds || e.version != item.graphic->version() || !sameMatrix(e.rel, item.rel))
      writeBlock(batch, e, item.graphic, item.rel);
  }
  groupPieces(batch);
  // Counts the reserved quads, spares included.
  current_.quads += static_cast<int>(batch.usedQuads);
}

// Readies all canvases before the frame is rendered. The stages depend on each other: stale
// buffers go first, then layout, then collecting and packing, and last the shared index buffer,
// once the largest canvas is known.
void UiSystem::prepare() {
  Renderer& r = scene_.system<Renderer>();
  if (&r.backend() != backend_) {
    // A new backend: whatever we made lived on the old one.
    backend_ = &r.backend();
    for (auto& [c, b] : batches_) {
      // The handles mean nothing to the new backend, so they are dropped without being destroyed.
      // With no buffer and no blocks, layoutHolds fails and everything is written again.
      b->vbo = {};
      b->capQuads = 0;
      b->elements.clear();
    }
    quadIndices_ = {};
    indexQuads_ = 0;
  }
  // Batches are found by the canvas's address, so those of dead canvases must go before the loop
  // below; a new canvas at the same address would otherwise inherit one.
  for (auto it = batches_.begin(); it != batches_.end();) {
    if (!it->second->canvas) {
      if (it->second->vbo) r.backend().destroyBuffer(it->second->vbo);
      it = batches_.erase(it);
    } else {
      ++it;
    }
  }
  // Runs again after animate, so that rectangles moved or re-parented since then are drawn where
  // they now belong.
  layoutNow();
  std::vector<Ref<RendererComponent>> seen;
  std::vector<Ref<ParticleSystem>> seenParticles;
  ParticleWorld* particles = scene_.findSystem<ParticleWorld>();
  std::uint32_t most = 0;
  for (Canvas* c : ordered()) {
    auto& slot = batches_[c];
    if (!slot) {
      slot = std::make_unique<Batch>();
      slot->canvas = c;
    }
    Batch& b = *slot;
    b.items.clear();
    b.clips.clear();
    bool cameraSpace = c->renderMode == CanvasRenderMode::CameraSpace;
    collect(b, c->transform(), Matrix4x4::identity(), -1, cameraSpace, true);
    pack(b);
    // Takes the buffer's capacity instead of the quads in use, so growth within a canvas's buffer
    // needs no new indices.
    most = std::max(most, b.capQuads);
    for (const auto& item : b.items) {
      if (item.model) {
        r.setOverlayDrawn(item.model, true);
        seen.emplace_back(item.model);
      }
      if (item.particles && particles) {
        particles->setOverlayDrawn(item.particles, true);
        seenParticles.emplace_back(item.particles);
      }
    }
  }
  // What the UI drew last frame but no longer collects is handed back, for example a model whose
  // canvas was hidden. Without this it would keep its overlay mark.
  for (auto& old : overlaid_)
    if (RendererComponent* rc = old.get())
      if (std::none_of(seen.begin(), seen.end(),
                       [rc](const Ref<RendererComponent>& s) { return s.get() == rc; }))
        r.setOverlayDrawn(rc, false);
  overlaid_ = std::move(seen);
  for (auto& old : overlaidParticles_)
    if (ParticleSystem* ps = old.get(); ps && particles)
      if (std::none_of(seenParticles.begin(), seenParticles.end(),
                       [ps](const Ref<ParticleSystem>& s) { return s.get() == ps; }))
        particles->setOverlayDrawn(ps, false);
  overlaidParticles_ = std::move(seenParticles);
  if (most) ensureIndices(most);
}

// Draws the pieces that prepare made, canvas by canvas from back to front. A canvas without a
// camera, or whose camera renders into a texture, is left out.
void UiSystem::draw() {
  Renderer& r = scene_.system<Renderer>();
  for (Canvas* c : ordered()) {
    auto it = batches_.find(c);
    if (it == batches_.end() || !it->second->vbo) continue;
    Batch& b = *it->second;
    Camera* cam = c->camera();
    if (!cam || cam->targetTexture) continue;
    bool cameraSpace = c->renderMode == CanvasRenderMode::CameraSpace;
    Matrix4x4 vp = cam->projectionMatrix() * cam->worldToCameraMatrix();
    // The canvas's own transform enters here, on top of quads already stored in canvas units.
    const Matrix4x4& model = c->transform()->localToWorldMatrix();
    if (cameraSpace) r.clear(true, false, Color::clear());
    for (const Piece& p : b.pieces) {
      std::optional<Rect> cut;
      if (p.clip >= 0) {
        // Cuts are kept in canvas units and turned into pixels here, with the camera as it stands
        // when drawing.
        cut = onScreen(b.clips[p.clip], model, *cam);
        if (cut && cut->empty()) continue;
      }
      // Set for each piece, even to none, so that the cut of the piece before does not linger.
      r.setScissor(cut);
      if (p.model) {
        // Drawing a model or particles may take several calls or none, so the renderer's own count
        // is compared before and after.
        int before = r.currentStats().drawCalls;
        if (RendererComponent* rc = p.renderer.get()) r.drawRendererNow(rc, vp);
        if (ParticleSystem* ps = p.particles.get())
          if (auto* world = scene_.findSystem<ParticleWorld>()) world->drawNow(ps, *cam);
        current_.drawCalls += r.currentStats().drawCalls - before;
        continue;
      }
      if (!p.count) continue;
      // Six indices per quad: a run starting at quad 16 begins at index 96, which points to vertex
      // 64.
      r.drawBuffers(materialFor(p.texture, !cameraSpace), b.vbo, quadIndices_, p.first * 6, p.count * 6,
                    model, vp);
      ++current_.drawCalls;
    }
    // Whatever is drawn next must not inherit this canvas's last cut.
    r.setScissor(std::nullopt);
  }
  // Uploads were counted in prepare and draw calls here, so the totals are complete at this point
  // and counting starts over.
  last_ = current_;
  current_ = UiStats{};
}

}  // namespace platform

namespace platform {

// focus() never leaves both set, so the order of the two checks does not matter; null means
// nothing has the focus.
Behaviour* UiSystem::focused() const {
  if (Button* b = focused_.get()) return b;
  return focusedStop_.get();
}

}  // namespace platform
