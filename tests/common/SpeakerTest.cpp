/*
 * Checks the tones of the speaker class through FakeSinks, which records each frequency and
 * duration played. SetUp and TearDown free the global speaker so every test starts with
 * GlobalSpeaker null. Constructing a speaker records a (0, 0) tone, which Played leaves out and
 * the threading test counts.
 */
#include "Speaker.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "FakeSinks.h"
#include "LogStart.h"

namespace {

using Tones = std::vector<std::pair<DWORD, DWORD>>;

class SpeakerTones : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeSinks::Install();
    // Makes sure no global speaker is left from an earlier test.
    FreeSpeaker();
  }
  void TearDown() override {
    FreeSpeaker();
    // Resets the global chime setting so the next test gets the two-tone notice.
    NoticeSoundIsChime = false;
    FakeSinks::Uninstall();
  }
  // Tones played after the speaker was made (its construction beeps 0, 0).
  Tones Played() {
    Tones played;
    for (const auto& tone : FakeSinks::tones)
      if (tone.first != 0) played.push_back(tone);
    return played;
  }
};

TEST_F(SpeakerTones, SingleBeepsRaisedTo37Hz) {
  qenspeakerclass speaker;
  speaker.Beep(1, 1);
  speaker.Beep(36, 5);
  speaker.Beep(37, 5);
  speaker.Beep(800, 50);
  // Frequencies below 37 are raised to 37 while durations are kept: 1 and 36 both play as 37.
  EXPECT_EQ((Tones{{37, 1}, {37, 5}, {37, 5}, {800, 50}}), Played());
  EXPECT_EQ((std::pair<DWORD, DWORD>{0, 0}), FakeSinks::tones.front());
}

TEST_F(SpeakerTones, Tunes) {
  qenspeakerclass speaker;
  speaker.TwoTone();
  EXPECT_EQ((Tones{{800, 50}, {700, 50}}), Played());
  FakeSinks::tones.clear();
  speaker.DoubleBuzz();
  EXPECT_EQ((Tones{{100, 50}, {250, 10}, {100, 50}, {250, 10}}), Played());
  FakeSinks::tones.clear();
  speaker.Chime();
  EXPECT_EQ((Tones{{880, 100}, {1320, 100}, {1760, 100}, {2200, 100}}), Played());
}

TEST_F(SpeakerTones, MutedSpeakerIsSilent) {
  qenspeakerclass speaker;
  speaker.muted = true;
  speaker.Beep(800, 50);
  speaker.TwoTone();
  speaker.Buzz();
  speaker.DoubleBuzz();
  speaker.Chime();
  EXPECT_TRUE(Played().empty());
}

TEST_F(SpeakerTones, GlobalSpeakerMadeOnDemandOnce) {
  ASSERT_EQ(nullptr, GlobalSpeaker);
  SpeakerTwoTone();
  ASSERT_NE(nullptr, GlobalSpeaker);
  qenspeakerclass* first = GlobalSpeaker;
  CreateSpeaker();  // the log start again: the speaker is kept, not leaked
  EXPECT_EQ(first, GlobalSpeaker);
  SpeakerClick();
  // A click plays as a 37 Hz tone of 1 ms.
  EXPECT_EQ((Tones{{800, 50}, {700, 50}, {37, 1}}), Played());
  NoticeSoundIsChime = true;
  FakeSinks::tones.clear();
  SpeakerTwoTone();
  // With NoticeSoundIsChime set, the two-tone notice plays the four-tone chime instead.
  EXPECT_EQ(4u, Played().size());
  FreeSpeaker();
  EXPECT_EQ(nullptr, GlobalSpeaker);
}

TEST_F(SpeakerTones, ThreadsShareOneSpeaker) {
  std::vector<std::thread> players;
  // Eight threads click at once. A single (0, 0) entry proves the speaker was constructed only
  // once.
  for (int i = 0; i < 8; ++i) players.emplace_back([] { SpeakerClick(); });
  for (auto& player : players) player.join();
  size_t made = 0;
  for (const auto& tone : FakeSinks::tones) made += tone.first == 0;
  EXPECT_EQ(1u, made);  // one speaker constructed
}

}  // namespace
