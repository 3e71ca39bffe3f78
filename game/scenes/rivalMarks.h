#pragma once
// What a player needs to read the other crowds during a match, drawn on the match's canvas
// under the board: each rival leader's name above it (the board's first name), a pointer at the
// screen's edge in the crowd's colour with its follower count for a rival out of view, a small
// "-1" in the crowd's colour where a leader lost a follower, and a short banner when a leader
// is knocked out ("Kwame is out!", "You are out!"). It reads the match and changes nothing of it.
//
//   scene.createObject("RivalMarks")->addComponent<RivalMarks>()->canvas = screen.canvas;
#include <map>
#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/vector.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/ui/ui.h"

class gameManager;

namespace grazers {

class RivalMarks : public platform::Behaviour {
 public:
  platform::Ref<platform::Canvas> canvas;

  void lateUpdate() override;

 private:
  struct Mark {
    platform::Ref<platform::GameObject> name, pointer;
    platform::Ref<platform::Text> nameText, countText;
    int followers = -1;
    bool alive = true;
  };
  struct Popup {
    platform::Ref<platform::GameObject> object;
    platform::Vector3 at;
    float age = 0;
  };
  void build();
  Mark& markOf(const std::string& crowd, int k);
  void popMinusOne(platform::Vector3 at, platform::Color c);
  void showBanner(const std::string& text);
  std::string boardName(const std::string& crowd) const;
  bool place(platform::GameObject* go, platform::Vector3 world, platform::Vector2 lift) const;

  platform::Ref<gameManager> gm_;
  platform::Ref<platform::GameObject> layer_;
  platform::Ref<platform::GameObject> banner_;
  platform::Ref<platform::Text> bannerText_;
  float bannerLeft_ = 0;
  std::map<std::string, Mark> marks_;
  std::vector<Popup> popups_;
};

}  // namespace grazers
