// The settings panel and pause on the shipped match scene: each switch acts at once and is
// read again at the next start, vibration off silences haptics, the panel closes three ways and
// keeps its presses; a paused match holds still and then plays on to the same end, focus loss
// pauses only a running match, and the pause panel's restart and menu work.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animals/AiScript.h"
#include "game/scenes/pausePanel.h"
#include "game/scenes/settingsPanel.h"
#include "match/gameManager.h"
#include "menu/StartMenu.h"
#include "menu/zScrollController.h"
#include "platform/audio/audioService.h"
#include "platform/services/haptics.h"
#include "platform/window/app.h"
#include "support/shippedMatch.h"

using namespace platform;
using namespace grazers;

namespace {

settingsPanel* settingsOf(test::ShippedMatch& m) { return m.scene->findObjectOfType<settingsPanel>(); }
matchPause* pauseOf(test::ShippedMatch& m) { return m.scene->findObjectOfType<matchPause>(); }
Button* gearOf(test::ShippedMatch& m) {
  return m.scene->findObjectOfType<StartMenu>()->settingButton->getComponent<Button>();
}

// Everything that moves in a match, as text: the timer, the board and where the animals stand.
std::string snapshot(test::ShippedMatch& m) {
  gameManager* gm = m.gm();
  std::string s = gm->timeText->text() + " ";
  for (const auto& [id, count] : gm->scoreBoard.entries()) s += id + "=" + std::to_string(count) + " ";
  for (AiScript* ai : m.scene->findObjectsOfType<AiScript>()) {
    Vector3 p = ai->transform()->position();
    s += std::to_string(p.x) + "," + std::to_string(p.z) + " ";
  }
  Vector3 p = gm->player->position();
  return s + std::to_string(p.x) + "," + std::to_string(p.z);
}

// Plays the first level: loaded, the rivals out, the first tap given.
void startMatch(test::ShippedMatch& m) {
  m.play(0);
  m.tap();
  ASSERT_TRUE(m.gm()->gameStarted);
}

std::string playToTheEnd(test::ShippedMatch& m) {
  for (int i = 0;
       i < 60 * 120 && !m.gm()->levelCompletePanel->activeSelf() && !m.gm()->gameOverPanel->activeSelf(); ++i)
    m.frames(1);
  std::string s = m.gm()->levelCompletePanel->activeSelf() ? "won " : "lost ";
  for (const auto& [id, count] : m.gm()->scoreBoard.entries()) s += id + "=" + std::to_string(count) + " ";
  return s;
}

}  // namespace

TEST(Settings, EachSwitchActsAtOnceAndIsReadAgainAtTheNextStart) {
  std::vector<std::pair<std::string, int>> kept;
  {
    test::ShippedMatch m;
    m.frames(2);
    settingsPanel* panel = settingsOf(m);
    ASSERT_TRUE(panel);
    EXPECT_EQ(Audio::mixer().volume(Bus::Effects), 1);
    EXPECT_TRUE(Haptics::enabled());
    gearOf(m)->click();
    ASSERT_TRUE(panel->isOpen());
    // A real press on the music switch; the others by their buttons.
    m.tap(m.centreOf(panel->switches[GameSettings::Music].button->gameObject()));
    EXPECT_EQ(Audio::mixer().volume(Bus::Music), 0);
    EXPECT_EQ(panel->switches[GameSettings::Music].state->text(), "OFF");
    panel->switches[GameSettings::Vibration].button->click();
    EXPECT_FALSE(Haptics::enabled());
    Haptics::clearRequests();
    Haptics::play(HapticType::Success);
    EXPECT_TRUE(Haptics::requests().empty());
    EXPECT_EQ(Audio::mixer().volume(Bus::Effects), 1);  // untouched
    for (const char* key : GameSettings::keys) kept.emplace_back(key, m.store.getInt(key, -1));
  }
  EXPECT_EQ(kept, (std::vector<std::pair<std::string, int>>{
                      {"settings.soundEffects", 1}, {"settings.music", 0}, {"settings.vibration", 0}}));
  // The next start reads them before its first frame.
  test::ShippedMatch again(test::shippedContent(), false, 1.0f / 60, [&](MemoryStore& s) {
    for (const auto& [key, value] : kept) s.setInt(key, value);
  });
  EXPECT_EQ(Audio::mixer().volume(Bus::Music), 0);
  EXPECT_FALSE(Haptics::enabled());
  again.frames(2);
  settingsOf(again)->toggle(GameSettings::Music);
  settingsOf(again)->toggle(GameSettings::Vibration);
  EXPECT_EQ(Audio::mixer().volume(Bus::Music), 1);
  EXPECT_TRUE(Haptics::enabled());
}

TEST(Settings, ClosesWithItsButtonEscapeOrAPressOutsideAndKeepsItsPresses) {
  test::ShippedMatch m;
  m.frames(2);
  settingsPanel* panel = settingsOf(m);
  const int selected = zScrollController::selectedIndex;
  const struct {
    const char* how;
    std::function<void()> close;
  } ways[] = {
      {"its button", [&] { m.tap(m.centreOf(panel->close->gameObject())); }},
      {"Escape",
       [&] {
         m.input().key(KeyCode::Escape, true);
         m.frames(1);
         m.input().key(KeyCode::Escape, false);
         m.frames(1);
       }},
      {"a press outside the card",
       [&] {
         m.tap({270, 40});
       }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.how);
    gearOf(m)->click();
    ASSERT_TRUE(panel->isOpen());
    // A swipe over the veil would move the carousel if it got through.
    m.input().pointerDown({500, 60});
    for (int i = 1; i <= 10; ++i) {
      m.input().pointerMove({500.0f - 45 * i, 60});
      m.frames(1);
    }
    m.input().pointerUp({50, 60});
    m.frames(30);
    EXPECT_FALSE(panel->isOpen());  // a press that begins and ends outside the card closes it
    panel->open();
    EXPECT_EQ(zScrollController::selectedIndex, selected);
    // A press on the card that misses its switches and its button stays on the card.
    m.tap(m.centreOf(panel->panel->transform()->find("Panel/Title")->gameObject()));
    m.frames(30);
    EXPECT_TRUE(panel->isOpen()) << "a press on the card closed the panel";
    w.close();
    EXPECT_FALSE(panel->isOpen());
  }
}

TEST(Pause, APausedMatchHoldsStillAndPlaysOnToTheSameEnd) {
  std::string unpaused;
  {
    test::ShippedMatch m;
    startMatch(m);
    unpaused = playToTheEnd(m);
  }
  test::ShippedMatch m;
  startMatch(m);
  m.seconds(3);
  matchPause* pause = pauseOf(m);
  ASSERT_TRUE(pause->pauseButton->gameObject()->activeInHierarchy());
  m.tap(m.centreOf(pause->pauseButton->gameObject()));
  ASSERT_TRUE(pause->paused());
  EXPECT_TRUE(pause->panel->activeInHierarchy());
  EXPECT_TRUE(Audio::mixer().holdingVoices());
  EXPECT_TRUE(Audio::mixer().paused(Bus::Music));
  std::string before = snapshot(m);
  m.seconds(10);
  EXPECT_EQ(snapshot(m), before);
  // Escape resumes as the resume button does.
  m.input().key(KeyCode::Escape, true);
  m.frames(1);
  m.input().key(KeyCode::Escape, false);
  EXPECT_FALSE(pause->paused());
  EXPECT_FALSE(Audio::mixer().holdingVoices());
  EXPECT_FALSE(Audio::mixer().paused(Bus::Music));
  EXPECT_EQ(playToTheEnd(m), unpaused);
  // The end panel is up: nothing pauses the match any more.
  pause->pause();
  m.input().focus(false);
  m.frames(1);
  EXPECT_FALSE(pause->paused());
}

TEST(Pause, FocusLossPausesARunningMatchOnly) {
  test::ShippedMatch m;
  m.play(0);
  matchPause* pause = pauseOf(m);
  m.input().focus(false);  // the tutorial hand: not started
  m.frames(2);
  EXPECT_FALSE(pause->paused());
  EXPECT_FALSE(pause->pauseButton->gameObject()->activeInHierarchy());
  m.tap();
  // Lost and back within one frame, as a quick switch away does: still a pause, on that frame.
  m.input().focus(false);
  m.input().focus(true);
  m.frames(1);
  EXPECT_TRUE(pause->paused());
}

TEST(Pause, AGamepadsStartButtonPausesAndResumesAsEscapeDoes) {
  test::ShippedMatch m;
  startMatch(m);
  m.seconds(1);
  matchPause* pause = pauseOf(m);
  for (bool expected : {true, false}) {
    m.input().padButton(PadButton::Start, true);
    m.frames(1);
    m.input().padButton(PadButton::Start, false);
    m.frames(1);
    EXPECT_EQ(pause->paused(), expected);
  }
}

TEST(Pause, ThePanelsRestartPlaysTheLevelAgainAndMenuGoesBack) {
  test::ShippedMatch m;
  startMatch(m);
  m.seconds(2);
  pauseOf(m)->pause();
  m.tap(m.centreOf(pauseOf(m)->restartButton->gameObject()));
  m.seconds(1.5f);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_TRUE(m.gamePlay()->activeInHierarchy());
  EXPECT_TRUE(m.gm()->tutorialPanel->activeSelf());
  EXPECT_FALSE(m.gm()->gameStarted);

  m.tap();
  pauseOf(m)->pause();
  m.tap(m.centreOf(pauseOf(m)->menuButton->gameObject()));
  m.seconds(1);
  ASSERT_TRUE(m.scene->findObjectOfType<StartMenu>());
  EXPECT_FALSE(m.gamePlay()->activeInHierarchy());
  EXPECT_EQ(Time::timeScale(), 1);
}
