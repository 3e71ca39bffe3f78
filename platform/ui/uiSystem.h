#pragma once
// The UI system (scene.system<UiSystem>(), made by the first canvas): places camera-space
// canvases and lays rectangles out (every frame, headless too), decides which element a press
// lands on, runs buttons, and draws the canvases after the world.
//
// Presses: when the primary pointer goes down over a button or a blocking graphic
// (raycastTarget) of a visible canvas, the input system hands that whole press to the UI: the
// game's pointer state, the joystick and the presses on colliders do not see it. Elements that
// are hidden (inactive in the hierarchy) or disabled are never hit.
//
// Gamepad focus: the D-pad moves a focus between the buttons that take presses and the pad stops
// (padStop.h) on the camera-space canvases (the first press focuses the one nearest the screen's
// middle, then each goes to the nearest one that way); the focused button shows larger, and the
// south button presses it. A focused pad stop hears the D-pad and the south button itself and
// shows its focus its own way. A press of the pointer ends the focus, as does its place going away.
// The focus keeps to what a pointer's press at a place's centre would reach (the same raycast):
// never under a veil that takes the presses there, nor on a button over the whole screen. When
// something comes over the focused place (a panel opens), the focus goes to the first place of
// it, in the order they were made, and goes back when that place is in reach again (panels
// over panels unwind in turn); a pointer's press forgets where to go back to. With no focus, the
// first press goes to the first place of a panel that covers another place, if one does.
//
// Drawing: each canvas keeps one vertex buffer of quads, its graphics in drawing order (parent
// before children, siblings in order), each in a block with spare room. A graphic that changed
// rewrites and uploads its own block only; the rest is left alone. Neighbouring graphics that
// sample the same texture draw in one call; a 3D model under a camera-space canvas is drawn in
// its place between them. Under a RectMask (rectMask.h) the draws are cut to the mask's box on
// the screen with the renderer's scissor.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/callbacks.h"
#include "platform/core/frameSystem.h"
#include "platform/core/matrix.h"
#include "platform/render/backend.h"
#include "platform/render/material.h"
#include "platform/render/rect.h"
#include "platform/scene/ref.h"

namespace platform {

class Scene;
class Canvas;
class RectTransform;
class Graphic;
class Button;
class PadStop;
class Behaviour;
class RendererComponent;
class ParticleSystem;
class RenderBackend;
class InputSystem;
class Transform;

struct UiStats {
  int drawCalls = 0;
  std::int64_t bytesUploaded = 0;
  int graphicsRebuilt = 0;   // blocks rewritten this frame
  int canvasesRepacked = 0;  // canvases whose buffer was laid out afresh
  int quads = 0;
};

class UiSystem final : public FrameSystem {
 public:
  explicit UiSystem(Scene& scene);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  void animate(float deltaTime) override;
  void onSceneUnload() override;

  // Places every camera-space canvas and lays every rectangle out now.
  void layoutNow();

  struct Hit {
    Graphic* graphic = nullptr;  // the topmost blocking graphic under the point
    Button* button = nullptr;    // the button it belongs to (on it or above it), if any
    explicit operator bool() const { return graphic || button; }
  };
  // What a press at the screen point would land on.
  Hit raycast(Vector2 screen);

  // The button or pad stop the gamepad's focus is on (null when none).
  Behaviour* focused() const;

  // The last drawn frame's UI figures.
  const UiStats& stats() const { return last_; }

  void addCanvas(Canvas* c);
  void removeCanvas(Canvas* c);

 private:
  struct Element;
  struct Piece;
  struct Pick {
    Hit hit;
    Transform* top = nullptr;  // the topmost element under the point, the probe counting as one
    bool probeHit = false;     // the probe is under the point (and not cut away by a mask)
  };
  // What a press at the screen point lands on, and the topmost element there, where the probe
  // (an element that takes no presses itself) stands in its place among the ones that do.
  Pick pick(Vector2 screen, const Transform* probe);
  // Where a place of the focus shows on the screen; false when it is not on a camera-space
  // canvas's screen.
  bool centreOf(Behaviour* place, Vector2& at, Rect* box = nullptr) const;
  // The element that a press at the place's centre would land on instead of it: null when the
  // press reaches it, or when it does not show.
  Transform* coverOf(Behaviour* place, bool& reached);
  // The places of the focus in reach of a press, in the order they were made.
  std::vector<Behaviour*> focusPlaces();
  // The first of the places on the panel that a cover belongs to.
  static Behaviour* firstUnder(Transform* cover, const std::vector<Behaviour*>& places);
  struct Batch;
  void prepare();
  void draw();
  void pointerSampled();
  void padFocus(InputSystem& in);
  void focus(Behaviour* target);
  void layoutTree(Transform* t, RectTransform* parent);
  void collect(Batch& batch, Transform* t, const Matrix4x4& parentRel, int clip, bool cameraSpace, bool root);
  // Brings the canvas's vertex buffer up to its graphics and groups its draws.
  void pack(Batch& batch);
  bool layoutHolds(const Batch& batch) const;
  void layOutBlocks(Batch& batch);
  void writeBlock(Batch& batch, Element& e, Graphic* g, const Matrix4x4& rel);
  void groupPieces(Batch& batch);
  const MaterialPtr& materialFor(const TexturePtr& texture, bool worldSpace);
  void ensureIndices(std::uint32_t quads);
  std::vector<Canvas*> ordered() const;

  Scene& scene_;
  std::vector<Ref<Canvas>> canvases_;
  std::map<const Canvas*, std::unique_ptr<Batch>> batches_;
  std::vector<Ref<RendererComponent>> overlaid_;
  std::vector<Ref<ParticleSystem>> overlaidParticles_;
  std::map<std::pair<const Texture*, bool>, MaterialPtr> materials_;
  RenderBackend* backend_ = nullptr;  // the one our buffers were made on
  GpuBuffer quadIndices_;
  std::uint32_t indexQuads_ = 0;
  Ref<Button> pressed_;
  Ref<Button> focused_;
  Ref<PadStop> focusedStop_;
  // Where the focus was each time a panel came over it, the latest last: it goes back there
  // when the panel goes.
  std::vector<Ref<Behaviour>> covered_;
  Vector3 focusedScale_;
  InputSystem* claimOwner_ = nullptr;
  CallbackList<>::Subscription prepareSub_, overlaySub_, sampledSub_;
  UiStats current_, last_;
};

}  // namespace platform
