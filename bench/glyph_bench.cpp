// Benchmarks of the glyph parameters: one answer for a keyboard player, and a
// forced re-localisation of 200 texts with three glyph parameters each (the
// game re-localises on every change of controller). Release build; report
// medians (--benchmark_repetitions=N --benchmark_report_aggregates_only=true).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/input/input_system.h"
#include "engine/localization/localization.h"
#include "engine/localization/localized_text.h"
#include "engine/text/rich_text.h"
#include "engine/ui/canvas.h"
#include "input/glyph_manager.h"
#include "input/input_action_id.h"
#include "input/input_manager.h"
#include "platform/phone_build.h"

namespace {

// A desktop game scene: the dispatcher over the shipped maps, the glyph
// provider and `texts` localised texts on one canvas.
class GlyphScene {
 public:
  explicit GlyphScene(int texts) {
    engine::Resources::SetContentRoot(GLAZEWORKS_CONTENT_DIR);
    KWB::SetPhoneBuildForTests(false);
    system_->LoadDefaultMapsFromContent();
    engine::Localization::LoadTermsFromText(
        "Key,English\nBench/Line,Press {Undo} to undo, {Redo} to redo and {Menu} for the menu.\n");
    GameInput::InputManager::instance();
    engine::Scene& scene = engine::SceneManager::CreateScene("Bench");
    glyphs = &scene.CreateGameObject("Glyphs").AddComponent<GameInput::GlyphManager>();
    engine::GameObject& canvas = scene.CreateGameObject("Canvas");
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
    for (int i = 0; i < texts; ++i) {
      engine::GameObject& go = engine::CreateUiObject("Text", *canvas.GetComponent<engine::RectTransform>());
      engine::RichText& text = go.AddComponent<engine::RichText>();
      go.AddComponent<engine::LocalizedText>("Bench/Line");
      if (!first) first = &text;
    }
  }
  // The texts really carry the glyphs (Z for Undo on the keyboard).
  bool localised() const { return !first || first->text().find("\u0931") != std::string::npos; }
  ~GlyphScene() {
    GameInput::InputManager::ResetForTests();
    engine::Localization::Reset();
  }

  engine::InputSystem& player() { return *system_; }
  GameInput::GlyphManager* glyphs = nullptr;
  engine::RichText* first = nullptr;

 private:
  engine::Engine engine_;
  std::unique_ptr<engine::InputSystem> system_ = std::make_unique<engine::InputSystem>(GameInput::GameActionTable());
};

void BM_GetParameterValue(benchmark::State& state) {
  GlyphScene scene(0);
  for (auto _ : state) benchmark::DoNotOptimize(GameInput::GlyphManager::GetParameterValue("Undo", scene.player()));
}
BENCHMARK(BM_GetParameterValue);

void BM_LocalizeAll200Texts(benchmark::State& state) {
  GlyphScene scene(200);
  if (!scene.localised()) state.SkipWithError("the texts were not localised");
  for (auto _ : state) engine::Localization::LocalizeAll(true);
}
BENCHMARK(BM_LocalizeAll200Texts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
