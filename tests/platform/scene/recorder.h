#pragma once
// A behaviour that writes every hook it receives into a shared journal, so tests can compare
// whole call orders at once.
#include <string>
#include <vector>

#include "platform/scene/scene.h"

namespace test {

using Journal = std::vector<std::string>;

class Recorder : public platform::Behaviour {
 public:
  Recorder() = default;
  Recorder(Journal* j, std::string id) : journal(j), id(std::move(id)) {}
  Journal* journal = nullptr;
  std::string id;

  void awake() override { log("awake"); }
  void onEnable() override { log("onEnable"); }
  void start() override { log("start"); }
  void fixedUpdate() override { log("fixedUpdate"); }
  void update() override { log("update"); }
  void lateUpdate() override { log("lateUpdate"); }
  void onDisable() override { log("onDisable"); }
  void onDestroy() override { log("onDestroy"); }
  void onApplicationQuit() override { log("quit"); }
  void log(const std::string& what) {
    if (journal) journal->push_back(id + "." + what);
  }
};

}  // namespace test
