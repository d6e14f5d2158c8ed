// Benchmarks of the stage text parser on shipped content: every stage text
// and developer solution of the content folder, parsed and validated as the
// catalogue does. Report medians
// (--benchmark_repetitions=N --benchmark_report_aggregates_only=true).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/stage_parser.h"
#include "board/stage_validation.h"

namespace {

struct Text {
  std::string name;
  std::string text;
};

// All files are read into memory before timing starts, so disk access does not count. A stage and
// its solution with the same file stem become two entries with the same name.
std::vector<Text> ShippedTexts() {
  std::vector<Text> texts;
  const std::filesystem::path root(GLAZEWORKS_CONTENT_DIR);
  for (const char* folder : {"Data/Stages", "Data/StageSolutions"}) {
    for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
      // Binary mode keeps the line endings as they are stored, so the parser gets the same bytes
      // on each platform.
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      texts.push_back({entry.path().stem().string(), text.str()});
    }
  }
  return texts;
}

void BM_ParseShippedTexts(benchmark::State& state) {
  const std::vector<Text> texts = ShippedTexts();
  for (auto _ : state) {
    for (const Text& t : texts) benchmark::DoNotOptimize(StageParser::ParseLevelData(t.text, t.name));
  }
  // One iteration parses the whole set, so multiplying by its size gives a rate in texts per
  // second.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_ParseShippedTexts);

void BM_ParseAndValidateShippedTexts(benchmark::State& state) {
  const std::vector<Text> texts = ShippedTexts();
  for (auto _ : state) {
    for (const Text& t : texts) {
      // Parsing is timed here too; the cost of validation is the difference from
      // BM_ParseShippedTexts. ValidateStage takes both the parsed stage and its source text.
      auto stage = StageParser::ParseLevelData(t.text, t.name);
      benchmark::DoNotOptimize(ValidateStage(*stage, t.text));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_ParseAndValidateShippedTexts);

}  // namespace

BENCHMARK_MAIN();
