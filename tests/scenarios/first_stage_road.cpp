#include "tests/scenarios/first_stage_road.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "achievements/achievement_catalogue.h"
#include "board/donut.h"
#include "board/stage_parser.h"
#include "board/text_resource.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/ui/rect_transform.h"
#include "gameplay/boot.h"
#include "gameplay/donut_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "gameplay/view_manager.h"
#include "input/cursor_manager.h"
#include "input/game_input_manager.h"
#include "input/input_manager.h"
#include "input/mouse_controls_controller.h"
#include "menus/result_popups.h"
#include "menus/start_area_button.h"
#include "menus/start_manager.h"
#include "presentation/camera_controller.h"
#include "presentation/cinematic_controller.h"
#include "presentation/music_manager.h"
#include "save/player_prefs_wrapper.h"
#include "save/save_manager.h"
#include "settings/settings_manager.h"
#include "simulation/simulation_reporter.h"
#include "simulation/stage_simulation.h"

namespace scenarios {
namespace {

constexpr int kFramesPerBeat = 45;  // 0.75 s at 60 frames per second

// The winning layout as the progress record stores it: the writer's fixed
// header lines, then the player's belts on an otherwise empty board, top row
// first, with no line break at the end.
constexpr const char* kStoredLayout =
    "BlankSpacesBetweenNewDonuts: 0\n"
    "WinOrder: 1; Plain\n"
    "WinOrder: 1; Frosting\n"
    "WinOrder: 1; Frosting, Sprinkles\n"
    "WinOrder: 1; Frosting, Sprinkles, WhippedCream\n"
    "WinOrder: 1; Frosting, Sprinkles, WhippedCream, Cherries\n"
    "-----\n"
    "-----\n"
    "-III-\n"
    "-----\n"
    "-----";

// Counts what a run reports and passes nothing on.
class CountingReporter final : public ISimulationReporter {
 public:
  std::int32_t IncrementNumberOfDonutsDelivered() override { return ++delivered; }
  void OnDonutDelivered(const StageSimulation&, const StageData&, const Donut&, std::int32_t) override {}
  void UnlockAchievement(std::int32_t achievement) override { unlocked.push_back(achievement); }
  std::int32_t delivered = 0;
  std::vector<std::int32_t> unlocked;
};

struct LibraryRun {
  int steps = 0;
  int delivered = 0;
  std::vector<std::int32_t> unlocked;
};

// The first stage and the scenario's belts run by the simulation library alone.
LibraryRun RunFirstStageInTheLibrary() {
  const TextResource text = TextResource::Load(std::string("Data/Stages/") + kFirstStageName);
  std::shared_ptr<StageData> stage = StageParser::ParseLevelData(text.text, kFirstStageName);
  EXPECT_TRUE(stage);
  if (!stage) return {};
  stage->worldNumber = 1;
  stage->stageNumber = 1;
  auto reporter = std::make_shared<CountingReporter>();
  StageSimulation simulation(stage, reporter);
  for (int x = 1; x <= 3; ++x) {
    simulation.conveyorBeltPieces().push_back(std::make_shared<ConveyorBelt>(Orientation::Right, x, 2, false));
  }
  simulation.ResetSimulation(true);
  while (simulation.activeSimulationResult() == SimulationResult::None && simulation.StepNumber() < 1000) {
    simulation.RunSimulationStep(0);
  }
  EXPECT_EQ(simulation.activeSimulationResult(), SimulationResult::Won);
  return {simulation.StepNumber(), reporter->delivered, reporter->unlocked};
}

StartAreaButton* TitleEntry(const std::string& name, StartAreaType type = StartAreaType::Menu) {
  const StartManager::AreaInfo* area = StartManager::instance()->FindArea(type);
  if (!area || !area->areaParent) return nullptr;
  engine::Transform* found = area->areaParent->transform().Find(name);
  return found ? found->gameObject().GetComponent<StartAreaButton>() : nullptr;
}

bool BoardInputHasControl() {
  GameInput::GameInputManager* board = GameInput::GameInputManager::instance();
  return board && GameInput::InputManager::instance().HasControl(*board) &&
         !GameInput::InputManager::instance().ControlLocked();
}

bool StageReady(const char* name) {
  StageManager* stage = GameplayManager::currentStage.get();
  return stage && !stage->stageLoading() && stage->stageData() && stage->stageData()->stageName == name;
}

float Phase(float seconds) { return std::fmod(seconds, MusicManager::TIME_PER_BEAT) / MusicManager::TIME_PER_BEAT; }

// The beat rule: a frame steps the factory when the beat clock, shifted
// ahead by the donut move time, wrapped since the frame before.
bool BeatWrapped(float before, float now) {
  const float move = DonutManager::moveTime();
  return Phase(now + move) < Phase(before + move);
}

// The cursor to `cell` by the movement keys, one cell a press.
void MoveCursorTo(ScenarioGame& s, GridCell cell) {
  CursorManager* cursor = CursorManager::instance();
  ASSERT_NE(cursor, nullptr);
  for (int guard = 0; guard < 20 && !(cursor->currentCoordinates == cell); ++guard) {
    const GridCell at = cursor->currentCoordinates;
    engine::Key key = at.x < cell.x   ? engine::Key::D
                      : at.x > cell.x ? engine::Key::A
                      : at.y < cell.y ? engine::Key::W
                                      : engine::Key::S;
    s.TapKey(key);
  }
  ASSERT_EQ(cursor->currentCoordinates, cell);
}

// The keys the game sets in the preference store on the road, in the order set.
const std::vector<std::string> kRoadPreferenceKeys = {"INPUT_USER_MAPPING_DATA", SettingsManager::KEY_REMAP_VERSION,
                                                      SettingsManager::KEY_TEXT_PROGRESSION};

// The one error a catalogue of fewer than twelve worlds of twelve stages
// logs at start-up: the achievements' progress rules count the shipped shape.
constexpr std::string_view kCatalogueShapeError = "The catalogue has 1 worlds";

bool TitleIdle() {
  return !CameraController::isTransitioning() &&
         GameInput::InputManager::instance().GetCurrentController() == StartManager::instance();
}

// An entry of a title area chosen as a player does: a tap on it, or the
// down key until it is selected and then confirm; then the camera's move.
void ChooseTitleEntry(ScenarioGame& s, bool touch, StartAreaType area, const std::string& name) {
  StartAreaButton* entry = TitleEntry(name, area);
  ASSERT_NE(entry, nullptr) << name;
  if (touch) {
    s.TouchObject(entry->transform());
  } else {
    StartManager* start = StartManager::instance();
    for (int guard = 0; guard < 12 && start->currentButton() != entry; ++guard) s.TapKey(engine::Key::DownArrow);
    ASSERT_EQ(start->currentButton(), entry) << name;
    s.TapKey(engine::Key::Return);
  }
  s.Step();
}

}  // namespace

void PlayFirstStageRoad(ScenarioGame& s, RoadDevices devices, RoadRecord& record,
                        const std::function<void(RoadPoint)>& lookAt) {
  auto look = [&](RoadPoint point) {
    if (lookAt) lookAt(point);
  };
  const bool touch = devices == RoadDevices::Touch;
  s.advanceWithKey = !touch;

  // "Boot" and its logo, the game scene loading behind it.
  s.game.LoadScene("Boot");
  s.Step();
  ASSERT_TRUE(s.game.ActiveSceneIs("Boot"));
  const int bootFrame = s.frame();
  ASSERT_TRUE(s.StepUntil([&] { return s.game.ActiveSceneIs(PlatformBoot::GameSceneName()); }, 60 * 10))
      << s.game.LogLines(engine::LogType::Error);
  record.logoFrames = s.frame() - bootFrame;

  // The title, interactive once the camera has reached its menu; its live
  // factory steps on the title track's beat.
  StartManager* start = StartManager::instance();
  ASSERT_NE(start, nullptr);
  ASSERT_TRUE(s.StepUntil([&] {
    return !CameraController::isTransitioning() && GameInput::InputManager::instance().GetCurrentController() == start;
  }, 60 * 10)) << "the title never took input";
  StageManager* title = StartManager::titleStageManager.get();
  ASSERT_TRUE(title && title->stageSimulation()) << "no live factory on the title";
  int titleSteps = title->stageSimulation()->StepNumber();
  for (int i = 0; i < 4 * kFramesPerBeat; ++i) {
    s.Step();
    const int now = title->stageSimulation()->StepNumber();
    if (now != titleSteps) record.titleStepFrames.push_back(s.frame());
    titleSteps = now;
  }
  look(RoadPoint::Title);

  // The player wants to read at their own pace: Settings, Accessibility,
  // text progression to manual, and back to the menu.
  ChooseTitleEntry(s, touch, StartAreaType::Menu, "Settings");
  ASSERT_TRUE(s.StepUntil(TitleIdle, 60 * 5));
  ChooseTitleEntry(s, touch, StartAreaType::Settings, "Accessibility");
  ASSERT_TRUE(s.StepUntil(TitleIdle, 60 * 5));
  ASSERT_TRUE(SettingsManager::automaticTextProgression());
  ChooseTitleEntry(s, touch, StartAreaType::Accessibility, "TextProgression");
  ASSERT_FALSE(SettingsManager::automaticTextProgression()) << "the row did not switch to manual";
  ChooseTitleEntry(s, touch, StartAreaType::Accessibility, "Back");
  ASSERT_TRUE(s.StepUntil(TitleIdle, 60 * 5));
  ChooseTitleEntry(s, touch, StartAreaType::Settings, "Back");
  ASSERT_TRUE(s.StepUntil(TitleIdle, 60 * 5));
  ASSERT_EQ(start->currentArea(), StartAreaType::Menu);

  // Play on a new save: the intro, the Game view after 1 s and stage 1 in it.
  ASSERT_TRUE(SaveManager::GetIsNewSave());
  if (touch) {
    StartAreaButton* play = TitleEntry("Play");
    ASSERT_NE(play, nullptr);
    s.TouchObject(play->transform());
  } else {
    StartAreaButton* play = TitleEntry("Play");
    for (int guard = 0; guard < 6 && start->currentButton() != play; ++guard) s.TapKey(engine::Key::UpArrow);
    ASSERT_EQ(start->currentButton(), play);
    s.TapKey(engine::Key::Return);
  }
  ASSERT_TRUE(CinematicController::introCinematicIsPlaying) << "Play on a new save plays the intro";
  record.playFrame = s.frame();
  ASSERT_TRUE(s.StepUntil([] { return ViewManager::currentView() == View::Game; }, 60 * 3));
  ASSERT_TRUE(s.StepUntil([] { return StageReady(kFirstStageName); }, 60 * 5));
  ASSERT_TRUE(s.StepUntil([] { return !CinematicController::introCinematicIsPlaying; }, 60 * 10));
  // The story's lines are advanced as they come; the board is the player's once they are done.
  ASSERT_TRUE(s.StepUntil([] { return BoardInputHasControl() && !CameraController::isTransitioning(); }, 60 * 60))
      << "the board never took input";
  // The story's lines were advanced by the player as they came; the first
  // tutorial is read before anything is laid.
  EXPECT_TRUE(s.StepUntil([&] { return s.Showing("tutorial-creation"); }, 60 * 20)) << "no creation tutorial";
  s.StepSeconds(1.0);

  // One drag from the cell in front of the oven to the cell before the exit.
  StageManager& stage = *GameplayManager::currentStage;
  if (touch) {
    testing_support::PlayerFinger finger = s.Finger();
    auto at = [&](int x, int y) { return finger.PointAt(x, y); };
    glm::vec2 p = at(1, 2);
    s.game.input.Touch(p.x, p.y);
    s.Step();
    for (int x : {2, 3}) {
      p = at(x, 2);
      s.game.input.MovePointer(p.x, p.y);
      s.Step();
    }
    s.game.input.Lift();
    s.Step();
  } else {
    MoveCursorTo(s, {1, 2});
    if (::testing::Test::HasFatalFailure()) return;
    s.game.input.PressKey(engine::Key::Space);  // the create key, held while the cursor moves
    s.Step();
    s.TapKey(engine::Key::D);
    s.TapKey(engine::Key::D);
    s.game.input.ReleaseKey(engine::Key::Space);
    s.Step();
  }
  ASSERT_EQ(stage.conveyorCount(), 3) << "one belt per cell of the drag";
  // The path is whole: the tutorial asks for the start.
  EXPECT_TRUE(s.StepUntil([&] { return s.Showing("tutorial-start"); }, 60 * 5)) << "no start tutorial";
  s.StepSeconds(0.6);
  look(RoadPoint::BeltsLaid);

  // The start: the strip's play button, or the start key.
  MouseControlsController* strip = MouseControlsController::instance();
  if (touch) {
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(strip->IsShown(strip->playButton));
    s.TouchButton(*strip->playButton);
  } else {
    s.TapKey(engine::Key::Return);
  }
  ASSERT_TRUE(stage.isSimulating()) << "the start began no run";
  StageSimulation& simulation = *stage.stageSimulation();

  // The factory on the beat, to the win and its popup.
  WinPopupController* win = engine::SceneManager::FindFirstObjectOfType<WinPopupController>(true);
  ASSERT_NE(win, nullptr);
  const std::vector<testing_support::RecordedEvent> started = s.game.events.Of("EvSimulationStarted");
  ASSERT_EQ(started.size(), 1u);
  record.startFrame = started[0].frame;
  int steps = simulation.StepNumber();
  bool lookedMidRun = false;
  int midRunAt = 0;
  // The start frame's own step, if any, is judged by the clock's move in it.
  if (BeatWrapped(MusicManager::prevBeatTime(), MusicManager::beatTime())) {
    record.predictedStepFrames.push_back(s.frame());
  }
  for (int guard = 0; guard < 60 * 60 && !win->isOpen(); ++guard) {
    const float before = MusicManager::beatTime();
    s.Step();
    if (record.containerAtWin.empty() && BeatWrapped(before, MusicManager::beatTime())) {
      record.predictedStepFrames.push_back(s.frame());
    }
    if (simulation.StepNumber() != steps) record.stepFrames.push_back(s.frame());
    steps = simulation.StepNumber();
    // Mid-run: a few frames into the move of the first donut to reach the middle belt.
    if (midRunAt == 0) {
      for (const auto& donut : simulation.donuts()) {
        if (donut->X() == 2 && donut->Y() == 2) midRunAt = s.frame() + 10;
      }
    }
    if (!lookedMidRun && midRunAt != 0 && s.frame() >= midRunAt) {
      lookedMidRun = true;
      look(RoadPoint::MidRun);
    }
    if (record.containerAtWin.empty() && s.game.events.Count("EvStageCompleted") == 1) {
      record.wonStepCount = simulation.StepNumber();
      record.containerAtWin = s.Container().value_or("");
    }
  }
  ASSERT_TRUE(win->isOpen()) << "no win popup; result " << static_cast<int>(stage.activeSimulationResult());
  s.StepSeconds(0.6);
  look(RoadPoint::WinPopup);

  // Its confirm moves on: stage 2 slides in.
  if (touch) {
    ASSERT_TRUE(win->_defaultFocusObject);
    s.TouchButton(*win->_defaultFocusObject->GetComponent<engine::RectTransform>());
  } else {
    s.TapKey(engine::Key::Return);
  }
  EXPECT_FALSE(win->isOpen());
  ASSERT_TRUE(s.StepUntil([] { return StageReady(kSecondStageName); }, 60 * 10)) << "stage 2 never loaded";
  s.StepSeconds(0.5);
  s.game.Quit();
  s.Step();
  record.events = s.EventLines(kRoadEvents);
}

void CheckFirstStageRecord(const ScenarioGame& s, const RoadRecord& record) {
  EXPECT_GE(record.logoFrames, 120) << "the logo plays its two seconds before the game scene";

  // The title's factory: a step a beat.
  ASSERT_GE(record.titleStepFrames.size(), 3u);
  // The title's beat follows its track's playback time, which the virtual
  // output advances in whole mixer blocks: a step may land a frame off.
  for (std::size_t i = 1; i < record.titleStepFrames.size(); ++i) {
    EXPECT_NEAR(record.titleStepFrames[i] - record.titleStepFrames[i - 1], kFramesPerBeat, 1) << "title step " << i;
  }

  // The run: the first step where the beat rule puts it, then one a beat,
  // as many as the library's own run of the same stage and belts.
  const LibraryRun library = RunFirstStageInTheLibrary();
  ASSERT_GT(library.steps, 0);
  ASSERT_EQ(record.stepFrames.size(), static_cast<std::size_t>(library.steps));
  ASSERT_GE(record.predictedStepFrames.size(), record.stepFrames.size());
  EXPECT_EQ(record.stepFrames.front(), record.predictedStepFrames.front()) << "the first step";
  EXPECT_EQ(record.stepFrames.back(), record.predictedStepFrames[record.stepFrames.size() - 1]) << "the win's step";
  EXPECT_EQ(record.wonStepCount, library.steps);
  // A step a beat (the clock moves in whole mixer blocks: a frame either way).
  for (std::size_t i = 1; i < record.stepFrames.size(); ++i) {
    EXPECT_NEAR(record.stepFrames[i] - record.stepFrames[i - 1], kFramesPerBeat, 1) << "step " << i;
  }

  // The ordered events with their fields; the frames that matter.
  std::vector<std::string> lines;
  std::vector<int> frames;
  for (const std::string& line : record.events) {
    const std::size_t space = line.find(' ');
    frames.push_back(std::stoi(line.substr(0, space)));
    lines.push_back(line.substr(space + 1));
  }
  const std::vector<std::string> expected = {
      "EvLoadStage(stageData=Title Stage)",
      "EvStageLoaded(stageData=Title Stage)",
      "EvViewChanged(view=Game)",
      "EvLoadStage(stageData=Corridor)",
      "EvStageLoaded(stageData=Corridor)",
      "EvConveyorCreated(conveyorPosition=(1,2))",
      "EvConveyorCreated(conveyorPosition=(2,2))",
      "EvConveyorCreated(conveyorPosition=(3,2))",
      "EvSimulationStarted(resumeFromPaused=false)",
      "EvSimulationStopped(isPausing=true)",
      "EvStageCompleted(finalCompletedStage=false)",
      "EvLoadStage(stageData=Corner)",
      "EvStageLoaded(stageData=Corner)",
  };
  EXPECT_EQ(lines, expected) << ::testing::PrintToString(record.events);
  if (lines == expected) {
    EXPECT_EQ(frames[1], frames[0] + 1) << "the title stage is built the frame after its load";
    EXPECT_NEAR(frames[2] - record.playFrame, 60, 1) << "the intro asks for the Game view after 1 s";
    EXPECT_EQ(frames[3], frames[2]) << "the Game view loads stage 1 as it opens";
    EXPECT_EQ(frames[4], frames[3] + 1) << "stage 1 is built the frame after its load";
    EXPECT_EQ(frames[6], frames[5] + 1);
    EXPECT_EQ(frames[7], frames[6] + 1) << "a belt a frame of the drag";
    EXPECT_EQ(frames[8], record.startFrame);
    // The controller reads the result in its own update, the frame after the step that set it.
    EXPECT_EQ(frames[9], record.stepFrames.back() + 1) << "the run stops at the win";
    EXPECT_EQ(frames[10], frames[9]);
    // The wait is 1.5 s of scaled time; the frame whose sum of 1/60 s steps reaches it.
    EXPECT_NEAR(frames[12] - frames[11], 90, 1) << "stage 2 is built 1.5 s after its load";
  }
  // No error but the catalogue shape's, which this small catalogue is meant to have.
  std::vector<std::string> errors;
  for (const engine::LogEntry& e : s.game.log.entries()) {
    if (e.type == engine::LogType::Error && e.message.find(kCatalogueShapeError) == std::string::npos) {
      errors.push_back(e.tag + ": " + e.message);
    }
  }
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);

  // The container written at the win: format byte 0, then the two blobs of
  // slot 0 after their little-endian lengths, and nothing more.
  const std::string& file = record.containerAtWin;
  ASSERT_GE(file.size(), 9u) << "no container at the win";
  EXPECT_EQ(file[0], '\0');
  const std::uint32_t prefsLength = LengthAt(file, 1);
  ASSERT_LE(5u + prefsLength + 4u, file.size());
  const std::uint32_t progressLength = LengthAt(file, 5 + prefsLength);
  ASSERT_EQ(file.size(), 9u + prefsLength + progressLength);
  const std::string progress = file.substr(9 + prefsLength);

  // The progress record, byte for byte; the achievements the rules give
  // this path: the first stage's own, and any the run's reporter unlocked.
  nlohmann::ordered_json achievements = nlohmann::ordered_json::array();
  const std::optional<KWB::AchievementType> firstStage = AchievementCatalogue::ForStage(1, 1);
  ASSERT_TRUE(firstStage.has_value());
  achievements.push_back(static_cast<int>(*firstStage));
  for (std::int32_t a : library.unlocked) achievements.push_back(a);
  nlohmann::ordered_json expectedProgress;
  expectedProgress["visitedLevels"] = nlohmann::ordered_json::array({kFirstStageName});
  expectedProgress["completedLevels"] = nlohmann::ordered_json::array({kFirstStageName});
  expectedProgress["completedLevelsLayouts"] = nlohmann::ordered_json::array({kStoredLayout});
  expectedProgress["completedLevelsIterations"] = nlohmann::ordered_json::array({library.steps});
  expectedProgress["currentWorld"] = 1;
  expectedProgress["currentStage"] = 1;
  expectedProgress["totalNumberOfDonutsDelivered"] = library.delivered;
  expectedProgress["completedAchievements"] = achievements;
  expectedProgress["isNewSave"] = false;
  expectedProgress["hasSeenOutro"] = false;
  EXPECT_EQ(progress, expectedProgress.dump());

  // The preference blob, read back with the game's own reader: every key
  // the game set on this road, each at the fixed clock's time.
  const std::string prefs = file.substr(5, prefsLength);
  KWB::PlayerPrefsWrapper::ResetForTests();
  KWB::PlayerPrefsWrapper::SetBinary(KWB::Bytes(prefs.begin(), prefs.end()));
  EXPECT_EQ(KWB::PlayerPrefsWrapper::GetInt(SettingsManager::KEY_REMAP_VERSION, -1), 1) << "the controls version";
  EXPECT_EQ(KWB::PlayerPrefsWrapper::GetInt(SettingsManager::KEY_TEXT_PROGRESSION, -1), 0) << "text progression: manual";
  std::vector<std::string> keys;
  for (const auto& [key, ticks] : KWB::PlayerPrefsWrapper::AllRecordTimes()) {
    keys.push_back(key);
    EXPECT_EQ(ticks, s.game.facts->ticks) << key;
  }
  EXPECT_EQ(keys, kRoadPreferenceKeys);
}

void PlayAndCheckFirstStage(RoadDevices devices, const std::string& traceName) {
  ScenarioGame s(kFirstStageContent);
  s.UseSharedDataFolder(true);
  RoadRecord record;
  PlayFirstStageRoad(s, devices, record);
  if (::testing::Test::HasFatalFailure()) return;
  EXPECT_GT(s.textsAdvanced(), 0) << "the player advanced no line";
  EXPECT_EQ(s.guidanceMet(), (std::vector<std::string>{"story-1-1", "tutorial-creation", "tutorial-path",
                                                       "tutorial-start"}));
  CheckFirstStageRecord(s, record);
  s.KeepAndCompareTrace(traceName, s.Trace(kRoadEvents));
}

}  // namespace scenarios
