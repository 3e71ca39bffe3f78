#pragma once
// The input system: the scene's FrameSystem that samples input once per frame, at the frame's
// first phase. Whatever arrives between frames (window events, scripted events, calls made by a
// test) is queued and applied in order at the next sample, so "pressed this frame" and
// "released this frame" hold for the whole frame, and a press and a release in the same frame
// are both seen (the pointer is then not held).
//
//   InputSystem& in = scene.system<InputSystem>();
//   in.useWindow(*window);                     // SDL events
//   in.play(*ScriptedInput::load("run.txt"));  // and/or a script
//   in.pointerDown({270, 480});                // or by hand (tests)
//
// The primary pointer is the left mouse button or the first finger down; a touch screen and a
// mouse look the same to the game. On a desktop the arrow keys and WASD drive the joystick axes
// and count as a held press, so the game can be played without a touch screen; a pointer press
// while they hold it is still a press that began.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/callbacks.h"
#include "platform/core/frameSystem.h"
#include "platform/input/scriptedInput.h"
#include "platform/scene/ref.h"
#include "platform/window/window.h"

namespace platform {

class Scene;
class Collider;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  std::int64_t fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

// The floating on-screen joystick: it appears where a press begins and follows the pointer
// within its radius while the press is held. UI draws it from this state.
struct JoystickState {
  bool active = false;
  Vector2 center;  // pixels
  Vector2 handle;  // pixels, within radius of the centre
  float radius = 0;
  Vector2 axes;  // (Horizontal, Vertical), length at most 1
};

// One input event as the system applies it at a sample, whatever its source: what a recording
// keeps (inputRecord.h) and plays again.
struct InputEvent {
  // PadButton: `button` is the PadButton, `down` its state; PadAxis: `button` is the PadAxis,
  // `value` its position; Focus: `down` is whether the app has the user (App::focusChanged).
  enum class Kind { Button, Move, TouchEv, Key, Axis, AxisOff, PadButton, PadAxis, Focus };
  Kind kind = Kind::Move;
  int button = 0;
  bool down = false;
  bool keepPosition = false;  // a release where the pointer already is
  Vector2 position;
  std::int64_t finger = 0;
  TouchPhase phase = TouchPhase::Began;
  KeyCode key = KeyCode::None;
  std::string axis;
  float value = 0;
  bool operator==(const InputEvent&) const = default;
};

class InputSystem final : public FrameSystem {
 public:
  explicit InputSystem(Scene& scene);
  ~InputSystem() override;
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  // --- Sources ---
  void useWindow(Window& window);
  // Plays the script from the next sample on; its times count from this call. While it plays,
  // the window's pointer and touches are ignored (its keys are not), so a run repeats.
  void play(ScriptedInput script);
  bool playing() const { return scriptNext_ < script_.events().size() || !glides_.empty(); }

  // Raw events, applied at the next sample in the order given. Positions are pixels from the
  // screen's bottom-left corner.
  void mouseButton(int button, bool down, Vector2 position);
  void mouseMove(Vector2 position);
  void touch(std::int64_t finger, TouchPhase phase, Vector2 position);
  void key(KeyCode key, bool down);
  // The primary pointer (mouse button 0).
  void pointerDown(Vector2 position) { mouseButton(0, true, position); }
  void pointerUp(Vector2 position) { mouseButton(0, false, position); }
  void pointerUp();
  void pointerMove(Vector2 position) { mouseMove(position); }
  // Holds a joystick axis at a value (scripts, tests) until clearAxis.
  void setAxis(std::string_view name, float value);
  void clearAxis(std::string_view name);
  // A gamepad (the window's, or a test's): its buttons and axes, merged over every pad.
  void padButton(PadButton button, bool down);
  void padAxis(PadAxis axis, float value);
  // The app losing the user (false) or having them again (true): applied at the sample, which
  // raises App::focusChanged, so that a recording keeps it at its frame.
  void focus(bool has);

  void sampleInput() override;
  void onSceneUnload() override;

  // --- This frame's state ---
  // Buttons: 0 the primary pointer (left button, first touch, direction keys), 1 right, 2 middle.
  bool getMouseButton(int button) const;
  bool getMouseButtonDown(int button) const;
  bool getMouseButtonUp(int button) const;
  Vector2 mousePosition() const { return position_; }
  bool getKey(KeyCode key) const;
  bool getKeyDown(KeyCode key) const;
  bool getKeyUp(KeyCode key) const;
  // "Horizontal" and "Vertical": the joystick, the direction keys, or a held scripted value.
  // Other names log an error (once each) and read 0.
  float getAxis(std::string_view name) const;
  int touchCount() const { return static_cast<int>(touches_.size()); }
  // Out-of-range indices give an ended touch at the origin.
  Touch getTouch(int index) const;
  const JoystickState& joystick() const { return joystick_; }
  // Gamepad state: buttons held and changed this frame, the left stick (-1..1, up positive).
  bool getPadButton(PadButton b) const;
  bool getPadButtonDown(PadButton b) const;
  bool getPadButtonUp(PadButton b) const;
  Vector2 padStick() const { return stick_; }
  // Gamepads plugged in (as the window told).
  int padCount() const { return padCount_; }
  // The collider the current press began on (empty when none).
  Collider* pressTarget() const;

  // --- The UI in front of the game ---
  // Asked when the primary pointer goes down (screen pixels). A press it claims belongs to the
  // UI until released: the game's pointer state, the joystick and the presses on colliders see
  // none of it.
  std::function<bool(Vector2)> claimPress;
  bool pressClaimed() const { return claimed_; }
  // The primary pointer itself, claimed presses included, and this frame's presses and releases.
  struct PointerEdge {
    bool down;
    Vector2 position;
    bool claimed;  // the press it begins or ends is the UI's
  };
  bool rawPointerHeld() const { return rawHeld_; }
  const std::vector<PointerEdge>& rawPointerEdges() const { return rawEdges_; }
  // Raised at the end of every sample.
  CallbackList<> onSampled;

  // --- Gamepad ---
  // The left stick steers as the on-screen joystick does: past its dead zone it moves the axes,
  // counts as a held press, and shows the joystick at stickAnchor (where the game's character
  // stands on the screen; the lower middle of the screen when unset or false). The south button
  // is a tap of the primary pointer, unless claimPadPress takes it (a focused UI button).
  std::function<bool(Vector2&)> stickAnchor;
  std::function<bool()> claimPadPress;
  float stickDeadZone = 0.25f;

  // --- Recording and playback ---
  // The events this sample applied, in order, from every source (window, script, calls): with
  // the frame's duration and the screen size, what it takes to play the frame again.
  const std::vector<InputEvent>& appliedEvents() const { return applied_; }
  // While set, every sample applies what it returns and nothing else: the window is still polled
  // (so it answers the desktop) but its pointer and keys are dropped; scripts and calls wait.
  std::function<std::vector<InputEvent>()> replayFeed;

  // --- Settings ---
  // Off: the window's focus changes are dropped (runs played by a program or a script, which a
  // desktop without a window manager unfocuses at will); focus() calls still apply.
  bool windowFocus = true;
  // Joystick radius in pixels; 0 means 12% of the screen's shorter side.
  float joystickRadius = 0;
  // Off while the game shows no joystick: presses then move no axes.
  bool joystickEnabled = true;
  // Press and drag notifications on colliders (ray from the main camera against these layers).
  bool pointerEvents = true;
  int pointerEventMask = ~(1 << 2);

 private:
  using Queued = InputEvent;
  struct Glide {
    Vector2 from, to;
    double t0, t1;
  };
  struct PressEdge {
    bool down;
    Vector2 position;
  };

  void feedScript();
  void drainWindow();
  void apply(const Queued& q);
  void primaryChanged();
  void notifyColliders();
  float radius() const;

  Scene& scene_;
  Window* window_ = nullptr;
  CallbackList<>::Subscription windowGone_;
  std::vector<Queued> queue_;
  std::vector<InputEvent> applied_;

  static constexpr int kPadButtons = static_cast<int>(PadButton::Count);
  bool padHeld_[kPadButtons] = {}, padDown_[kPadButtons] = {}, padUp_[kPadButtons] = {};
  Vector2 stick_;
  bool stickHeld_ = false;     // the stick is past its dead zone: a held press
  bool stickShown_ = false;    // the joystick shows the stick's throw
  bool southHeld_ = false;     // the south button taps as a held press ...
  bool southClaimed_ = false;  // ... unless the UI took it
  int padCount_ = 0;

  ScriptedInput script_;
  std::size_t scriptNext_ = 0;
  double scriptStart_ = 0;
  std::vector<Glide> glides_;

  // Sources of the primary pointer.
  bool mouseHeld_[3] = {false, false, false};
  bool mouseDown_[3] = {false, false, false};
  bool mouseUp_[3] = {false, false, false};
  bool primaryTouch_ = false;
  std::int64_t primaryFinger_ = 0;
  bool pointerHeld_ = false;  // mouse button 0 or the primary touch
  bool keysHeld_ = false;     // a direction key
  bool primaryHeld_ = false;  // any of them
  bool rawHeld_ = false;      // the pointer, claimed or not
  bool claimed_ = false;      // the current press is the UI's
  std::vector<PointerEdge> rawEdges_;
  std::vector<PressEdge> pointerEdges_;  // this frame's real pointer presses and releases

  Vector2 position_;
  std::vector<Touch> touches_;
  std::vector<KeyCode> keysHeldList_, keysDown_, keysUp_;
  JoystickState joystick_;
  Vector2 axes_;
  bool axisHeld_[2] = {false, false};
  float axisValue_[2] = {0, 0};
  mutable std::vector<std::string> warnedAxes_;

  Ref<Collider> target_;
};

}  // namespace platform
