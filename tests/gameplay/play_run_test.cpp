// The factory run in the game scene: the controller starts, pauses, resumes,
// fast-forwards and stops the stage; the stage steps on the music's beat;
// the outcome completes or fails the stage and the markers show the faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <tuple>

#include <fmt/format.h>
#include <glm/glm.hpp>

#include "board/game_data_manager.h"
#include "engine/audio/audio_source.h"
#include "engine/render/animator.h"
#include "engine/render/camera.h"
#include "gameplay/donut_manager.h"
#include "gameplay/gameplay_hooks.h"
#include "gameplay/offending_point_manager.h"
#include "gameplay/playback_trace.h"
#include "gameplay/station_manager.h"
#include "input/game_input_manager.h"
#include "presentation/donut_view.h"
#include "presentation/music_manager.h"
#include "presentation/sound_effect_manager.h"
#include "presentation/station_views.h"
#include "save/player_prefs_wrapper.h"
#include "save/save_manager.h"
#include "settings/settings_manager.h"
#include "tests/gameplay/play_fixture.h"

namespace play_test {
namespace {

using testing_support::RecordedEvent;

class PlayScenario : public PlayTest {
 protected:
  void SetUp() override {
    Boot();
    Enter(1, 1);
  }
};

TEST_F(PlayScenario, AWinningLayoutStepsOnTheBeatWinsAndIsSaved) {
  const char* keep = std::getenv("GLAZE_SCENARIO_SAVE_DIR");
  if (keep && *keep) std::filesystem::remove(std::filesystem::path(keep) / "Dunmoor_Local_Save");
  Lay(kLineWin);
  game.events.Clear();
  const auto container = game.dataPath() / "Dunmoor_Local_Save";
  const auto writtenBefore = std::filesystem::exists(container) ? std::filesystem::last_write_time(container)
                                                                 : std::filesystem::file_time_type{};
  ASSERT_TRUE(GameplayManager::StartSimulation());
  EXPECT_EQ(game.events.Count("EvSimulationStarted"), 1u);
  ASSERT_TRUE(StepUntilResult());
  const int wonAt = simulation().StepNumber();
  game.StepFrame();
  EXPECT_EQ(stage().activeSimulationResult(), SimulationResult::Won);
  EXPECT_TRUE(GameplayManager::isPaused);
  EXPECT_FALSE(GameplayManager::isPlaying);
  std::vector<std::string> tail;
  for (const auto& line : game.events.Lines()) {
    if (line.rfind("EvSimulationStopped", 0) == 0 || line.rfind("EvStageCompleted", 0) == 0) tail.push_back(line);
  }
  EXPECT_EQ(tail, (std::vector<std::string>{"EvSimulationStopped(isPausing=true)",
                                            "EvStageCompleted(finalCompletedStage=false)"}));
  // The record: completed with its layout and the real step count; the container was written.
  EXPECT_TRUE(SaveManager::GetStageCompleted("_line"));
  std::int32_t steps = 0;
  ASSERT_TRUE(SaveManager::TryGetCompletedWinIterationsForStage("_line", steps));
  EXPECT_EQ(steps, wonAt);
  std::shared_ptr<StageData> layout;
  ASSERT_TRUE(SaveManager::TryGetCompletedLayoutForStage("_line", layout));
  EXPECT_EQ(layout->startingConveyorBelts.size(), 3u);
  ASSERT_TRUE(std::filesystem::exists(container));
  EXPECT_NE(std::filesystem::last_write_time(container), writtenBefore);
  // For the save tool's own run over the file (a CTest step after this one).
  if (keep && *keep) {
    std::filesystem::create_directories(keep);
    std::filesystem::copy_file(container, std::filesystem::path(keep) / "Dunmoor_Local_Save",
                               std::filesystem::copy_options::overwrite_existing);
  }
  // Paused by its outcome: the result stays and no step runs.
  game.StepSeconds(3.0);
  EXPECT_EQ(stage().activeSimulationResult(), SimulationResult::Won);
  EXPECT_EQ(simulation().StepNumber(), wonAt);
  EXPECT_EQ(game.events.Count("EvStageCompleted"), 1u);
}

TEST_F(PlayScenario, OnlyTheStageThatCompletesItsWorldSaysSo) {
  GameplayManager::SetCurrentWorldNumber(2);
  GameplayManager::SetCurrentStageNumber(1);
  instanceOfController().LoadLevel(false);
  game.StepFrames(2);
  Lay(kLineWin);
  game.events.Clear();
  ASSERT_TRUE(GameplayManager::StartSimulation());
  ASSERT_TRUE(StepUntilResult());
  game.StepFrame();
  ASSERT_EQ(game.events.Count("EvStageCompleted"), 1u);
  EXPECT_EQ(game.events.Of("EvStageCompleted")[0].fields, "finalCompletedStage=true");
}

TEST_F(PlayScenario, AFailureWhileFastForwardingIsReportedOnceAndTheFailPopupReturnsToEditing) {
  GameplayManager::SetCurrentStageNumber(2);
  instanceOfController().LoadLevel(false);
  game.StepFrames(2);
  Lay(kJamLayout);
  game.events.Clear();
  GameplayManager::SpeedUpSimulation();
  EXPECT_TRUE(GameplayManager::isPlaying);
  EXPECT_FLOAT_EQ(GameplayManager::speedModifier, 4.0f);
  ASSERT_TRUE(StepUntilResult());
  game.StepFrame();
  EXPECT_EQ(game.events.Count("EvStageFailed"), 1u);
  EXPECT_EQ(game.events.Of("EvStageFailed")[0].fields, "state=1");
  EXPECT_FLOAT_EQ(GameplayManager::speedModifier, 1.0f);
  EXPECT_FALSE(GameplayManager::isFastForwarding());
  game.StepSeconds(1.0);
  EXPECT_EQ(stage().activeSimulationResult(), SimulationResult::Jammed);
  // The jam's cell flashes.
  EXPECT_GT(OffendingPointManager::instance->count(), 0u);
  // The fail popup: resume and stop in one call.
  GameplayManager::ResumeSimulation();
  GameplayManager::StopSimulation(true);
  game.StepSeconds(2.0);
  EXPECT_FALSE(GameplayManager::isPlaying);
  EXPECT_FALSE(GameplayManager::isPaused);
  EXPECT_FALSE(stage().isSimulating());
  EXPECT_EQ(stage().conveyorCount(), 2);
  EXPECT_EQ(game.events.Count("EvStageFailed"), 1u);
}

TEST_F(PlayScenario, StartIsRefusedWithoutBeltsWhilePausedAndWhileRunning) {
  game.events.Clear();
  MusicManager* music = MusicManager::instance();
  ASSERT_NE(music, nullptr);
  const auto musicBefore = music->currentMusicType();
  EXPECT_FALSE(GameplayManager::StartSimulation());
  EXPECT_TRUE(game.events.Lines().empty());
  EXPECT_EQ(music->currentMusicType(), musicBefore);
  GameplayManager::ToggleSimulation();
  EXPECT_FALSE(GameplayManager::isPlaying);

  Lay(kLineWin);
  ASSERT_TRUE(GameplayManager::StartSimulation());
  EXPECT_FALSE(GameplayManager::StartSimulation());  // running
  GameplayManager::PauseSimulation();
  EXPECT_FALSE(GameplayManager::StartSimulation());  // paused
  EXPECT_TRUE(GameplayManager::isPaused);
  EXPECT_EQ(game.events.Count("EvSimulationStarted"), 1u);
}

TEST_F(PlayScenario, FastForwardHeldGrowsTheMultiplierEveryFiveSeconds) {
  GameplayManager::SetCurrentStageNumber(kRingStage);
  instanceOfController().LoadLevel(false);
  game.StepFrames(2);
  Lay(kRingLayout);
  struct Mark {
    double at;
    float multiplier;
  };
  GameplayManager::SpeedUpSimulation();
  double t = 0.0;
  for (const Mark& m : {Mark{0.0, 4}, Mark{4.9, 4}, Mark{5.1, 8}, Mark{9.9, 8}, Mark{10.1, 12}}) {
    game.StepSeconds(m.at - t);
    t = m.at;
    EXPECT_FLOAT_EQ(GameplayManager::speedModifier, m.multiplier) << m.at;
  }
}

TEST_F(PlayScenario, LeavingWhileRunningPausesAtOnceAndStopsASecondLater) {
  Lay(kLineWin);
  ASSERT_TRUE(GameplayManager::StartSimulation());
  game.StepFrames(5);
  game.events.Clear();
  engine::Ref<StageManager> old = GameplayManager::currentStage;
  // World select is not in this scene: its view switch hides the Game view so.
  instanceOfController().HideView(1.6f);
  game.StepFrame();
  ASSERT_EQ(game.events.Count("EvSimulationStopped"), 1u);
  EXPECT_EQ(game.events.Of("EvSimulationStopped")[0].fields, "isPausing=true");
  game.StepSeconds(1.1);
  ASSERT_EQ(game.events.Count("EvSimulationStopped"), 2u);
  EXPECT_EQ(game.events.Of("EvSimulationStopped")[1].fields, "isPausing=false");
  game.StepFrame();
  EXPECT_FALSE(old);
  EXPECT_FALSE(GameplayManager::currentStage);
  EXPECT_FALSE(instanceOfController().gameObject().activeSelf());
}

TEST_F(PlayScenario, AQuickRoundTripLeavesOneLiveStage) {
  engine::Ref<StageManager> old = GameplayManager::currentStage;
  instanceOfController().HideView(1.6f);
  game.StepSeconds(0.3);
  instanceOfController().ShowView(1.6f);
  game.StepSeconds(2.0);
  EXPECT_FALSE(old);
  ASSERT_TRUE(GameplayManager::currentStage);
  EXPECT_TRUE(instanceOfController().gameObject().activeSelf());
  EXPECT_EQ(instanceOfController()._stageContainer->transform().childCount(), 1u);
}

// The game scene fills the controller's settings with its own objects.
TEST_F(PlayScenario, TheControllersSettingsNameTheScenesObjects) {
  GameplayManager& controller = instanceOfController();
  EXPECT_NE(controller._stageTemplate, nullptr);
  EXPECT_TRUE(controller._stageContainer);
  EXPECT_TRUE(controller._cameraTarget);
  EXPECT_TRUE(controller._cameraCoolTarget);
  ASSERT_NE(GameInput::GameInputManager::instance(), nullptr);
  EXPECT_EQ(controller._inputManager.get(), GameInput::GameInputManager::instance());
}

}  // namespace
}  // namespace play_test

namespace play_test {
namespace {

// The stage's own run control, without the controller (which would pause a
// stage that stops while it plays), on the ring that never ends.
class StageRun : public PlayTest {
 protected:
  void SetUp() override {
    Boot();
    Enter(1, kRingStage);
    Lay(kRingLayout);
  }
  // Steps `frames` frames and counts the simulation steps in them.
  int StepsIn(int frames) {
    const int before = simulation().StepNumber();
    game.StepFrames(frames);
    return simulation().StepNumber() - before;
  }
  static void SetFastMode(bool on) { KWB::PlayerPrefsWrapper::SetInt(SettingsManager::KEY_FAST_MODE, on ? 1 : 0); }
};

TEST_F(StageRun, PauseCounterResumeAtZeroAndStopWhilePaused) {
  stage().StartSimulation(0, true);
  EXPECT_GT(StepsIn(60), 0);
  stage().PauseSimulation();
  stage().PauseSimulation();
  stage().ResumeSimulation();
  EXPECT_EQ(StepsIn(120), 0);
  stage().ResumeSimulation();
  EXPECT_GT(StepsIn(120), 0);
  // A resume at 0 warns and changes nothing.
  game.log.Clear();
  stage().ResumeSimulation();
  EXPECT_TRUE(game.log.Contains(engine::LogType::Warning, "not paused"));
  EXPECT_EQ(stage().pauseCount(), 0);
  EXPECT_TRUE(stage().isSimulating());
  // A stop while paused resets the counter: the next run steps.
  stage().PauseSimulation();
  stage().StopSimulation();
  EXPECT_EQ(stage().pauseCount(), 0);
  stage().StartSimulation(0, true);
  EXPECT_GT(StepsIn(120), 0);
}

TEST_F(StageRun, FastModeSkipsOncePerRunAndNotAfterAPreWarm) {
  SetFastMode(true);
  stage().StartSimulation(0, true);
  const int landed = simulation().StepNumber();
  EXPECT_EQ(landed, simulation().StepsForSimulationToComplete() - 2);
  EXPECT_GT(landed, 0);
  // The skipped donuts stand on their cells at once.
  EXPECT_EQ(stage().donutManager()->viewCount(), simulation().donuts().size());
  stage().PauseSimulation();
  stage().ResumeSimulation();
  EXPECT_EQ(simulation().StepNumber(), landed);
  stage().StopSimulation();
  stage().StartSimulation(2, true);
  EXPECT_EQ(simulation().StepNumber(), 2);
  SetFastMode(false);
}

TEST_F(StageRun, APreWarmIsSilentAndClampedToTwentyThousandSteps) {
  // The line, whose exit takes a donut every other step.
  GameplayManager::SetCurrentStageNumber(1);
  instanceOfController().LoadLevel(false);
  game.StepFrames(2);
  Lay(kLineWin);
  // The total as the save counts it: one more than before the pre-warm.
  const std::int32_t before = SaveManager::IncrementNumberOfDonutsDelivered();
  game.log.Clear();
  stage().StartSimulation(25000, false);
  EXPECT_EQ(simulation().StepNumber(), StageManager::MAX_PRE_WARM_STEPS);
  EXPECT_TRUE(game.log.Contains(engine::LogType::Warning, "clamped"));
  EXPECT_EQ(SaveManager::IncrementNumberOfDonutsDelivered(), before + 1);
  EXPECT_FALSE(simulation().reportingSilenced());
}

TEST_F(StageRun, AFrozenClockNeverSteps) {
  stage().StartSimulation(0, true);
  EXPECT_GT(StepsIn(60), 0);
  MusicManager* music = MusicManager::instance();
  ASSERT_NE(music, nullptr);
  for (const auto& source : {music->titleAudioSource, music->thinkingAudioSource, music->partyAudioSource}) {
    if (source) source->Pause();
  }
  game.StepFrames(2);
  EXPECT_EQ(StepsIn(180), 0);
  EXPECT_EQ(MusicManager::beatTime(), MusicManager::prevBeatTime());
}

TEST_F(StageRun, BeatTableAtSixtyFramesASecond) {
  stage().StartSimulation(0, true);
  struct Case {
    float speed;
    int frames;
    int minGap, maxGap;
  };
  // Speed 1: every 45 frames (the mixer's blocks move a step by a frame at
  // most); speed 4: 11 or 12 frames apart, 11.25 on average.
  for (const Case& c : {Case{1, 45 * 6, 44, 46}, Case{4, 12 * 12, 11, 12}}) {
    GameplayManager::speedModifier = c.speed;
    game.StepFrames(2);
    std::vector<int> stepFrames;
    int steps = simulation().StepNumber();
    for (int f = 0; f < c.frames; ++f) {
      game.StepFrame();
      if (simulation().StepNumber() != steps) {
        EXPECT_EQ(simulation().StepNumber(), steps + 1);
        steps = simulation().StepNumber();
        stepFrames.push_back(f);
        if (c.speed == 1) {
          // The step comes when the track passes 0.55 into a beat.
          EXPECT_GE(MusicManager::beatTime(), 0.55f - 1e-4f);
          EXPECT_LT(MusicManager::prevBeatTime(), 0.55f + 1e-4f);
        }
      }
    }
    ASSERT_GE(stepFrames.size(), 3u) << c.speed;
    const double mean = double(stepFrames.back() - stepFrames.front()) / double(stepFrames.size() - 1);
    EXPECT_NEAR(mean, 45.0 / c.speed, c.speed == 1 ? 0.4 : 0.6) << c.speed;
    for (std::size_t i = 1; i < stepFrames.size(); ++i) {
      const int gap = stepFrames[i] - stepFrames[i - 1];
      EXPECT_GE(gap, c.minGap) << c.speed;
      EXPECT_LE(gap, c.maxGap) << c.speed;
    }
  }
  // Speed 48: more than a beat a frame, still at most one step, and some frames none.
  GameplayManager::speedModifier = 48;
  int none = 0, steps = simulation().StepNumber();
  for (int f = 0; f < 120; ++f) {
    game.StepFrame();
    const int ran = simulation().StepNumber() - steps;
    EXPECT_LE(ran, 1);
    none += ran == 0;
    steps = simulation().StepNumber();
  }
  EXPECT_GT(none, 0);
  EXPECT_LT(none, 120);
  GameplayManager::speedModifier = 1;
}

// A run started just past a step point: the beat, the half beat and the
// shifted half beat all pass before its first step, and nothing follows them
// until a step has run. Each step frame then calls in a fixed order.
TEST_F(StageRun, AStepFrameCallsInOrderAndNothingFollowsTheBeatBeforeTheFirstStep) {
  const float beatLength = MusicManager::TIME_PER_BEAT;
  auto phase = [&](float t) { return std::fmod(t, beatLength) / beatLength; };
  const float stepPoint = beatLength - DonutManager::moveTime();
  ASSERT_TRUE(game.StepUntil([&] {
    const float into = phase(MusicManager::beatTime()) * beatLength;
    return into > stepPoint + 0.01f && into < stepPoint + 0.08f;
  }));
  struct Frame {
    std::vector<PlaybackCall> calls;
    float beat = 0, previous = 0;
  };
  std::vector<Frame> frames(1);
  PlaybackTrace::observer = [&](const StageManager& s, PlaybackCall call) {
    if (&s == &stage()) frames.back().calls.push_back(call);
  };
  struct Unset {
    ~Unset() { PlaybackTrace::observer = nullptr; }
  } unset;
  stage().StartSimulation(0, true);
  for (int f = 0; f < 45 * 4; ++f) {
    game.StepFrame();
    frames.back().beat = MusicManager::beatTime();
    frames.back().previous = MusicManager::prevBeatTime();
    frames.emplace_back();
  }
  frames.pop_back();

  using C = PlaybackCall;
  const std::vector<C> stepCalls{C::AnimateSuperLateStations, C::RunSimulationStep, C::MoveDonutsIntoPosition,
                                 C::CheckDestroyDonuts, C::AnimateEarlyStations};
  auto crossed = [&](const Frame& f, float shift, float point) {
    return phase(f.beat + shift) > point && phase(f.previous + shift) < point;
  };
  const float half = StationManager::halfAnimationTime();
  // The first frame shows the toppings, then nothing until the first step.
  EXPECT_EQ(frames[0].calls, std::vector<C>{C::UpdateDonutToppings});
  auto stepsIn = [](const Frame& f) { return std::ranges::count(f.calls, C::RunSimulationStep); };
  std::size_t first = 1;
  while (first < frames.size() && stepsIn(frames[first]) == 0) ++first;
  ASSERT_LT(first, frames.size());
  bool beatWrapped = false, halfBeat = false, shiftedHalfBeat = false;
  for (std::size_t f = 1; f < first; ++f) {
    EXPECT_TRUE(frames[f].calls.empty()) << "frame " << f << " before the first step";
    beatWrapped |= frames[f].beat < frames[f].previous;
    halfBeat |= crossed(frames[f], 0, 0.5f);
    shiftedHalfBeat |= crossed(frames[f], half, 0.5f);
  }
  EXPECT_TRUE(beatWrapped && halfBeat && shiftedHalfBeat) << "the run did not start just past a step point";

  // From the first step on: each frame's calls are the step's five (on a step
  // frame), then the beat's, the half beat's and the shifted half beat's.
  int steps = 0, beats = 0, halves = 0, stamps = 0;
  for (std::size_t f = first; f < frames.size(); ++f) {
    const Frame& frame = frames[f];
    std::vector<C> expected;
    if (stepsIn(frame) > 0) {
      expected = stepCalls;
      ++steps;
    }
    if (frame.beat < frame.previous) {
      expected.push_back(C::PlayBeatParticles);
      ++beats;
    }
    if (crossed(frame, 0, 0.5f)) {
      expected.insert(expected.end(), {C::UpdateDonutToppings, C::PlayOffBeatParticles});
      ++halves;
    }
    if (crossed(frame, half, 0.5f)) {
      expected.push_back(C::AnimateStations);
      ++stamps;
    }
    EXPECT_EQ(frame.calls, expected) << "frame " << f;
  }
  EXPECT_GE(steps, 3);
  EXPECT_EQ(steps, simulation().StepNumber());
  EXPECT_GE(beats, 3);
  EXPECT_GE(halves, 3);
  EXPECT_GE(stamps, 3);
}

}  // namespace
}  // namespace play_test

namespace play_test {
namespace {

class Prediction : public PlayTest {
 protected:
  void SetUp() override {
    Boot();
    Enter(1, 1);
  }
  void EnterFixture(const std::string& fixture) {
    BuildStage(WithoutBelts(fixture), "_fixture");
    Lay(fixture);
  }
};

// On the first start of a freshly built stage the hints describe the real run,
// and the controller judges by the real run.
TEST_F(Prediction, TheFirstStartOfAFreshStagePredictsAndJudgesTheRealRun) {
  struct Case {
    int stage;
    const std::string* fixture;
    bool wins;
    int steps;
  };
  for (const Case& c : {Case{0, &kFixtureA, false, 10}, Case{1, &kFixtureB, true, 15}}) {
    EnterFixture(*c.fixture);
    game.events.Clear();
    ASSERT_TRUE(GameplayManager::StartSimulation()) << c.stage;
    EXPECT_EQ(stage().WillResultInWin(), c.wins) << c.stage;
    EXPECT_EQ(simulation().StepsForSimulationToComplete(), c.steps) << c.stage;
    ASSERT_TRUE(StepUntilResult()) << c.stage;
    // The step with index `steps` is the one with the result.
    EXPECT_EQ(simulation().StepNumber(), c.steps + 1) << c.stage;
    game.StepFrame();
    if (c.wins) {
      EXPECT_EQ(game.events.Count("EvStageCompleted"), 1u);
      EXPECT_EQ(game.events.Count("EvStageFailed"), 0u);
    } else {
      ASSERT_EQ(game.events.Count("EvStageFailed"), 1u);
      EXPECT_EQ(game.events.Of("EvStageFailed")[0].fields, "state=7");
    }
    GameplayManager::ResumeSimulation();
    GameplayManager::StopSimulation(true);
  }
}

TEST_F(Prediction, ThePlayStopPressDuringAFailedRunsOutcomePauseStopsTheRun) {
  EnterFixture(kFixtureA);  // a wrong donut: no popup takes the press
  ASSERT_TRUE(GameplayManager::StartSimulation());
  ASSERT_TRUE(StepUntilResult());
  game.StepFrame();
  ASSERT_TRUE(GameplayManager::isPaused);
  ASSERT_EQ(stage().activeSimulationResult(), SimulationResult::WrongDonutNotInUI);
  GameplayManager::ToggleSimulation();
  EXPECT_FALSE(GameplayManager::isPlaying);
  EXPECT_FALSE(GameplayManager::isPaused);
  EXPECT_FALSE(stage().isSimulating());
  EXPECT_EQ(stage().activeSimulationResult(), SimulationResult::None);
  GameplayManager::ToggleSimulation();
  EXPECT_TRUE(GameplayManager::isPlaying) << "the next press starts a new run";
  GameplayManager::StopSimulation(true);

  // A pause for the menu, with no outcome, is no run to stop: the press does nothing.
  ASSERT_TRUE(GameplayManager::StartSimulation());
  GameplayManager::PauseSimulation();
  GameplayManager::ToggleSimulation();
  EXPECT_TRUE(GameplayManager::isPaused);
  GameplayManager::ResumeSimulation();
  GameplayManager::StopSimulation(true);
}

TEST_F(Prediction, FastModeSkipsToTwoStepsBeforeTheRealOutcome) {
  KWB::PlayerPrefsWrapper::SetInt(SettingsManager::KEY_FAST_MODE, 1);
  for (auto [stageNumber, fixture, landing] : {std::tuple{0, &kFixtureA, 8}, std::tuple{1, &kFixtureB, 13}}) {
    EnterFixture(*fixture);
    ASSERT_TRUE(GameplayManager::StartSimulation());
    EXPECT_EQ(simulation().StepNumber(), landing) << stageNumber;
    int beatSteps = 0, steps = simulation().StepNumber();
    ASSERT_TRUE(game.StepUntil([&] {
      if (simulation().StepNumber() != steps) {
        ++beatSteps;
        steps = simulation().StepNumber();
      }
      return stage().activeSimulationResult() != SimulationResult::None;
    }));
    EXPECT_EQ(beatSteps, 3) << stageNumber;
    GameplayManager::ResumeSimulation();
    GameplayManager::StopSimulation(true);
  }
  KWB::PlayerPrefsWrapper::SetInt(SettingsManager::KEY_FAST_MODE, 0);
}

class Controller : public PlayTest {
 protected:
  void SetUp() override {
    Boot();
    Enter(1, 1);
  }
};

TEST_F(Controller, LoadLevelOnStageZeroLoadsTheWorldsFirstStage) {
  GameplayManager::SetCurrentStageNumber(0);
  game.log.Clear();
  instanceOfController().LoadLevel(false);
  game.StepFrames(2);
  ASSERT_TRUE(GameplayManager::currentStage);
  EXPECT_EQ(stage().stageData()->stageName, "_line");
  EXPECT_EQ(GameplayManager::currentStageNumber(), 1);
  EXPECT_TRUE(game.log.Contains(engine::LogType::Warning, "not in the catalogue"));
}

TEST_F(Controller, ResetTable) {
  struct Case {
    bool manual;
    int hintLevel;
    bool belts;
    bool acts;
    bool replays;
  };
  const Case cases[] = {
      {false, 0, false, false, false}, {false, 0, true, true, false}, {false, 1, false, false, false},
      {false, 2, true, true, false},   {true, 0, false, false, false}, {true, 0, true, true, false},
      {true, 1, false, true, true},    {true, 2, false, true, true},   {true, 1, true, true, true},
  };
  // A replay lays the stage's hint of the current level: a two-belt one at both levels.
  const std::string hint = "'II-\"\n";
  game.WriteContent("Data/Hints/_line.txt", hint);
  game.WriteContent("Data/Hints2/_line.txt", hint);
  for (const Case& c : cases) {
    const std::string name = fmt::format("manual {} hint {} belts {}", c.manual, c.hintLevel, c.belts);
    if (c.belts) Lay(kLineWin);
    GameplayManager::_currentHintLevel = c.hintLevel;
    game.events.Clear();
    GameplayManager::Reset(c.manual);
    // The replay clears the board once more before it lays the hint.
    EXPECT_EQ(game.events.Count("EvStageReset"), c.acts ? (c.replays ? 2u : 1u) : 0u) << name;
    EXPECT_EQ(game.events.Count("EvSimulationStopped"), c.acts ? 1u : 0u) << name;
    if (!c.acts) {
      EXPECT_TRUE(game.events.Lines().empty()) << name;
    }
    EXPECT_EQ(game.events.Count("EvConveyorCreated"), c.replays ? 2u : 0u) << name;
    EXPECT_EQ(stage().conveyorCount(), c.replays ? 2 : c.belts && !c.acts ? 3 : 0) << name;
    // A replay never raises the level.
    EXPECT_EQ(GameplayManager::CurrentHintLevel(), c.hintLevel) << name;
    stage().ResetGrid(false);
  }
  GameplayManager::_currentHintLevel = 0;
}

TEST_F(Controller, TheCoolCameraMovesAfterAStartAndBackAfterAStop) {
  Lay(kLineWin);
  engine::Camera* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  game.StepSeconds(2.0);
  const glm::vec3 editing = camera->transform().position();
  ASSERT_TRUE(GameplayManager::StartSimulation());
  game.StepSeconds(3.5);
  EXPECT_TRUE(instanceOfController().inCoolCameraMode());
  EXPECT_GT(glm::distance(camera->transform().position(), editing), 0.5f);
  GameplayManager::StopSimulation(true);
  game.StepSeconds(3.0);
  EXPECT_FALSE(instanceOfController().inCoolCameraMode());
  EXPECT_LT(glm::distance(camera->transform().position(), editing), 0.05f);
}

TEST_F(Controller, MarkersFollowTheRunAndTheEdits) {
  GameplayManager::SetCurrentStageNumber(2);
  instanceOfController().LoadLevel(false);
  game.StepFrames(2);
  Lay(kJamLayout);
  auto& markers = *OffendingPointManager::instance;
  std::vector<GridCell> old{{0, 0}};
  markers.TakeOver(old);
  // A start clears the old markers and shows the exit nothing feeds in the same frame.
  ASSERT_TRUE(GameplayManager::StartSimulation());
  game.StepFrame();
  EXPECT_FALSE(OffendingPointManager::IsOffendingPoint({0, 0}));
  EXPECT_TRUE(OffendingPointManager::IsOffendingPoint({4, 0}));
  ASSERT_TRUE(StepUntilResult());
  game.StepFrame();
  ASSERT_GT(markers.count(), 0u);
  // The jam's cell: the belt before the wall.
  EXPECT_TRUE(OffendingPointManager::IsOffendingPoint({2, 0}));
  GameplayManager::ResumeSimulation();
  GameplayManager::StopSimulation(true);
  game.StepFrame();
  EXPECT_TRUE(OffendingPointManager::IsOffendingPoint({2, 0}));
  // An edit beside the cell clears it and its neighbours.
  stage().DestroyStationAtPosition({1, 0}, BoardPieceType::Conveyor);
  EXPECT_FALSE(OffendingPointManager::IsOffendingPoint({2, 0}));
}

}  // namespace
}  // namespace play_test

namespace play_test {
namespace {

TEST_F(Controller, StationSoundLevelTable) {
  // Editing: nothing written.
  EXPECT_FALSE(stage().StationSoundLevel().has_value());
  Lay(kLineWin);
  stage().StartSimulation(0, true);
  EXPECT_EQ(stage().StationSoundLevel(), 1.0f);
  stage().PauseSimulation();
  EXPECT_FALSE(stage().StationSoundLevel().has_value());
  stage().ResumeSimulation();
  // Sliding out: 1 - |x| / 15, so 0.5 at x = 7.5.
  stage().DestroyStage(false);
  bool sawMiddle = false;
  for (int f = 0; f < 120 && GameplayManager::currentStage; ++f) {
    game.StepFrame();
    if (!GameplayManager::currentStage) break;
    const float x = stage().transform().localPosition.x;
    ASSERT_TRUE(stage().StationSoundLevel().has_value());
    EXPECT_NEAR(*stage().StationSoundLevel(), std::clamp(1.0f - std::abs(x) / 15.0f, 0.0f, 1.0f), 1e-5f);
    sawMiddle |= std::abs(std::abs(x) - 7.5f) < 1.0f;
  }
  EXPECT_TRUE(sawMiddle);
}

TEST_F(Controller, AStageWithoutStationAudioHoldsTheLevelAtZero) {
  stage()._playStationAudio = false;
  EXPECT_EQ(stage().StationSoundLevel(), 0.0f);
  Lay(kLineWin);
  stage().StartSimulation(0, true);
  EXPECT_EQ(stage().StationSoundLevel(), 0.0f);
}

}  // namespace
}  // namespace play_test

namespace play_test {
namespace {

TEST_F(Controller, ToppingsShowAtTheHalfBeatAfterTheStepThatAddedThem) {
  // A frosting station above the second cell of the line.
  BuildStage("WinOrder: 1; Frosting\n-s---\n'---\"\n", "_frost");
  Lay("-----\n'III\"\n");
  stage().StartSimulation(0, true);
  int toppedAt = -1, shownAt = -1;
  for (int f = 0; f < 60 * 8 && shownAt < 0; ++f) {
    game.StepFrame();
    for (const auto& donut : simulation().donuts()) {
      if (!(donut->VisitedStationsBits() & static_cast<std::uint8_t>(StationType::Frosting))) continue;
      if (toppedAt < 0) {
        toppedAt = f;
        // The step's frame: the beat is past 0.55, far from its middle.
        EXPECT_GE(MusicManager::beatTime(), 0.55f - 1e-4f);
      }
      DonutView* view = stage().donutManager()->ViewOf(donut->ID());
      ASSERT_NE(view, nullptr);
      if (view->_frostingView && view->_frostingView->activeSelf()) {
        shownAt = f;
        EXPECT_GE(MusicManager::beatTime(), 0.375f - 1e-4f);
        EXPECT_LT(MusicManager::prevBeatTime(), 0.375f + 1e-4f);
      }
      break;
    }
  }
  ASSERT_GE(toppedAt, 0);
  ASSERT_GT(shownAt, toppedAt);
  // From 0.55 into a beat to the middle of the next: 0.575 s.
  EXPECT_NEAR(shownAt - toppedAt, 34.5, 1.5);
}

}  // namespace
}  // namespace play_test

namespace play_test {
namespace {

// The settings' fast-mode toggle while paused ends the run and starts it
// again under the new setting, paused.
TEST_F(Controller, FastModeToggledWhilePausedRestartsTheRunSkipped) {
  Lay(kLineWin);
  ASSERT_TRUE(GameplayManager::StartSimulation());
  game.StepSeconds(1.0);
  GameplayManager::PauseSimulation();
  auto* settings = engine::SceneManager::FindFirstObjectOfType<SettingsManager>(true);
  ASSERT_NE(settings, nullptr);
  settings->ToggleFastMode();
  EXPECT_TRUE(SettingsManager::GetFastMode());
  EXPECT_TRUE(GameplayManager::isPaused);
  EXPECT_FALSE(GameplayManager::isPlaying);
  EXPECT_EQ(simulation().StepNumber(), simulation().StepsForSimulationToComplete() - 2);
  settings->ToggleFastMode();
  EXPECT_FALSE(SettingsManager::GetFastMode());
}

}  // namespace
}  // namespace play_test

namespace play_test {
namespace {

// The sources of the sound manager (pooled and own) playing one of the
// effect's clips.
bool Playing(SoundEffectType type) {
  SoundEffectManager* sounds = SoundEffectManager::instance();
  if (!sounds) return false;
  for (const auto& effect : sounds->soundEffects) {
    if (effect.type != type) continue;
    auto ours = [&](const engine::AudioSource* source) {
      return source && source->isPlaying() && source->clip() &&
             std::find(effect.clips.begin(), effect.clips.end(), source->clip()) != effect.clips.end();
    };
    if (ours(effect.audioSource.get())) return true;
    for (const auto& source : sounds->audioSources()) {
      if (ours(source.get())) return true;
    }
  }
  return false;
}

TEST_F(Controller, TheToggleAndTheResetPlayTheirSounds) {
  SoundEffectManager* sounds = SoundEffectManager::instance();
  ASSERT_NE(sounds, nullptr);
  auto quiet = [&] {
    for (const auto& effect : sounds->soundEffects) {
      if (effect.audioSource) effect.audioSource->Stop();
    }
    for (const auto& source : sounds->audioSources()) {
      if (source) source->Stop();
    }
    game.StepSeconds(1.0);  // past the effects' debounce
  };
  quiet();
  // Nothing to run: no start and no sound.
  GameplayManager::ToggleSimulation();
  EXPECT_FALSE(GameplayManager::isPlaying);
  EXPECT_FALSE(Playing(SoundEffectType::PowerUp));
  Lay(kLineWin);
  quiet();
  GameplayManager::ToggleSimulation();
  EXPECT_TRUE(GameplayManager::isPlaying);
  EXPECT_TRUE(Playing(SoundEffectType::PowerUp));
  EXPECT_FALSE(Playing(SoundEffectType::PowerDown));
  GameplayManager::ToggleSimulation();
  EXPECT_FALSE(GameplayManager::isPlaying);
  EXPECT_TRUE(Playing(SoundEffectType::PowerDown));
  quiet();
  GameplayManager::Reset(true);
  EXPECT_EQ(stage().conveyorCount(), 0);
  EXPECT_TRUE(Playing(SoundEffectType::Reset));
  // A reset with nothing to clear is silent.
  quiet();
  GameplayManager::Reset(false);
  EXPECT_FALSE(Playing(SoundEffectType::Reset));
}

// A frosting station, a splitter and a turntable on one line.
const std::string kMovingParts = "WinOrder: 1; Frosting\n-s---\n'-i+\"\n";

TEST_F(Controller, AStopResetsTheToppingSplitterAndTurntableAnimations) {
  BuildStage(kMovingParts, "_moving");
  StationManager& stations = *stage().stationManager();
  ASSERT_EQ(stations._stationViews.size(), 1u);
  ASSERT_EQ(stations._togglerViews.size(), 1u);
  ASSERT_EQ(stations._turntableViewMap.size(), 1u);
  engine::Animator* stamp = stations._stationViews[0]->_animator.get();
  ASSERT_NE(stamp, nullptr);
  auto* splitter = dynamic_cast<TogglingStationView*>(stations._togglerViews[0].get());
  auto* turntable = dynamic_cast<TogglingStationView*>(stations._turntableViewMap.begin()->second.get());
  ASSERT_NE(splitter, nullptr);
  ASSERT_NE(turntable, nullptr);
  const std::optional<bool> splitterAtRest = splitter->currentState();
  const std::optional<bool> turntableAtRest = turntable->currentState();

  stage().StartSimulation(0, false);
  stamp->SetTrigger(StampingStationView::STAMP_ID);
  splitter->SetToggleState(!splitterAtRest.value_or(false));
  turntable->SetToggleState(!turntableAtRest.value_or(false));
  stage().StopSimulation();
  EXPECT_FALSE(stamp->GetTrigger(StampingStationView::STAMP_ID));
  EXPECT_EQ(splitter->currentState(), splitterAtRest);
  EXPECT_EQ(turntable->currentState(), turntableAtRest);
  EXPECT_EQ(splitter->_animator->GetInteger(TogglingStationView::STATE_ID),
            static_cast<int>(TogglingStationView::StateOf(splitterAtRest)));
  EXPECT_EQ(turntable->_animator->GetInteger(TogglingStationView::STATE_ID),
            static_cast<int>(TogglingStationView::StateOf(turntableAtRest)));
}

// The stations stamp when the beat, shifted ahead by half their animation,
// passes its middle: at speed 1 the track is then 0.375 - 0.16625 s into the beat.
TEST_F(Controller, StationsStampOnTheShiftedHalfBeat) {
  BuildStage("WinOrder: 1; Frosting\n-s---\n'---\"\n", "_frost");
  Lay("-----\n'III\"\n");
  engine::Animator* stamp = stage().stationManager()->_stationViews[0]->_animator.get();
  ASSERT_NE(stamp, nullptr);
  const std::string idle = stamp->currentStateName();
  stage().StartSimulation(0, true);
  const float at = 0.5f * MusicManager::TIME_PER_BEAT - StationManager::halfAnimationTime();
  int firstStep = -1, stampedAt = -1;
  for (int f = 0; f < 60 * 8 && stampedAt < 0; ++f) {
    const int before = simulation().StepNumber();
    game.StepFrame();
    if (firstStep < 0 && simulation().StepNumber() != before) firstStep = f;
    if (stamp->currentStateName() != idle) {
      stampedAt = f;
      EXPECT_GE(MusicManager::beatTime(), at - 1e-4f);
      EXPECT_LT(MusicManager::prevBeatTime(), at + 1e-4f);
    }
  }
  ASSERT_GE(firstStep, 0);
  ASSERT_GT(stampedAt, firstStep);
}

// In a step frame the turntables show their state from before the step, and
// the donuts stand where the step put them.
TEST_F(Controller, AStepFrameTurnsTheTurntablesBeforeTheStepAndMovesTheDonutsAfter) {
  BuildStage("WinOrder: 3; Plain\n-------\n-'---P-\n---+---\n-------\n-------\n", "_turn");
  Lay("-------\n-'IJ-P-\n---+-*-\n---II*-\n-------\n");
  StationManager& stations = *stage().stationManager();
  ASSERT_EQ(stations._turntableViewMap.count({3, 2}), 1u);
  auto* view = dynamic_cast<TogglingStationView*>(stations._turntableViewMap.at({3, 2}).get());
  ASSERT_NE(view, nullptr);
  const TurntableConveyorBelt& piece = *stage().stageData()->turntableConveyorBelts.at(0);
  stage().StartSimulation(0, true);
  int changes = 0;
  for (int f = 0; f < 60 * 20 && stage().activeSimulationResult() == SimulationResult::None; ++f) {
    const std::optional<bool> before = piece.toggle();
    const int step = simulation().StepNumber();
    game.StepFrame();
    if (simulation().StepNumber() == step) continue;
    changes += piece.toggle() != before;
    EXPECT_EQ(view->currentState(), before) << "step " << simulation().StepNumber();
    for (const auto& donut : simulation().donuts()) {
      EXPECT_NE(stage().donutManager()->ViewOf(donut->ID()), nullptr) << "step " << simulation().StepNumber();
    }
  }
  EXPECT_GT(changes, 0) << "no donut crossed the turntable";
}

}  // namespace
}  // namespace play_test
