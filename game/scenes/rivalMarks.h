#pragma once
// What a player needs to read the other crowds during a match, drawn on the match's canvas
// under the board: each rival leader's name above it (the board's first name), a pointer at the
// screen's edge in the crowd's colour with its follower count for a rival out of view, a small
// "-1" in the crowd's colour where a leader lost a follower (losses close together add up to one
// "-3" rather than a heap of "-1"s), and a short banner when a leader
// is knocked out ("Kwame is out!", "You are out!"). It reads the match and changes nothing of it.
// The marks keep clear of the in-match interface: a name that would fall under the top bar or
// the board goes under its leader instead (or hides), a leader hidden under the board counts as
// out of view, and the pointers spread along the edge of the play area, off the board and off
// each other.
//
//   scene.createObject("RivalMarks")->addComponent<RivalMarks>()->canvas = screen.canvas;
#include <map>
#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/vector.h"
#include "platform/render/rect.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/ui/ui.h"

class gameManager;

namespace grazers {

// Where the pointers of the leaders out of view go, in screen pixels: a square pointer of side
// `size` per entry of `towards` (the leaders' screen points), each inside `area` and `gap` in
// from its sides, on the line from the area's middle towards its leader; one that would touch a
// `keepOut` rectangle (`gap` around it) or a pointer placed before it slides along the edge to
// the nearest free spot. In the order of `towards`.
std::vector<platform::Vector2> spreadPointers(const platform::Rect& area,
                                              const std::vector<platform::Rect>& keepOut,
                                              const std::vector<platform::Vector2>& towards, float size,
                                              float gap);

class RivalMarks : public platform::Behaviour {
 public:
  platform::Ref<platform::Canvas> canvas;

  void lateUpdate() override;

 private:
  struct Mark {
    platform::Ref<platform::GameObject> name, pointer;
    platform::Ref<platform::Text> nameText, countText;
    platform::Ref<platform::Transform> tip;
    int followers = -1;
    bool alive = true;
  };
  struct Popup {
    platform::Ref<platform::GameObject> object;
    platform::Ref<platform::Text> label;
    std::string crowd;
    platform::Vector3 at;
    float age = 0;
    int lost = 0;
  };
  void build();
  Mark& markOf(const std::string& crowd, int k);
  void popLoss(const std::string& crowd, int lost, platform::Vector3 at, platform::Color c);
  void showBanner(const std::string& text);
  std::string boardName(const std::string& crowd) const;
  bool place(platform::GameObject* go, platform::Vector3 world, platform::Vector2 lift) const;
  bool placeAt(platform::GameObject* go, platform::Vector2 screen) const;
  // The screen rectangles of the in-match interface that marks keep off: the top bar, the board.
  std::vector<platform::Rect> hudRects() const;

  platform::Ref<gameManager> gm_;
  platform::Ref<platform::GameObject> layer_;
  platform::Ref<platform::GameObject> banner_;
  platform::Ref<platform::Text> bannerText_;
  float bannerLeft_ = 0;
  bool started_ = false;
  std::map<std::string, Mark> marks_;
  std::vector<Popup> popups_;
};

}  // namespace grazers
