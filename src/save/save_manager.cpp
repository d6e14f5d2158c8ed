/*
 * Holds both progress copies in one process-wide state and fills it on demand: the accessors
 * create the streams and fetch a record when a query or update first needs it. A reported read
 * reloads its copy, and once both have been reported the two are merged. Wins live in three lists
 * matched by position (stage id, layout, step count), so an entry must not be removed or moved in
 * one list alone.
 */
#include "save/save_manager.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>

#include "board/board_services.h"
#include "board/game_data_manager.h"
#include "board/stage_parser.h"
#include "engine/core/log.h"
#include "platform/console_helper.h"
#include "save/player_prefs_wrapper.h"
#include "save/save_services.h"

namespace {

constexpr std::string_view kTag = "Save";

using Record = std::shared_ptr<SaveData>;

struct State {
  bool hasInitialized = false;
  bool hasAttemptedLocalRead = false;
  bool hasAttemptedCloudRead = false;
  // An unlock added an entry to a copy that no push has written yet.
  bool unlockPending = false;
  std::unique_ptr<ISaveFileStream> stream;
  std::unique_ptr<ISaveFileStream> streamCloud;
  Record saveData;
  Record saveDataCloud;
};

State& S() {
  static State state;
  return state;
}

// Every use goes through here, so the first one initializes.
State& Used() {
  if (!S().hasInitialized) SaveManager::Initialize();
  return S();
}

void CreateSaveFileWriter() {
  State& s = S();
  s.stream = std::make_unique<JsonSaveFileStream>();
  s.streamCloud = std::make_unique<JsonSaveFileStream>();
}

ISaveFileStream& Stream() {
  if (!Used().stream) CreateSaveFileWriter();
  return *S().stream;
}

ISaveFileStream& StreamCloud() {
  if (!Used().streamCloud) CreateSaveFileWriter();
  return *S().streamCloud;
}

SaveData& Local() {
  // Fetching here does not set hasAttemptedLocalRead: a query may run before the platform reports
  // its read, while updates still skip the copy.
  if (!Used().saveData) S().saveData = Stream().GetSaveData();
  return *S().saveData;
}

SaveData& Cloud() {
  if (!Used().saveDataCloud) S().saveDataCloud = StreamCloud().GetSaveData();
  return *S().saveDataCloud;
}

// Updates reach only the copies whose read the platform has reported.
template <typename F>
void ForEachAttempted(F&& update) {
  // With neither read reported the update is dropped, not queued for later. Used() in the first
  // test initializes, so plain S() is enough in the second.
  if (Used().hasAttemptedLocalRead) update(Local());
  if (S().hasAttemptedCloudRead) update(Cloud());
}

template <typename T>
bool Contains(const std::vector<T>& list, const T& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

std::optional<std::size_t> IndexOf(const std::vector<std::string>& list, const std::string& item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return std::nullopt;
  return static_cast<std::size_t>(it - list.begin());
}

const char* Word(bool value) { return value ? "True" : "False"; }

std::string Flags() {
  return std::string("hasAttemptedLocalRead=") + Word(S().hasAttemptedLocalRead) +
         "  hasAttemptedCloudRead=" + Word(S().hasAttemptedCloudRead);
}

// The inner max keeps the upper bound at 1 or more, as std::clamp needs low <= high. With count 5,
// 7 becomes 5; with count 0, every value becomes 1.
std::int32_t Clamp(std::int32_t value, std::int32_t count) { return std::clamp(value, 1, std::max(count, 1)); }

// The catalogue's own record of a stage, looked up by name in the worlds
// being played; null when the catalogue has no such stage.
std::shared_ptr<StageData> CatalogueStage(const std::string& stageId) {
  try {
    const std::int32_t worlds = GameDataManager::GetWorldCount();
    for (std::int32_t w = 1; w <= worlds; ++w) {
      const std::int32_t stages = GameDataManager::GetStageCountForWorld(w);
      for (std::int32_t st = 1; st <= stages; ++st) {
        std::shared_ptr<StageData> stage = GameDataManager::GetStageData(w, st);
        if (stage && stage->stageName == stageId) return stage;
      }
    }
  } catch (const std::exception& e) {
    // The caller sees a failed search as a stage not in the catalogue, and
    // TryGetCompletedLayoutForStage then keeps every belt.
    engine::Log::Error(kTag, std::string("The catalogue could not be searched: ") + e.what());
  }
  return nullptr;
}

// The length of the layout text of the largest board, as the game writes it.
std::size_t LargestLayoutText() {
  static const std::size_t length = [] {
    StageData largest;
    largest.boardWidth = BoardMaxWidth;
    largest.boardHeight = BoardMaxHeight;
    largest.forceLandscape = true;  // the longest header
    return StageParser::GetStageAsString(largest, {}, {}, true, true).size();
  }();
  return length;
}

std::shared_ptr<StageData> ParseLayout(const SaveData& data, const std::string& stageId) {
  std::optional<std::size_t> index = IndexOf(data.completedLevels, stageId);
  // The layout list can be shorter than the id list, since completing a stage by id alone adds no
  // layout.
  if (!index || *index >= data.completedLevelsLayouts.size()) return nullptr;
  const std::string& text = data.completedLevelsLayouts[*index];
  if (text.empty()) return nullptr;
  // No board the game plays writes a longer one; parsing it whole would cost far more than it holds.
  if (text.size() > LargestLayoutText()) {
    engine::Log::Warning(kTag, "The stored layout of \"" + stageId + "\" is " + std::to_string(text.size()) +
                                   " bytes, longer than the largest board's " + std::to_string(LargestLayoutText()) +
                                   "; ignored");
    return nullptr;
  }
  try {
    return StageParser::ParseLevelData(text, stageId);
  } catch (const std::exception& e) {
    engine::Log::Warning(kTag, "The stored layout of \"" + stageId + "\" does not parse: " + e.what());
    return nullptr;
  }
}

std::optional<std::int32_t> StoredIterations(const SaveData& data, const std::string& stageId) {
  std::optional<std::size_t> index = IndexOf(data.completedLevels, stageId);
  if (!index || *index >= data.completedLevelsIterations.size()) return std::nullopt;
  const std::int32_t steps = data.completedLevelsIterations[*index];
  // UNSET_INDEX is the padding for a stage without a step count; reporting none lets the caller
  // try the other copy.
  if (steps == SaveData::UNSET_INDEX) return std::nullopt;
  return steps;
}

std::int32_t Incremented(std::int32_t total) {
  return total == std::numeric_limits<std::int32_t>::max() ? total : total + 1;
}

// Makes the two copies agree.
void MergeCloudAndLocalSaves() {
  // Both read flags must be set before this runs, or the setters would skip a copy. The loops walk
  // value copies while the setters append to the live lists. Only ids cross over: layouts and step
  // counts stay where they are, and the TryGetCompleted queries look in both copies. Current world
  // and stage are not merged; their getters choose a copy at each call.
  const SaveData local = Local();
  const SaveData cloud = Cloud();
  for (const std::string& id : local.visitedLevels) SaveManager::SetStageVisited(id);
  for (const std::string& id : cloud.visitedLevels) SaveManager::SetStageVisited(id);
  for (const std::string& id : local.completedLevels) SaveManager::SetStageCompleted(id);
  for (const std::string& id : cloud.completedLevels) SaveManager::SetStageCompleted(id);
  // The larger total wins: 120 and 90 become 120 in both. A sum would count twice the deliveries
  // that IncrementNumberOfDonutsDelivered wrote to both copies.
  Local().totalNumberOfDonutsDelivered = std::max(Local().totalNumberOfDonutsDelivered, Cloud().totalNumberOfDonutsDelivered);
  Cloud().totalNumberOfDonutsDelivered = Local().totalNumberOfDonutsDelivered;
  // An unlock that only one copy had is added to the other and sets unlockPending, so a merge
  // alone can make PushIfUnlockPending push.
  for (std::int32_t a : local.completedAchievements) SaveManager::OnAchievementUnlocked(KWB::AchievementType{a});
  for (std::int32_t a : cloud.completedAchievements) SaveManager::OnAchievementUnlocked(KWB::AchievementType{a});
  // When they differ, the copy that still says new is set to false, so one copy that is no longer
  // new decides for both.
  if (Local().isNewSave != Cloud().isNewSave) (Local().isNewSave ? Local() : Cloud()).isNewSave = false;
  if (Local().hasSeenOutro != Cloud().hasSeenOutro) {
    Local().hasSeenOutro = true;
    Cloud().hasSeenOutro = true;
  }
}

class VisitedQuery final : public IStageVisitedQuery {
 public:
  bool GetStageVisited(const std::string& stageId) const override { return SaveManager::GetStageVisited(stageId); }
};

}  // namespace

void SaveManager::Initialize() {
  State& s = S();
  if (s.hasInitialized) return;
  // Set before subscribing, so a call that comes back through Used() during the setup does not
  // start Initialize again.
  s.hasInitialized = true;
  KWB::ConsoleHelper::OnForceClearGameCache.Subscribe([] { ResetCache(); });
  KWB::ConsoleHelper::GameLoaded.Subscribe(
      [](const void* sender, KWB::SlotEventArgs args, bool localRead) { OnSaveDataRead(sender, args, localRead); });
  BoardServices::SetStageVisitedQuery(std::make_shared<VisitedQuery>());
  engine::Log::Info(kTag, "SaveManager Initialized");
}

void SaveManager::InstallPlatformHook() { KWB::ConsoleHelper::SetSaveManagerInitializer(&SaveManager::Initialize); }

void SaveManager::OnSaveDataRead(const void* /*sender*/, KWB::SlotEventArgs /*args*/, bool localRead) {
  State& s = Used();
  engine::Log::Info(kTag, std::string("SaveManager.OnSaveDataRead called.  localRead=") + Word(localRead));
  if (localRead) {
    // GetSaveData returns a cached record when it has one, so the cache is reset first to get what
    // the store holds now.
    Stream().ResetCache();
    s.saveData = Stream().GetSaveData();
    const bool hadLocalRead = s.hasAttemptedLocalRead;
    const bool hadCloudRead = s.hasAttemptedCloudRead;
    // The flag must be up before the merge, whose setters skip a copy not marked as read.
    s.hasAttemptedLocalRead = true;
    if (hadCloudRead) MergeCloudAndLocalSaves();
    // Runs after the merge, so a cloud copy that is no longer new keeps the entry from being
    // written, as does a repeated local read.
    if (!hadLocalRead && GetIsNewSave()) SaveServices::WriteAnalyticsEntry("ApplicationStartedForFirstTime");
    engine::Log::Info(kTag, "SaveManager read local");
  } else {
    StreamCloud().ResetCache();
    s.saveDataCloud = StreamCloud().GetSaveData();
    s.hasAttemptedCloudRead = true;
    if (s.hasAttemptedLocalRead) MergeCloudAndLocalSaves();
    engine::Log::Info(kTag, "SaveManager read cloud");
  }
}

void SaveManager::RefreshSaveData() {
  // Fills the stream caches if they are empty. The records held in the state are not replaced, and
  // a cached record is not read again.
  Stream().GetSaveData();
  StreamCloud().GetSaveData();
}

bool SaveManager::GetIsNewSave() {
  if (SaveServices::BlockSaving()) return false;
  return Local().isNewSave && Cloud().isNewSave;
}

void SaveManager::SetIsNewSave(bool value) {
  ForEachAttempted([&](SaveData& d) { d.isNewSave = value; });
}

bool SaveManager::GetHasSeenOutro() { return Local().hasSeenOutro || Cloud().hasSeenOutro; }

void SaveManager::SetHasSeenOutro(bool value) {
  ForEachAttempted([&](SaveData& d) { d.hasSeenOutro = value; });
}

std::int32_t SaveManager::GetCurrentWorld() {
  const SaveData& local = Local();
  // GetCurrentStage must use the same test, or the world could come from one copy and the stage
  // from the other.
  const std::int32_t world = (local.currentWorld == 1 || local.currentStage == 1) ? Cloud().currentWorld : local.currentWorld;
  try {
    return Clamp(world, GameDataManager::GetWorldCount());
  } catch (const std::exception& e) {
    engine::Log::Error(kTag, std::string("Current world not checked against the catalogue: ") + e.what());
    return std::max(world, 1);
  }
}

void SaveManager::SetCurrentWorld(std::int32_t world) {
  // Stored unchecked; the range is applied on reading.
  ForEachAttempted([&](SaveData& d) { d.currentWorld = world; });
}

std::int32_t SaveManager::GetCurrentStage() {
  const SaveData& local = Local();
  const std::int32_t stage = (local.currentWorld == 1 || local.currentStage == 1) ? Cloud().currentStage : local.currentStage;
  try {
    const std::int32_t world = GetCurrentWorld();
    // The stage is limited by the clamped world, not the stored one. An empty catalogue still
    // yields world 1 from the clamp, but 1 <= 0 fails, so no stage count is asked for and the
    // stage becomes 1.
    const std::int32_t stages = world <= GameDataManager::GetWorldCount() ? GameDataManager::GetStageCountForWorld(world) : 0;
    return Clamp(stage, stages);
  } catch (const std::exception& e) {
    engine::Log::Error(kTag, std::string("Current stage not checked against the catalogue: ") + e.what());
    return std::max(stage, 1);
  }
}

void SaveManager::SetCurrentStage(std::int32_t stage) {
  ForEachAttempted([&](SaveData& d) { d.currentStage = stage; });
}

void SaveManager::SetStageVisited(const std::string& stageId) {
  ForEachAttempted([&](SaveData& d) {
    if (!Contains(d.visitedLevels, stageId)) d.visitedLevels.push_back(stageId);
  });
}

bool SaveManager::GetStageVisited(const std::string& stageId) {
  return Contains(Local().visitedLevels, stageId) || Contains(Cloud().visitedLevels, stageId);
}

void SaveManager::SetStageCompleted(const std::string& stageId) {
  SetStageVisited(stageId);
  ForEachAttempted([&](SaveData& d) {
    // An id already present keeps its layout and step count.
    if (!Contains(d.completedLevels, stageId)) d.completedLevels.push_back(stageId);
  });
}

void SaveManager::SetStageCompleted(const StageData& stage,
                                    const std::vector<std::shared_ptr<ConveyorBelt>>& simulationBelts,
                                    std::int32_t stepNumber) {
  const std::string& id = stage.stageName;
  SetStageVisited(id);
  const std::string layout = StageParser::GetStageAsString(stage, simulationBelts, true, true);
  ForEachAttempted([&](SaveData& d) {
    std::optional<std::size_t> found = IndexOf(d.completedLevels, id);
    if (!found) {
      d.completedLevels.push_back(id);
      found = d.completedLevels.size() - 1;
    }
    // The lists are padded up to this id's position. With three ids, one layout and a win for
    // index 2, layout slots 1 and 2 are added empty; slot 2 is then filled and slot 1 still reads
    // as having no layout.
    const std::size_t index = *found;
    while (d.completedLevelsLayouts.size() <= index) d.completedLevelsLayouts.emplace_back();
    while (d.completedLevelsIterations.size() <= index) d.completedLevelsIterations.push_back(SaveData::UNSET_INDEX);
    d.completedLevelsLayouts[index] = layout;
    d.completedLevelsIterations[index] = stepNumber;
  });
}

bool SaveManager::GetStageCompleted(const std::string& stageId) {
  return Contains(Local().completedLevels, stageId) || Contains(Cloud().completedLevels, stageId);
}

bool SaveManager::AllStagesCompleteInWorld(std::int32_t world) {
  for (const std::string& id : GameDataManager::GetStageNamesForWorld(world)) {
    // Either copy counts for each stage, so a world can be complete through both together. A world
    // with no stage names counts as complete.
    if (!GetStageCompleted(id)) return false;
  }
  return true;
}

std::int32_t SaveManager::NumberOfStagesCompletedInWorld(std::int32_t world) {
  std::int32_t count = 0;
  for (const std::string& id : GameDataManager::GetStageNamesForWorld(world)) {
    if (GetStageCompleted(id)) ++count;
  }
  return count;
}

// The whole game is the normal worlds, kiosk or not: the stage names come
// from them.
std::int32_t SaveManager::NumberOfStagesCompletedInGame() {
  std::int32_t count = 0;
  const std::int32_t worlds = GameDataManager::GetNormalWorldCount();
  for (std::int32_t w = 1; w <= worlds; ++w) count += NumberOfStagesCompletedInWorld(w);
  return count;
}

bool SaveManager::IsEveryStageInGameCompleted() {
  for (std::int32_t w = GameDataManager::GetNormalWorldCount(); w >= 1; --w) {
    if (!AllStagesCompleteInWorld(w)) return false;
  }
  return true;
}

bool SaveManager::TryGetCompletedLayoutForStage(const std::string& stageId, std::shared_ptr<StageData>& stage) {
  stage = ParseLayout(Local(), stageId);
  // The cloud copy is tried also when the local text is too long or does not parse, not just when
  // it is absent.
  if (!stage) stage = ParseLayout(Cloud(), stageId);
  if (!stage) return false;
  // A layout stored for another version of the stage may reach off its board.
  if (const std::shared_ptr<StageData> board = CatalogueStage(stageId)) {
    auto& belts = stage->startingConveyorBelts;
    const auto before = belts.size();
    std::erase_if(belts, [&](const std::shared_ptr<ConveyorBelt>& belt) {
      // Cells run from 0 to width - 1 and height - 1 of the catalogue's board: on a width of 6, X
      // 5 stays and 6 goes.
      return belt->X() < 0 || belt->Y() < 0 || belt->X() >= board->boardWidth || belt->Y() >= board->boardHeight;
    });
    if (belts.size() != before) {
      engine::Log::Warning(kTag, "The stored layout of \"" + stageId + "\" had " + std::to_string(before - belts.size()) +
                                     " belts off the board; they were dropped");
    }
  }
  return true;
}

bool SaveManager::TryGetCompletedWinIterationsForStage(const std::string& stageId, std::int32_t& iterations) {
  std::optional<std::int32_t> steps = StoredIterations(Local(), stageId);
  if (!steps) steps = StoredIterations(Cloud(), stageId);
  iterations = steps.value_or(0);
  return steps.has_value();
}

std::int32_t SaveManager::GetNumberOfDonutsDeliveredThreshold() {
  const std::int32_t t = std::max(Local().totalNumberOfDonutsDelivered, Cloud().totalNumberOfDonutsDelivered);
  // Must stay in descending order, as the first milestone passed is returned. The test is strict:
  // 3001 gives 3000, but 3000 gives 2000, and totals up to 2000 give 1000.
  for (std::int32_t milestone : {10000, 5000, 4000, 3000, 2000}) {
    if (t > milestone) return milestone;
  }
  return 1000;
}

std::int32_t SaveManager::IncrementNumberOfDonutsDelivered() {
  // With 41 and 57 stored the result is 58, written to each copy that has been read, so a copy
  // that lags catches up.
  const std::int32_t n =
      std::max(Incremented(Local().totalNumberOfDonutsDelivered), Incremented(Cloud().totalNumberOfDonutsDelivered));
  ForEachAttempted([&](SaveData& d) { d.totalNumberOfDonutsDelivered = n; });
  return n;
}

// Stops the build when the enum and the record's last number drift apart, as the range check below
// relies on them matching.
static_assert(SaveData::LastAchievement + 1 == KWB::AchievementTypeCount);

void SaveManager::OnAchievementUnlocked(KWB::AchievementType type) {
  const std::int32_t achievementType = static_cast<std::int32_t>(type);
  if (achievementType < 0 || achievementType > SaveData::LastAchievement) {
    engine::Log::Warning(kTag, "Achievement " + std::to_string(achievementType) + " does not exist; not recorded");
    return;
  }
  ForEachAttempted([&](SaveData& d) {
    if (Contains(d.completedAchievements, achievementType)) return;
    d.completedAchievements.push_back(achievementType);
    S().unlockPending = true;
  });
}

void SaveManager::PushSaveData() {
  // Returns before the preferences are saved too, and leaves unlockPending as it was.
  if (SaveServices::BlockSaving()) return;
  State& s = Used();
  engine::Log::Info(kTag, "Starting Save. " + Flags());
  KWB::PlayerPrefsWrapper::Save();
  if (s.hasAttemptedLocalRead) {
    // Called to load the record if it is missing: the stream turns a null into a fresh record and
    // would store that over the progress.
    Local();
    Stream().PushSaveData(s.saveData);
  }
  if (s.hasAttemptedCloudRead) {
    Cloud();
    StreamCloud().PushSaveData(s.saveDataCloud);
  }
  s.unlockPending = false;
  engine::Log::Info(kTag, "Pushed Save File. " + Flags());
}

void SaveManager::PushIfUnlockPending() {
  // Reads S() directly, so a call before any other use does not initialize.
  if (S().unlockPending && !SaveServices::BlockSaving()) PushSaveData();
}

void SaveManager::ClearSaveData() {
  State& s = Used();
  // Both copies, so the combined queries don't bring the old progress back.
  s.saveData = std::make_shared<SaveData>();
  s.saveDataCloud = std::make_shared<SaveData>();
  // The copies in memory are already fresh here, so with saving blocked the old record remains in
  // the store.
  if (SaveServices::BlockSaving()) {
    engine::Log::Info(kTag, "Progress cleared in memory only: saving is blocked in the kiosk mode");
    return;
  }
  // The stream stores and caches a fresh record of its own. The one set above stays a separate
  // object until the next PushSaveData makes them the same again.
  if (s.hasAttemptedLocalRead) Stream().ClearSaveData();
  if (s.hasAttemptedCloudRead) StreamCloud().ClearSaveData();
}

void SaveManager::ResetCache() {
  // Must come before the streams reload: with the custom save logic on, their load may fill the
  // preference store again, and a later delete would wipe it.
  KWB::PlayerPrefsWrapper::DeleteAll();
  Stream().ResetCache();
  // The read flags stay as they were and no merge follows.
  S().saveData = Stream().GetSaveData();
  StreamCloud().ResetCache();
  S().saveDataCloud = StreamCloud().GetSaveData();
}

bool SaveManager::hasAttemptedLocalRead() { return S().hasAttemptedLocalRead; }
bool SaveManager::hasAttemptedCloudRead() { return S().hasAttemptedCloudRead; }

void SaveManager::ResetForTests() {
  // Drops the streams and records without pushing them.
  S() = State{};
  BoardServices::SetStageVisitedQuery(nullptr);
}
