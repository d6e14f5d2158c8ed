// The cost of DunmoorAnalytics::WriteEntry on the main thread: an edit entry
// (folded into the edit log) and a posted kiosk entry (a formatted line pushed
// onto the writer's queue). Target: under 5 µs each. Run with
// --benchmark_repetitions=9 --benchmark_report_aggregates_only=true for medians.
#include <benchmark/benchmark.h>

#include <memory>

#include "achievements/analytics_services.h"
#include "achievements/dunmoor_analytics.h"

namespace {

// The writer thread still runs; only the disk is left out.
class DiscardingSink final : public IKioskFileSink {
 public:
  bool CreateDirectory(const std::filesystem::path&) override { return true; }
  bool Append(const std::filesystem::path&, std::string_view) override { return true; }
};

void BM_EditEntry(benchmark::State& state) {
  DunmoorAnalytics::ResetForTests();
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::CreateStage);
  int n = 0;
  for (auto _ : state) {
    DunmoorAnalytics::WriteEntry(DunmoorAnalytics::AddConveyorBelt, "12,34,Right");
    // A stage's log stays short; keep this one from growing without bound.
    if (++n % 1024 == 0) DunmoorAnalytics::RunningData.clear();
  }
  DunmoorAnalytics::ResetForTests();
}
BENCHMARK(BM_EditEntry);

void BM_PostedKioskEntry(benchmark::State& state) {
  DunmoorAnalytics::ResetForTests();
  AnalyticsServices::SetKioskQuery([] { return AnalyticsServices::KioskFlags{true, true}; });
  AnalyticsServices::SetCurrentStageQuery([] { return AnalyticsServices::CurrentStage{"Stage 4-7", 4, 7}; });
  AnalyticsServices::SetKioskFileSink(std::make_shared<DiscardingSink>());
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::AddConveyorBelt, "12,34,Right");
  for (auto _ : state) DunmoorAnalytics::WriteEntry(DunmoorAnalytics::StartSimulation);
  DunmoorAnalytics::ResetForTests();
}
// Every stamp of a run is kept, so the run is bounded.
BENCHMARK(BM_PostedKioskEntry)->Iterations(200000);

}  // namespace

BENCHMARK_MAIN();
