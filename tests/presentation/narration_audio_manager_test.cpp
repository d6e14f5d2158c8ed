/*
 * Checks how NarrationAudioManager moves spoken lines from its queue to one audio source. A setter
 * records the new line and says at once whether an interruption comes first; the source gets its
 * clip when a frame is stepped, so tests step before they look at it. Clips are told apart by
 * identity, and their lengths in seconds fix when each should end.
 */
#include "presentation/narration_audio_manager.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "tests/presentation/audio_fixture.h"

namespace {

using audio_test::AudioSceneTest;
using audio_test::Constant;

class NarrationAudioManagerTest : public AudioSceneTest {
 protected:
  NarrationAudioManagerTest() {
    engine::GameObject& object = scene.CreateGameObject("Narration");
    narration = &object.AddComponent<NarrationAudioManager>();
    narration->audioSource = &object.AddComponent<engine::AudioSource>();
    narration->interrupts = {{"Narration/Interrupt/Oh", oh}};
    engine.StepFrame();
  }
  engine::AudioSource& voice() { return *narration->audioSource; }

  std::shared_ptr<const engine::AudioClip> oh = Constant(0.4f);
  std::shared_ptr<const engine::AudioClip> first = Constant(2.0f), second = Constant(1.0f), other = Constant(1.0f);
  NarrationAudioManager* narration = nullptr;
};

TEST_F(NarrationAudioManagerTest, NothingPlayingQueuesOnlyTheNewLine) {
  NarrationAudioManager::InterruptResult result = narration->SetNarrationAllowInterrupt(first, 0.5f);
  EXPECT_FALSE(result.doesInterrupt);
  EXPECT_EQ(result.interruptTerm, "");
  EXPECT_EQ(result.interruptLength, 0.0f);
  EXPECT_EQ(narration->queuedCount(), 1u);
  engine.StepFrame();
  EXPECT_EQ(voice().clip(), first);
  EXPECT_TRUE(voice().isPlaying());  // scheduled after its delay
  // One frame and 0.4 s fall short of the 0.5 s delay, so the clip has not moved; 0.3 s more pass
  // it.
  StepSeconds(0.4);
  EXPECT_EQ(voice().time(), 0.0f);
  StepSeconds(0.3);
  EXPECT_GT(voice().time(), 0.0f);
}

TEST_F(NarrationAudioManagerTest, ALinePlayingIsAnsweredByAnInterruptionThenTheNewLine) {
  narration->SetNarrationAllowInterrupt(first);
  StepSeconds(0.5);
  NarrationAudioManager::InterruptResult result = narration->SetNarrationAllowInterrupt(second);
  EXPECT_TRUE(result.doesInterrupt);
  EXPECT_EQ(result.interruptTerm, "Narration/Interrupt/Oh");
  EXPECT_FLOAT_EQ(result.interruptLength, 0.4f);
  // The new line counts as current from the call on, although the source is still to play the
  // interruption.
  EXPECT_EQ(narration->currentNarration(), second);
  engine.StepFrame();
  EXPECT_EQ(voice().clip(), oh);
  StepSeconds(0.5);
  EXPECT_EQ(voice().clip(), second);
  EXPECT_TRUE(voice().isPlaying());
  StepSeconds(1.1);
  EXPECT_FALSE(voice().isPlaying());
  engine.StepFrame();
  EXPECT_EQ(narration->currentNarration(), nullptr);
}

TEST_F(NarrationAudioManagerTest, StoppingTheCurrentLineInTheSameFrameStillCountsAsAnInterruption) {
  narration->SetNarrationNoInterrupt(first);
  StepSeconds(0.5);
  narration->StopNarration(other);  // not the current line: nothing changes
  EXPECT_TRUE(voice().isPlaying());
  narration->StopNarration(first);
  EXPECT_FALSE(voice().isPlaying());
  EXPECT_TRUE(narration->SetNarrationAllowInterrupt(second).doesInterrupt);

  // A frame later the stop no longer counts, and nothing plays.
  narration->StopNarration(second);
  engine.StepFrame();
  EXPECT_FALSE(narration->SetNarrationAllowInterrupt(first).doesInterrupt);
}

TEST_F(NarrationAudioManagerTest, NoInterruptionWithoutLinesOrWhenNotAllowed) {
  narration->SetNarrationNoInterrupt(first);
  StepSeconds(0.3);
  narration->SetNarrationNoInterrupt(second);
  engine.StepFrame();
  // With an interruption the source would hold the 0.4 s clip at this point, not the second line.
  EXPECT_EQ(voice().clip(), second);
  narration->interrupts.clear();
  // The second line still plays, so it is the empty list that rules out an interruption.
  EXPECT_FALSE(narration->SetNarrationAllowInterrupt(first).doesInterrupt);
}

TEST_F(NarrationAudioManagerTest, ADuplicateDestroysItself) {
  engine::GameObject& object = scene.CreateGameObject("Narration 2");
  engine::Ref<engine::GameObject> ref(&object);
  object.AddComponent<NarrationAudioManager>();
  EXPECT_EQ(NarrationAudioManager::instance(), narration);
  engine.StepFrame();
  EXPECT_EQ(ref, nullptr);
}

}  // namespace
