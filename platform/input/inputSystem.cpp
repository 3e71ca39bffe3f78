/*
 * Turns raw input into per-frame state that holds still until the next sample. Window events and
 * direct calls are queued as they come; sampleInput clears the last frame's edges, then passes the
 * queue and the due script events through apply, or, while a replay feed is set, the feed's events
 * alone. apply updates buttons, touches, keys and pad, and calls primaryChanged whenever something
 * that can hold the primary press may have changed. The axes are computed only once everything is
 * applied, from joystick, stick, keys and held values. Collider handlers and onSampled listeners
 * come last, so they read a finished frame.
 */
#include "platform/input/inputSystem.h"

#include <algorithm>
#include <exception>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/pointerHandler.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/scene/scene.h"
#include "platform/window/app.h"
#include "platform/window/screen.h"

namespace platform {

namespace {

// These keys hold the primary press through keysHeld_. sampleInput names the same eight again when
// it builds the axes, so a key added here alone would press without steering.
bool isDirectionKey(KeyCode k) {
  switch (k) {
    case KeyCode::UpArrow:
    case KeyCode::DownArrow:
    case KeyCode::LeftArrow:
    case KeyCode::RightArrow:
    case KeyCode::W:
    case KeyCode::A:
    case KeyCode::S:
    case KeyCode::D:
      return true;
    default:
      return false;
  }
}

// The result indexes axisHeld_ and axisValue_ and picks the component in getAxis; -1 marks a name
// that callers must turn away before indexing.
int axisIndex(std::string_view name) {
  if (name == "Horizontal") return 0;
  if (name == "Vertical") return 1;
  return -1;
}

// Calls one notification on every handler of the object, as the object is after each call
// (a handler may destroy or disable others).
void notify(GameObject* go, void (PointerHandler::*fn)(), const char* what) {
  if (!go) return;
  // The handlers are gathered before the first call, so one that adds or removes components does
  // not disturb the loop over the object's list.
  std::vector<Ref<Component>> handlers;
  for (const auto& c : go->components())
    if (dynamic_cast<PointerHandler*>(c.get())) handlers.emplace_back(c.get());
  for (auto& h : handlers) {
    Component* c = h.get();
    if (!c) continue;
    // Liveness is tested just before each call and not while gathering, so a behaviour disabled by
    // an earlier handler hears nothing. A handler that is not a Behaviour has no such state and is
    // called regardless.
    if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->isLive()) continue;
    try {
      (dynamic_cast<PointerHandler*>(c)->*fn)();
    } catch (const std::exception& e) {
      // An exception ends only the handler that threw it; the remaining handlers and the rest of
      // the sample still run.
      Log::error(std::string("Exception in ") + what + " of " + go->name + ": " + e.what());
    } catch (...) {
      Log::error(std::string("Exception in ") + what + " of " + go->name);
    }
  }
}

// Returns null when there is no main camera, when its clip planes leave no depth, or when the ray
// meets nothing in the mask. Callers read all three as "over no collider".
Collider* colliderUnder(Vector2 screen, int mask) {
  Camera* cam = Camera::main();
  if (!cam) return nullptr;
  CameraRay r = cam->screenPointToRay({screen.x, screen.y, 0});
  RaycastHit hit;
  float reach = cam->farClipPlane - cam->nearClipPlane;
  // Written as a negation so that a NaN reach is turned away too.
  if (!(reach > 0)) return nullptr;
  if (!Physics::raycast(Ray(r.origin, r.direction), hit, reach, mask)) return nullptr;
  return hit.collider;
}

}  // namespace

InputSystem::InputSystem(Scene& scene) : scene_(scene) {}

InputSystem::~InputSystem() = default;

void InputSystem::useWindow(Window& window) {
  window_ = &window;
  // Clears the pointer before the window is destroyed; drainWindow and the replay branch of
  // sampleInput test it before polling.
  windowGone_ = window.beforeDestroy.subscribe([this] { window_ = nullptr; });
}

// Replaces any script still playing, with its unfinished glides. Buttons, keys and axes the old
// script held stay held, since nothing here queues their release.
void InputSystem::play(ScriptedInput script) {
  script_ = std::move(script);
  scriptNext_ = 0;
  scriptStart_ = Time::unscaledTime();
  glides_.clear();
}

void InputSystem::mouseButton(int button, bool down, Vector2 position) {
  // apply indexes arrays of three with this number, so anything else stops here.
  if (button < 0 || button > 2) return;
  Queued q;
  q.kind = Queued::Kind::Button;
  q.button = button;
  q.down = down;
  q.position = position;
  queue_.push_back(q);
}

void InputSystem::pointerUp() {
  Queued q;
  q.kind = Queued::Kind::Button;
  q.button = 0;
  q.down = false;
  // The release lands wherever the pointer is when the event is applied, so moves queued before it
  // still count.
  q.keepPosition = true;
  queue_.push_back(q);
}

void InputSystem::mouseMove(Vector2 position) {
  Queued q;
  q.kind = Queued::Kind::Move;
  q.position = position;
  queue_.push_back(q);
}

void InputSystem::touch(std::int64_t finger, TouchPhase phase, Vector2 position) {
  Queued q;
  q.kind = Queued::Kind::TouchEv;
  q.finger = finger;
  q.phase = phase;
  q.position = position;
  queue_.push_back(q);
}

void InputSystem::key(KeyCode k, bool down) {
  if (k == KeyCode::None) return;
  Queued q;
  q.kind = Queued::Kind::Key;
  q.key = k;
  q.down = down;
  queue_.push_back(q);
}

// The name is not checked here: an unknown one is logged when the event is applied. A value of 3
// is held as 1.
void InputSystem::setAxis(std::string_view name, float value) {
  Queued q;
  q.kind = Queued::Kind::Axis;
  q.axis = std::string(name);
  q.value = Mathf::clamp(value, -1.0f, 1.0f);
  queue_.push_back(q);
}

void InputSystem::clearAxis(std::string_view name) {
  Queued q;
  q.kind = Queued::Kind::AxisOff;
  q.axis = std::string(name);
  queue_.push_back(q);
}

void InputSystem::focus(bool has) {
  Queued q;
  q.kind = Queued::Kind::Focus;
  q.down = has;
  queue_.push_back(q);
}

void InputSystem::padButton(PadButton button, bool down) {
  // Count is the size of the pad arrays, not a button; used as an index it would be one past the
  // end.
  if (button == PadButton::Count) return;
  Queued q;
  q.kind = Queued::Kind::PadButton;
  q.button = static_cast<int>(button);
  q.down = down;
  queue_.push_back(q);
}

void InputSystem::padAxis(PadAxis axis, float value) {
  if (axis == PadAxis::Count) return;
  Queued q;
  q.kind = Queued::Kind::PadAxis;
  // The axis travels in the button field; apply tells the two apart by the event's kind.
  q.button = static_cast<int>(axis);
  q.value = Mathf::clamp(value, -1.0f, 1.0f);
  queue_.push_back(q);
}

bool InputSystem::getPadButton(PadButton b) const {
  return b != PadButton::Count && padHeld_[static_cast<int>(b)];
}
bool InputSystem::getPadButtonDown(PadButton b) const {
  return b != PadButton::Count && padDown_[static_cast<int>(b)];
}
bool InputSystem::getPadButtonUp(PadButton b) const {
  return b != PadButton::Count && padUp_[static_cast<int>(b)];
}

// Translates window events into the same queued calls a test would make. sampleInput calls it
// before taking the queue, so what it adds is applied in the same frame, after calls made since
// the last sample.
void InputSystem::drainWindow() {
  if (!window_) return;
  window_->pollEvents();
  // While a script plays it owns the pointer: the window's pointer (which the system may move on
  // its own, as when the window appears under the cursor) would otherwise land at whatever frame
  // the wall clock brings it, and the run would not repeat.
  const bool scripted = playing();
  for (const WindowEvent& e : window_->takeEvents()) {
    // Only keys get through while a script plays; pad and focus events are dropped along with the
    // pointer and touches.
    if (scripted && e.kind != WindowEvent::Kind::KeyDown && e.kind != WindowEvent::Kind::KeyUp) continue;
    switch (e.kind) {
      case WindowEvent::Kind::MouseDown:
        mouseButton(e.button, true, e.position);
        break;
      case WindowEvent::Kind::MouseUp:
        mouseButton(e.button, false, e.position);
        break;
      case WindowEvent::Kind::MouseMove:
        mouseMove(e.position);
        break;
      case WindowEvent::Kind::TouchDown:
        touch(e.finger, TouchPhase::Began, e.position);
        break;
      case WindowEvent::Kind::TouchUp:
        touch(e.finger, TouchPhase::Ended, e.position);
        break;
      case WindowEvent::Kind::TouchMove:
        touch(e.finger, TouchPhase::Moved, e.position);
        break;
      case WindowEvent::Kind::KeyDown:
        key(e.key, true);
        break;
      case WindowEvent::Kind::PadDown:
      case WindowEvent::Kind::PadUp:
        padButton(e.padButton, e.kind == WindowEvent::Kind::PadDown);
        break;
      case WindowEvent::Kind::PadMove:
        padAxis(e.padAxis, e.value);
        break;
      case WindowEvent::Kind::PadAdded:
        ++padCount_;
        break;
      case WindowEvent::Kind::PadRemoved:
        // What the pad held is let go: a stick pulled out mid-steer must not steer on.
        padCount_ = std::max(0, padCount_ - 1);
        for (int b = 0; b < kPadButtons; ++b)
          if (padHeld_[b]) padButton(static_cast<PadButton>(b), false);
        // Centring both axes brings the stick back inside its dead zone, and apply then ends the
        // press it held.
        for (PadAxis a : {PadAxis::LeftX, PadAxis::LeftY}) padAxis(a, 0);
        break;
      case WindowEvent::Kind::KeyUp:
        key(e.key, false);
        break;
      case WindowEvent::Kind::Focus:
        if (windowFocus) focus(e.value != 0);
        break;
    }
  }
}

// Recomputes three layers from their sources: the raw pointer, the pointer as the game sees it,
// and the primary press, which direction keys, stick and south button can also hold. Edges are
// recorded only where a layer differs from its stored value, so a call with nothing changed does
// nothing. position_ must be up to date beforehand, because the claim, the edges and the joystick
// centre all read it.
void InputSystem::primaryChanged() {
  bool raw = mouseHeld_[0] || primaryTouch_;
  if (raw != rawHeld_) {
    rawHeld_ = raw;
    // The UI is asked once, as the press begins, and its answer stands until the release. When it
    // claims, pointer below stays false, so the game gets no edge and no joystick.
    if (raw) claimed_ = claimPress && claimPress(position_);
    rawEdges_.push_back({raw, position_, claimed_});
  }
  // A press the UI claimed is not the game's, from its start to its release.
  bool pointer = raw && !claimed_;
  // Cleared only after the raw release edge has been recorded, so that edge still carries the
  // claim of its press.
  if (!raw) claimed_ = false;
  bool pressBegan = false;
  if (pointer != pointerHeld_) {
    pointerHeld_ = pointer;
    pressBegan = pointer;
    pointerEdges_.push_back({pointer, position_});
    if (pointer && joystickEnabled) {
      joystick_.active = true;
      joystick_.center = position_;
    } else if (!pointer) {
      joystick_.active = false;
    }
  }
  // With W held, a tap sets mouseDown_[0] through the last branch below, but its release sets no
  // mouseUp_[0], because the key still holds the primary. That flag comes when the last holder
  // lets go.
  bool any = pointer || keysHeld_ || stickHeld_ || southHeld_;
  if (any != primaryHeld_) {
    primaryHeld_ = any;
    (any ? mouseDown_ : mouseUp_)[0] = true;
  } else if (pressBegan) {
    // A tap while a direction key holds the primary is a press that began all the same.
    mouseDown_[0] = true;
  }
}

void InputSystem::apply(const Queued& q) {
  // Recorded before any checks, so events that turn out to change nothing are in the list as well
  // and a replay receives the same sequence.
  applied_.push_back(q);
  switch (q.kind) {
    case Queued::Kind::Button: {
      if (!q.keepPosition) position_ = q.position;
      int b = q.button;
      // Button 0 shares the primary press with touch, keys and pad, so primaryChanged decides its
      // edges. Buttons 1 and 2 stand alone and flag an edge only when their state really changes.
      if (b == 0) {
        mouseHeld_[0] = q.down;
        primaryChanged();
      } else if (mouseHeld_[b] != q.down) {
        mouseHeld_[b] = q.down;
        (q.down ? mouseDown_ : mouseUp_)[b] = true;
      }
      break;
    }
    case Queued::Kind::Move:
      position_ = q.position;
      break;
    case Queued::Kind::TouchEv: {
      auto it = std::find_if(touches_.begin(), touches_.end(),
                             [&](const Touch& t) { return t.fingerId == q.finger; });
      bool ending = q.phase == TouchPhase::Ended || q.phase == TouchPhase::Canceled;
      if (q.phase == TouchPhase::Began) {
        // A second Began for a finger still down is ignored. One that lifted earlier in this
        // sample is replaced, so a finger id appears once in the list.
        if (it == touches_.end() || it->phase == TouchPhase::Ended || it->phase == TouchPhase::Canceled) {
          if (it != touches_.end()) touches_.erase(it);
          touches_.push_back({q.finger, q.position, {}, TouchPhase::Began});
        }
      } else if (it != touches_.end()) {
        // Moves add up within a frame: 10 pixels and then 5 read as 15. sampleInput zeroes the sum
        // before the next events.
        it->deltaPosition = it->deltaPosition + (q.position - it->position);
        it->position = q.position;
        // A finger that went down this frame stays Began even if it also moved, so its start is
        // not hidden. An ending overrides that: a touch that begins and lifts in one sample reads
        // Ended.
        if (ending)
          it->phase = q.phase;
        else if (it->phase != TouchPhase::Began)
          it->phase = TouchPhase::Moved;
      } else {
        break;  // a finger we never saw go down
      }
      // The first finger down is the primary pointer until it lifts.
      if (q.phase == TouchPhase::Began && !primaryTouch_ && !mouseHeld_[0]) {
        primaryTouch_ = true;
        primaryFinger_ = q.finger;
        // Set ahead of primaryChanged, which hands this position to claimPress and stores it in
        // the edges. The same order holds for the release below.
        position_ = q.position;
        primaryChanged();
      } else if (primaryTouch_ && q.finger == primaryFinger_) {
        position_ = q.position;
        if (ending) {
          // A second finger already down does not take over when the primary lifts; the role waits
          // for the next Began.
          primaryTouch_ = false;
          primaryChanged();
        }
      }
      break;
    }
    case Queued::Kind::Key: {
      auto it = std::find(keysHeldList_.begin(), keysHeldList_.end(), q.key);
      // A repeated key-down finds the key already listed and makes no new edge; likewise a release
      // of a key that was not held.
      if (q.down && it == keysHeldList_.end()) {
        keysHeldList_.push_back(q.key);
        keysDown_.push_back(q.key);
      } else if (!q.down && it != keysHeldList_.end()) {
        keysHeldList_.erase(it);
        keysUp_.push_back(q.key);
      }
      // Worked out from the whole list rather than switched by this event, so letting go of Left
      // while Right is down keeps the press held.
      keysHeld_ = std::any_of(keysHeldList_.begin(), keysHeldList_.end(), isDirectionKey);
      primaryChanged();
      break;
    }
    case Queued::Kind::Focus:
      // Listeners run in the middle of the sample: events later in the queue are not applied yet,
      // and the axes are still the last frame's.
      App::focusChanged().raise(q.down);
      break;
    case Queued::Kind::PadButton: {
      int b = q.button;
      // Repeats of the current state make no edge. The range check also covers events from a
      // replay feed, which do not pass through padButton.
      if (b < 0 || b >= kPadButtons || padHeld_[b] == q.down) break;
      padHeld_[b] = q.down;
      (q.down ? padDown_ : padUp_)[b] = true;
      if (b == static_cast<int>(PadButton::South)) {
        // Asked once per press, as claimPress is. A claimed press still shows in the pad button
        // getters; only the primary press is withheld.
        if (q.down) southClaimed_ = claimPadPress && claimPadPress();
        // South holds the primary press without being a pointer: it makes no pointer edge, so it
        // neither moves position_ nor presses a collider.
        southHeld_ = q.down && !southClaimed_;
        if (!q.down) southClaimed_ = false;
        primaryChanged();
      }
      break;
    }
    case Queued::Kind::PadAxis: {
      if (q.button == static_cast<int>(PadAxis::LeftX)) stick_.x = q.value;
      if (q.button == static_cast<int>(PadAxis::LeftY)) stick_.y = q.value;
      // The dead zone is round, measured on both axes together: with 0.25, a stick at (0.2, 0.2)
      // has length 0.28 and counts as held though neither axis would alone.
      bool held = stick_.magnitude() > stickDeadZone;
      if (held != stickHeld_) {
        stickHeld_ = held;
        primaryChanged();
      }
      break;
    }
    case Queued::Kind::Axis:
    case Queued::Kind::AxisOff: {
      int i = axisIndex(q.axis);
      if (i < 0) {
        Log::error("Input axis " + q.axis + " is not set up");
        break;
      }
      // Off only drops the hold; the next axes come from joystick, stick or keys again.
      axisHeld_[i] = q.kind == Queued::Kind::Axis;
      axisValue_[i] = q.value;
      break;
    }
  }
}

// Applies the script events that have come due, then moves each running glide one step. They
// bypass the queue, so they follow the frame's queued events and reach the game in this same
// sample.
void InputSystem::feedScript() {
  const auto& events = script_.events();
  if (scriptNext_ >= events.size() && glides_.empty()) return;
  double elapsed = Time::unscaledTime() - scriptStart_;
  // Frame times are sums of floats; a small tolerance keeps "at 0.5 s" on the frame that
  // reaches 0.5 s rather than the one after.
  const double eps = 1e-4;
  // A long frame catches up by applying every due event in order. Events must be sorted by time,
  // as the first one not yet due ends the loop.
  while (scriptNext_ < events.size() && events[scriptNext_].time <= elapsed + eps) {
    const ScriptedEvent& e = events[scriptNext_++];
    Queued q;
    q.kind = Queued::Kind::Button;
    switch (e.kind) {
      case ScriptedEvent::Kind::Down:
      case ScriptedEvent::Kind::Up:
        q.down = e.kind == ScriptedEvent::Kind::Down;
        q.keepPosition = !e.hasPosition;
        // Percentages turn into pixels here, so they follow the screen size at the time of
        // playing.
        q.position = e.position();
        apply(q);
        break;
      case ScriptedEvent::Kind::Tap:
        q.position = e.position();
        // Both edges land in one sample, so a tap has come and gone by the time the game reads the
        // frame.
        q.down = true;
        apply(q);
        q.down = false;
        apply(q);
        break;
      case ScriptedEvent::Kind::Move:
        // A zero glide is applied as a plain move; as a Glide its span would be zero, and the step
        // below divides by it.
        if (e.glide > 0) {
          // Starts from wherever the pointer is now, but is timed from the scripted moment, so a
          // late frame does not stretch it. With a time of 1.0 and a glide of 0.5, the pointer is
          // halfway at 1.25 seconds.
          glides_.push_back({position_, e.position(), e.time, e.time + e.glide});
        } else {
          q.kind = Queued::Kind::Move;
          q.position = e.position();
          apply(q);
        }
        break;
      case ScriptedEvent::Kind::KeyDown:
      case ScriptedEvent::Kind::KeyUp:
        q.kind = Queued::Kind::Key;
        q.key = e.key;
        q.down = e.kind == ScriptedEvent::Kind::KeyDown;
        apply(q);
        break;
      case ScriptedEvent::Kind::Axis:
      case ScriptedEvent::Kind::AxisOff:
        q.kind = e.kind == ScriptedEvent::Kind::Axis ? Queued::Kind::Axis : Queued::Kind::AxisOff;
        q.axis = e.axis;
        q.value = e.value;
        apply(q);
        break;
      case ScriptedEvent::Kind::Focus:
        q.kind = Queued::Kind::Focus;
        q.down = e.value != 0;
        apply(q);
        break;
    }
  }
  for (auto it = glides_.begin(); it != glides_.end();) {
    double u = (elapsed - it->t0) / (it->t1 - it->t0);
    // The same tolerance, put as a fraction of the span: over 0.5 seconds the glide is done from u
    // = 0.9998. The last step uses the exact target, so no rounding is left in the resting
    // position.
    bool done = u >= 1.0 - eps / (it->t1 - it->t0);
    Queued q;
    q.kind = Queued::Kind::Move;
    q.position = done ? it->to : Vector2::lerp(it->from, it->to, static_cast<float>(u));
    // Overlapping glides each apply their move in starting order, so the latest one decides where
    // the pointer ends the frame.
    apply(q);
    it = done ? glides_.erase(it) : std::next(it);
  }
}

float InputSystem::radius() const {
  if (joystickRadius > 0) return joystickRadius;
  // On a 1080 by 1920 screen this gives 129.6 pixels. It is worked out at each sample, so it
  // follows a resize.
  return 0.12f * static_cast<float>(std::min(Screen::width(), Screen::height()));
}

void InputSystem::sampleInput() {
  // Edge flags last exactly one sample: they are cleared here, before any event is applied, while
  // the held states carry over.
  for (int b = 0; b < 3; ++b) mouseDown_[b] = mouseUp_[b] = false;
  for (int b = 0; b < kPadButtons; ++b) padDown_[b] = padUp_[b] = false;
  keysDown_.clear();
  keysUp_.clear();
  pointerEdges_.clear();
  rawEdges_.clear();
  // An ended touch stays readable for the frame it ended in and is removed only at the next
  // sample.
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }

  applied_.clear();
  if (replayFeed) {
    if (window_) {
      window_->pollEvents();
      window_->takeEvents();
    }
    // While a replay feeds the system, calls queued since the last sample are discarded rather
    // than kept for later, and the script is not advanced.
    queue_.clear();
    for (const InputEvent& q : replayFeed()) apply(q);
  } else {
    drainWindow();
    // Apply in arrival order; a handler below may queue more, which waits for the next frame.
    std::vector<Queued> queued;
    queued.swap(queue_);
    for (const Queued& q : queued) apply(q);
    feedScript();
  }

  // The joystick's axes, then the direction keys over them, then held values over both.
  Vector2 axes;
  joystick_.radius = radius();
  // Switching the joystick off in mid-press hides it at once, and the pointer stops steering
  // although it is still held.
  if (!joystickEnabled) joystick_.active = false;
  // The stick's joystick is drawn afresh below while the stick is held; a finger's wins.
  if (stickShown_ && !pointerHeld_) joystick_.active = false;
  stickShown_ = false;
  if (joystick_.active) {
    Vector2 d = position_ - joystick_.center;
    // The pull is cut to the circle: with a radius of 100, a pointer 150 pixels to the right gives
    // axes (1, 0), one 50 pixels to the right (0.5, 0).
    if (d.magnitude() > joystick_.radius) d = d.normalized() * joystick_.radius;
    joystick_.handle = joystick_.center + d;
    axes = d / joystick_.radius;
  } else if (stickHeld_ && joystickEnabled) {
    // Past the dead zone the stick's throw is spread over the whole range again.
    float m = std::min(1.0f, stick_.magnitude());
    // With a dead zone of 0.25, a throw of 0.625 gives 0.375 / 0.75 = 0.5, so steering starts from
    // zero at the edge instead of jumping. The cap on m matters for diagonals, where (1, 1) has
    // length 1.41.
    axes = stick_.normalized() * ((m - stickDeadZone) / (1 - stickDeadZone));
    joystick_.active = true;
    Vector2 at{Screen::width() * 0.5f, Screen::height() * 0.3f};
    Vector2 anchor;
    if (stickAnchor && stickAnchor(anchor)) at = anchor;
    joystick_.center = at;
    joystick_.handle = at + axes * joystick_.radius;
    stickShown_ = true;
  } else {
    joystick_.handle = joystick_.center;
  }
  auto held = [&](KeyCode a, KeyCode b) { return getKey(a) || getKey(b); };
  float kh = (held(KeyCode::RightArrow, KeyCode::D) ? 1.0f : 0.0f) -
             (held(KeyCode::LeftArrow, KeyCode::A) ? 1.0f : 0.0f);
  float kv = (held(KeyCode::UpArrow, KeyCode::W) ? 1.0f : 0.0f) -
             (held(KeyCode::DownArrow, KeyCode::S) ? 1.0f : 0.0f);
  // Opposite keys cancel out, and if both sums are zero the joystick's axes stand. Otherwise the
  // keys replace both components, and a diagonal is scaled to about 0.71 on each.
  if (kh != 0 || kv != 0) {
    axes = {kh, kv};
    if (axes.magnitude() > 1) axes = axes.normalized();
  }
  // Each held value overrides its own component only: holding Horizontal leaves Vertical to the
  // joystick or keys.
  if (axisHeld_[0]) axes.x = axisValue_[0];
  if (axisHeld_[1]) axes.y = axisValue_[1];
  axes_ = axes;
  joystick_.axes = axes;

  // Comes after the axes are stored, so handlers can read any of this frame's state.
  notifyColliders();
  onSampled.raise();
}

// Walks this frame's edges in order, so a press and release within one sample deliver both calls.
// target_ carries the pressed collider from frame to frame, and a press that hit nothing leaves it
// empty, which silences its drags and release.
void InputSystem::notifyColliders() {
  if (!pointerEvents) {
    // Forgetting the target means that switching events back on in mid-press sends no drag or
    // release for it.
    target_.reset();
    return;
  }
  for (const PressEdge& e : pointerEdges_) {
    if (e.down) {
      target_ = colliderUnder(e.position, pointerEventMask);
      if (Collider* c = target_.get()) notify(c->gameObject(), &PointerHandler::onMouseDown, "onMouseDown");
    } else if (Collider* c = target_.get()) {
      Ref<GameObject> go = c->gameObject();
      // Decided before onMouseUp goes out, since a handler may move or destroy what lies under the
      // pointer.
      bool over = colliderUnder(e.position, pointerEventMask) == c;
      notify(go.get(), &PointerHandler::onMouseUp, "onMouseUp");
      // target_ is tested again because onMouseUp may have destroyed the collider or unloaded the
      // scene.
      if (over && target_) notify(go.get(), &PointerHandler::onMouseUpAsButton, "onMouseUpAsButton");
      target_.reset();
    }
  }
  // Drags come on the frames after the press, for as long as it is held.
  if (pointerEdges_.empty() && pointerHeld_)
    if (Collider* c = target_.get()) notify(c->gameObject(), &PointerHandler::onMouseDrag, "onMouseDrag");
}

// A press that began in the old scene must not send drags or a release once its objects are gone.
void InputSystem::onSceneUnload() { target_.reset(); }

bool InputSystem::getMouseButton(int b) const {
  // Button 0 is the merged primary press, so this is true for a held direction key and false for a
  // pointer press the UI claimed.
  if (b == 0) return primaryHeld_;
  return b > 0 && b < 3 && mouseHeld_[b];
}
bool InputSystem::getMouseButtonDown(int b) const { return b >= 0 && b < 3 && mouseDown_[b]; }
bool InputSystem::getMouseButtonUp(int b) const { return b >= 0 && b < 3 && mouseUp_[b]; }

bool InputSystem::getKey(KeyCode k) const {
  return std::find(keysHeldList_.begin(), keysHeldList_.end(), k) != keysHeldList_.end();
}
bool InputSystem::getKeyDown(KeyCode k) const {
  return std::find(keysDown_.begin(), keysDown_.end(), k) != keysDown_.end();
}
bool InputSystem::getKeyUp(KeyCode k) const {
  return std::find(keysUp_.begin(), keysUp_.end(), k) != keysUp_.end();
}

float InputSystem::getAxis(std::string_view name) const {
  int i = axisIndex(name);
  if (i < 0) {
    // Games read axes every frame, so each unknown name is remembered and logged only the first
    // time.
    if (std::find(warnedAxes_.begin(), warnedAxes_.end(), name) == warnedAxes_.end()) {
      warnedAxes_.emplace_back(name);
      Log::error("Input axis " + std::string(name) + " is not set up");
    }
    return 0;
  }
  return i == 0 ? axes_.x : axes_.y;
}

Touch InputSystem::getTouch(int index) const {
  if (index < 0 || index >= static_cast<int>(touches_.size())) return Touch{0, {}, {}, TouchPhase::Ended};
  return touches_[index];
}

Collider* InputSystem::pressTarget() const { return target_.get(); }

}  // namespace platform
