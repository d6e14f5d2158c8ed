// Benchmarks of the save reader: a container as a player who has won every
// shipped stage would have it (the settings' preferences, a progress record
// holding each stage's winning layout), read as the start-up does: the
// container's blob table, the preference blob and the progress record.
// Report medians (--benchmark_repetitions=N --benchmark_report_aggregates_only=true).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/stage_parser.h"
#include "platform/console_save_helper.h"
#include "save/preference_blob.h"
#include "save/save_data.h"

namespace {

// The same list goes to EmptyTable, WriteContainer's table and ReadContainer, so its one entry is
// what table[0] refers to throughout.
const std::vector<KWB::SaveSlot> kSlots = {{2, false}};

// Each solution file adds one entry to each of the four per-level lists, so the same index means
// the same stage in all of them. Directory iteration has no fixed order, so the order of the
// stages may differ between machines.
std::string ProgressOfShippedStages() {
  SaveData data;
  const std::filesystem::path root(GLAZEWORKS_CONTENT_DIR);
  for (const auto& entry : std::filesystem::directory_iterator(root / "Data/StageSolutions")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string name = entry.path().stem().string();
    auto layout = StageParser::ParseLevelData(text.str(), name);
    data.visitedLevels.push_back(name);
    data.completedLevels.push_back(name);
    // The layout is parsed and written out again, so the record holds the text GetStageAsString
    // makes and not the raw bytes of the solution file.
    data.completedLevelsLayouts.push_back(
        StageParser::GetStageAsString(*layout, layout->startingConveyorBelts, {}, false, true));
    data.completedLevelsIterations.push_back(40);
  }
  data.totalNumberOfDonutsDelivered = 1234;
  data.completedAchievements = {0, 1, 2, 5, 8};
  data.isNewSave = false;
  return data.ToJson();
}

KWB::PreferenceBlob SettingsPreferences() {
  KWB::PreferenceBlob blob;
  const char* keys[] = {"SETTINGS_KEY_MUSIC_VOLUME", "SETTINGS_KEY_SFX_VOLUME", "SETTINGS_KEY_NARRATION_VOLUME",
                        "SETTINGS_KEY_UISIZE",       "SETTINGS_KEY_RUMBLE",     "SETTINGS_KEY_SCREEN_SHAKE",
                        "SETTINGS_KEY_LANGUAGE",     "SETTINGS_REMAP_VERSION"};
  // Counts up from 7, so the eight keys hold 7 to 14; SETTINGS_KEY_LANGUAGE, the seventh, gets 13.
  std::int32_t value = 7;
  for (const char* key : keys) {
    blob.times.emplace_back(key, 638000000000000000ull);
    blob.ints.emplace_back(key, value++);
  }
  // The language key now stands in both ints and strings, with a single entry in times.
  blob.strings.emplace_back("SETTINGS_KEY_LANGUAGE", "English");
  blob.floats.push_back({"SETTINGS_KEY_CURSOR_SPEED", 1.25f, {}});
  return blob;
}

// Column 0 holds the preference blob and column 1 the progress record. BM_ReadSave picks the blobs
// by these positions, so both places must change together.
KWB::Bytes Container() {
  KWB::BlobTable table = KWB::EmptyTable(kSlots);
  table[0][0] = std::make_shared<const KWB::Bytes>(KWB::WritePreferenceBlob(SettingsPreferences()));
  table[0][1] = std::make_shared<const KWB::Bytes>(KWB::ConsoleSaveHelper::ConvertFromString(ProgressOfShippedStages()));
  return KWB::WriteContainer(table, -1);
}

// The container is built once, before the timed loop. Iterations times file size lets the library
// report throughput in bytes per second.
void BM_ReadContainer(benchmark::State& state) {
  const KWB::Bytes file = Container();
  for (auto _ : state) {
    // A new table for each pass keeps one read from seeing the blobs of the last; making it is
    // part of the measured time.
    KWB::BlobTable table = KWB::EmptyTable(kSlots);
    KWB::ContainerReadReport report;
    KWB::ReadContainer(file, kSlots, -1, true, table, nullptr, &report);
    benchmark::DoNotOptimize(table);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}
BENCHMARK(BM_ReadContainer);

void BM_ReadPreferenceBlob(benchmark::State& state) {
  const std::vector<std::uint8_t> blob = KWB::WritePreferenceBlob(SettingsPreferences());
  // DoNotOptimize keeps the compiler from dropping a read whose result is otherwise unused.
  for (auto _ : state) benchmark::DoNotOptimize(KWB::ReadPreferenceBlob(blob));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(blob.size()));
}
BENCHMARK(BM_ReadPreferenceBlob);

void BM_ReadProgressRecord(benchmark::State& state) {
  const std::string text = ProgressOfShippedStages();
  for (auto _ : state) benchmark::DoNotOptimize(SaveData::FromJson(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadProgressRecord);

// The whole start-up read: container, then both blobs.
void BM_ReadSave(benchmark::State& state) {
  const KWB::Bytes file = Container();
  for (auto _ : state) {
    KWB::BlobTable table = KWB::EmptyTable(kSlots);
    // This must come before the two reads below, which dereference the entries it fills. No report
    // is requested here, unlike in BM_ReadContainer.
    KWB::ReadContainer(file, kSlots, -1, true, table, nullptr, nullptr);
    benchmark::DoNotOptimize(KWB::ReadPreferenceBlob(*table[0][0]));
    // The raw pointer is only borrowed: the table still owns the blob while it is converted and
    // parsed.
    benchmark::DoNotOptimize(SaveData::FromJson(KWB::ConsoleSaveHelper::ConvertToString(table[0][1].get())));
  }
}
BENCHMARK(BM_ReadSave);

}  // namespace

BENCHMARK_MAIN();
