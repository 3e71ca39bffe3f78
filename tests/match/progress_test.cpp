// The user's progress in the key-value store: defaults, and the best-share record.
#include <gtest/gtest.h>

#include "support/matchScene.h"

using namespace matchtest;

TEST(SavedProgress, AFreshStoreReadsAsTheFirstRun) {
  MatchScene m;
  EXPECT_EQ(m.gm->COINS(), 0);
  EXPECT_EQ(m.gm->playerAnimalIndex(), 0);
  EXPECT_EQ(m.gm->currentEnvironment(), 0);
  for (int env = 0; env < 4; ++env) EXPECT_EQ(m.gm->getPlayerBestProgress(env), 0) << env;
  m.gm->COINS(12);
  m.gm->playerAnimalIndex(3);
  m.gm->currentEnvironment(2);
  EXPECT_EQ(m.store.getInt("_coins"), 12);
  EXPECT_EQ(m.store.getInt("animalIndex"), 3);
  EXPECT_EQ(m.store.getInt("_currentEnvironment"), 2);
  EXPECT_EQ(m.gm->COINS(), 12);
  EXPECT_FALSE(m.store.hasKey("level")) << "nothing writes the level counter before a win";
}

TEST(SavedProgress, BestShareRecordKeepsTheBestPerEnvironment) {
  struct Step {
    int env;
    float share;
    const char* record;  // after the step
  };
  const Step steps[] = {
      {2, 30, ",#2=30"},
      {2, 20, ",#2=30"},
      {2, 45.5f, ",#2=45.5"},
      {2, 45.5f, ",#2=45.5"},            // equal keeps the record as it was
      {0, 0, ",#2=45.5,#0=0"},           // a first result of 0 is stored too
      {11, 40, ",#2=45.5,#0=0,#11=40"},  // 11 is not 1
      {1, 12.5f, ",#2=45.5,#0=0,#11=40,#1=12.5"},
      {0, 47.333332f, ",#2=45.5,#0=47.33333,#11=40,#1=12.5"},
      {11, 100, ",#2=45.5,#0=47.33333,#11=100,#1=12.5"},
  };
  MatchScene m;
  for (const Step& s : steps) {
    GameManagerProbe::setBest(*m.gm, s.env, s.share);
    EXPECT_EQ(m.store.getString("playerBestProgress"), s.record) << s.env << " " << s.share;
  }
  EXPECT_FLOAT_EQ(m.gm->getPlayerBestProgress(0), 47.33333f);
  EXPECT_FLOAT_EQ(m.gm->getPlayerBestProgress(1), 12.5f);
  EXPECT_FLOAT_EQ(m.gm->getPlayerBestProgress(11), 100);
  EXPECT_EQ(m.gm->getPlayerBestProgress(3), 0);
}

TEST(SavedProgress, EnvironmentOneIsNotReadFromTheFieldOfEleven) {
  MatchScene m;
  m.store.setString("playerBestProgress", ",#11=40");
  EXPECT_EQ(m.gm->getPlayerBestProgress(1), 0);
  EXPECT_EQ(m.gm->getPlayerBestProgress(11), 40);
}

TEST(SavedProgress, DamagedRecordsReadSafelyAndKeepTheRest) {
  struct Case {
    const char* stored;
    int env;
    float read;          // getPlayerBestProgress(env) before the write
    float share;         // then written
    const char* record;  // afterwards
  };
  const Case cases[] = {
      {",#0=abc,#1=5", 0, 0, 3, ",#0=3,#1=5"},
      {",#0=,#1=5", 0, 0, 2.5f, ",#0=2.5,#1=5"},
      {",#0=NaN", 0, 0, 1, ",#0=1"},
      {",#0=Infinity", 0, 0, 1, ",#0=1"},
      {",#0", 0, 0, 4, ",#0,#0=4"},                // no key: a field of its own
      {"x#2=9,#1=5", 2, 0, 4, "x#2=9,#1=5,#2=4"},  // the key inside a damaged field
      {",#1=5,#1=7", 1, 5, 6, ",#1=6,#1=7"},       // every field with the key is weighed
  };
  for (const Case& c : cases) {
    MatchScene m;
    m.store.setString("playerBestProgress", c.stored);
    EXPECT_FLOAT_EQ(m.gm->getPlayerBestProgress(c.env), c.read) << c.stored;
    GameManagerProbe::setBest(*m.gm, c.env, c.share);
    EXPECT_EQ(m.store.getString("playerBestProgress"), c.record) << c.stored;
    if (std::string(c.stored).find("x#2") != std::string::npos) {
      EXPECT_FLOAT_EQ(m.gm->getPlayerBestProgress(2), 4);
    }
  }
}
