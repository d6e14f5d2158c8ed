/*
 * Stands in for the stage, the gameplay controller, snapping, cinematics, world selection and
 * world colours, so that input code can run without the real ones. Commands append a line to a
 * vector owned by the test, and fakes given the same vector keep the order of calls across them.
 * Queries answer from public fields the test sets, from the parsed stage text or from belts laid
 * by earlier commands. The vector is held by reference and must outlive the fakes that write to
 * it.
 */
#pragma once
// Recording fakes of the seams board input, the cursor and world-select
// input use of the subsystems above input. Each call is written into one log
// as a short line ("Create 3,2 <- 2,2 Right"), so a test compares the log.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "board/stage_data.h"
#include "board/stage_parser.h"
#include "engine/core/game_object.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "input/board_input_seams.h"

namespace GameInput::input_test {

// The names go straight into the log lines that tests compare, so a changed word here changes the
// expected logs. None and values outside the enum both give "None".
inline std::string Name(Orientation o) {
  switch (o) {
    case Orientation::Up: return "Up";
    case Orientation::Down: return "Down";
    case Orientation::Left: return "Left";
    case Orientation::Right: return "Right";
    default: return "None";
  }
}
inline std::string Name(GridCell c) { return fmt::format("{},{}", c.x, c.y); }

// A stage from a tiny stage text. Laid belts are kept, so the belt queries
// answer what the edits did; a fixed piece is any station, oven, exit or wall.
class FakeStage : public IBoardStage {
 public:
  // The text is parsed once here. Edits made later change belts and leave this parsed data as it
  // was.
  FakeStage(std::vector<std::string>& log, std::string_view text, std::string name = "Fake")
      : log_(log), data_(StageParser::ParseLevelData(text, name)) {}

  const StageData* stageData() const override { return data_.get(); }
  SimulationResult activeSimulationResult() const override { return result; }
  bool isSimulating() const override { return simulating; }
  engine::Plane stagePlane() const override { return plane; }
  engine::Ref<engine::GameObject> gridObjectsContainer() const override { return container; }

  void CreateStationAtPosition(GridCell current, GridCell previous, Orientation o, BoardPieceType, StationType,
                               std::int32_t, bool, bool) override {
    log_.push_back("Create " + Name(current) + " <- " + Name(previous) + " " + Name(o));
    // Laying a belt also turns the cell it came from: "Create 3,2 <- 2,2 Right" leaves both 2,2
    // and 3,2 facing Right. The previous cell is skipped when it is the same cell or holds a fixed
    // piece. That check goes through CellOccupiedByStation, so it adds to the query counters too.
    if (previous != current && !CellOccupiedByStation(previous)) belts[previous] = o;
    belts[current] = o;
  }
  void DestroyStationAtPosition(GridCell position, BoardPieceType) override {
    // The line is written even if the cell holds no belt, and the erase then does nothing.
    log_.push_back("Destroy " + Name(position));
    belts.erase(position);
  }
  // Only a turn that changes a laid belt is logged: turning a belt to its
  // own facing, or an empty cell, changes nothing on the stage.
  void RotateConveyorAtPosition(GridCell position, Orientation o) override {
    const auto it = belts.find(position);
    if (it == belts.end() || it->second == o) return;
    log_.push_back("Rotate " + Name(position) + " " + Name(o));
    it->second = o;
  }
  void AddConveyorBelt(GridCell trailing, GridCell position, Orientation o, bool isFixed, bool sound) override {
    log_.push_back(fmt::format("Add {} <- {} {}{}{}", Name(position), Name(trailing), Name(o),
                               isFixed ? " fixed" : "", sound ? " sound" : ""));
    // Unlike a create, this leaves the trailing cell alone; trailing appears in the log line and
    // nowhere else.
    belts[position] = o;
  }
  void ResetGrid(bool manual) override {
    log_.push_back(manual ? "ResetGrid manual" : "ResetGrid");
    // Only laid belts go. Stations, walls and starting belts belong to the parsed data and still
    // count as occupied.
    belts.clear();
  }
  // Undo and redo are recorded but do not bring belts back, and canUndo and canRedo keep whatever
  // the test gave them.
  void Undo() override { log_.push_back("Undo"); }
  void Redo() override { log_.push_back("Redo"); }
  bool CanUndo() const override { return canUndo; }
  bool CanRedo() const override { return canRedo; }

  // Answers from laid belts alone. A starting belt from the stage text gives nullopt here until an
  // edit lays one on its cell, although CellOccupiedByStation reports it.
  std::optional<Orientation> GetConveyorBelt(GridCell position) const override {
    ++cellQueries;
    const auto it = belts.find(position);
    if (it == belts.end()) return std::nullopt;
    return it->second;
  }
  bool HasNeighborOfType(BoardPieceType type, GridCell position, Orientation& direction) const override {
    // The direction is cleared first, so a caller gets None with every false result and no
    // leftover value.
    direction = Orientation::None;
    if (type != BoardPieceType::StartPoints) return false;
    // The order decides when several ovens touch the cell: for 2,2 with ovens at 2,3 and 3,2 the
    // answer is Up. Up means y + 1.
    const std::pair<Orientation, GridCell> order[] = {{Orientation::Up, {position.x, position.y + 1}},
                                                      {Orientation::Right, {position.x + 1, position.y}},
                                                      {Orientation::Down, {position.x, position.y - 1}},
                                                      {Orientation::Left, {position.x - 1, position.y}}};
    for (const auto& [o, cell] : order) {
      for (const auto& oven : data_->startPoints) {
        if (oven->X() == cell.x && oven->Y() == cell.y) {
          direction = o;
          return true;
        }
      }
    }
    return false;
  }
  // Laid belts do not count as occupying a cell, so a belt can be laid over another one. Starting
  // belts from the stage text do count.
  bool CellOccupiedByStation(GridCell position) const override {
    ++cellQueries;
    queriedCells.push_back(position);
    auto on = [&](const auto& list) {
      for (const auto& piece : list)
        if (piece->X() == position.x && piece->Y() == position.y) return true;
      return false;
    };
    return on(data_->stations) || on(data_->startPoints) || on(data_->endPoints) || on(data_->fixedWalls) ||
           on(data_->pushers) || on(data_->startingConveyorBelts);
  }

  SimulationResult result = SimulationResult::None;
  bool simulating = false;
  bool canUndo = false;
  bool canRedo = false;
  engine::Plane plane;
  engine::Ref<engine::GameObject> container;
  // GridCell is a map key here and needs a strict order: by x, then by y, so 1,5 comes before 2,0.
  struct CellLess {
    bool operator()(GridCell a, GridCell b) const { return a.x != b.x ? a.x < b.x : a.y < b.y; }
  };
  std::map<GridCell, Orientation, CellLess> belts;
  // The counters are mutable because the queries that raise them are const. GetConveyorBelt raises
  // the count without recording its cell, so cellQueries can be larger than queriedCells.
  mutable int cellQueries = 0;
  mutable std::vector<GridCell> queriedCells;

 private:
  std::vector<std::string>& log_;
  std::shared_ptr<StageData> data_;
};

// The gameplay controller: play flags the test sets, commands written to the log.
class FakeGameplay : public IGameplay {
 public:
  explicit FakeGameplay(std::vector<std::string>& log) : log_(log) {}

  // Null until a test assigns a stage; the fake keeps the ownership.
  IBoardStage* currentStage() override { return stage.get(); }
  bool isPlaying() const override { return playing; }
  bool isPaused() const override { return paused; }
  bool isFastForwarding() const override { return fastForwarding; }
  bool demoRestartCountdown() const override { return countdown; }

  bool StartSimulation() override {
    log_.push_back("StartSimulation");
    // The request is logged before this check, so a refused start leaves a line as well. A second
    // start while playing returns false and changes nothing.
    if (playing) return false;
    playing = true;
    return true;
  }
  void StopSimulation(bool stopMusic) override {
    log_.push_back(stopMusic ? "StopSimulation music" : "StopSimulation");
    playing = false;
  }
  void ToggleSimulation() override {
    log_.push_back("ToggleSimulation");
    // Flips the flag directly and does not call StartSimulation or StopSimulation, so one toggle
    // gives exactly one log line.
    playing = !playing;
  }
  void SpeedUpSimulation() override {
    log_.push_back("SpeedUp");
    fastForwarding = true;
  }
  void SlowDownSimulation() override {
    log_.push_back("SlowDown");
    fastForwarding = false;
  }
  // Records the call and nothing more: playing keeps its value and the stage gets no ResetGrid.
  void Reset(bool manual) override { log_.push_back(manual ? "Reset manual" : "Reset"); }
  void ShowHint(bool manual) override { log_.push_back(manual ? "ShowHint manual" : "ShowHint"); }

  std::shared_ptr<FakeStage> stage;
  bool playing = false;
  bool paused = false;
  bool fastForwarding = false;
  bool countdown = false;

 private:
  std::vector<std::string>& log_;
};

class FakeSnapping : public IConveyorSnapping {
 public:
  explicit FakeSnapping(std::vector<std::string>& log) : log_(log) {}
  void SetSkipEndPointConveyorSnapping(bool skip) override {
    log_.push_back(skip ? "SkipSnapping on" : "SkipSnapping off");
    // The value is kept as well as logged, so code that reads the switch back sees its own last
    // setting.
    skip_ = skip;
  }
  bool SkipEndPointConveyorSnapping() const override { return skip_; }

 private:
  std::vector<std::string>& log_;
  bool skip_ = false;
};

// Holds no log, as its interface has questions and no commands; a test sets the two flags
// directly.
class FakeCinematics : public ICinematics {
 public:
  bool introCinematicIsPlaying() const override { return intro; }
  bool outroCinematicIsPlaying() const override { return outro; }
  bool intro = false;
  bool outro = false;
};

class FakeWorldSelection : public IWorldSelection {
 public:
  explicit FakeWorldSelection(std::vector<std::string>& log) : log_(log) {}
  bool nextWorldAutoTransitionQueued() const override { return queued; }
  void ReturnToTitle() override { log_.push_back("ReturnToTitle"); }
  void SelectPreviousStageUp() override { log_.push_back("SelectPreviousStageUp"); }
  void SelectNextStageDown() override { log_.push_back("SelectNextStageDown"); }
  void SelectPreviousStage() override { log_.push_back("SelectPreviousStage"); }
  void SelectNextStage() override { log_.push_back("SelectNextStage"); }
  void LoadPreviousWorld() override { log_.push_back("LoadPreviousWorld"); }
  void LoadNextWorld(bool transition) override { log_.push_back(transition ? "LoadNextWorld true" : "LoadNextWorld false"); }
  void StartGame() override { log_.push_back("StartGame"); }
  bool queued = false;

 private:
  std::vector<std::string>& log_;
};

class FakeWorldLook : public IWorldLook {
 public:
  CursorColors CurrentCursorColors() const override { return colors; }
  engine::Color MouseCursorColor(std::int32_t world) const override {
    // The world number is carried in the red channel, so world 3 gives 0.3 and a test can tell
    // from the colour which world was asked for.
    return engine::Color(0.1f * static_cast<float>(world), 0, 0, 1);
  }
  CursorColors colors;
};

// Writes the bus events board input sends into a calls log: "Menu",
// "Menu ignoreIfOpen", "ResetDemoCountdown" and, when asked, "Tile x,y".
class BusLog {
 public:
  // The handlers are registered with this object's address, which is why the class cannot be
  // copied and why the destructor removes the same three.
  explicit BusLog(std::vector<std::string>& calls, bool tiles = false) : calls_(calls), tiles_(tiles) {
    EventBus::EventManager::Subscribe<&BusLog::OnMenu>(this);
    EventBus::EventManager::Subscribe<&BusLog::OnCountdown>(this);
    EventBus::EventManager::Subscribe<&BusLog::OnTile>(this);
  }
  ~BusLog() {
    EventBus::EventManager::Unsubscribe<&BusLog::OnMenu>(this);
    EventBus::EventManager::Unsubscribe<&BusLog::OnCountdown>(this);
    EventBus::EventManager::Unsubscribe<&BusLog::OnTile>(this);
  }
  BusLog(const BusLog&) = delete;
  BusLog& operator=(const BusLog&) = delete;

  void OnMenu(const EvMainMenuRequest& ev) { calls_.push_back(ev.ignoreIfMenuAlreadyOpen ? "Menu ignoreIfOpen" : "Menu"); }
  void OnCountdown(const EvResetDemoCountdown&) { calls_.push_back("ResetDemoCountdown"); }
  void OnTile(const EvFloorTileEntered& ev) {
    // Tile events are dropped unless asked for, so tests that move the cursor for other reasons
    // keep short logs.
    if (tiles_) calls_.push_back("Tile " + Name(ev.position));
  }

 private:
  std::vector<std::string>& calls_;
  bool tiles_;
};

}  // namespace GameInput::input_test
