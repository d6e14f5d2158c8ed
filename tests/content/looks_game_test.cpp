// The shipped world looks in the running game: booted headless as a player
// starts it, every template a look names resolves to a registered template
// that builds, and no look is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "presentation/world_view_data_manager.h"
#include "tests/support/scene_harness.h"

namespace {

using testing_support::SceneHarness;

// The template names a record's JSON gives, with what the loaded look holds for each.
std::vector<std::pair<std::string, const engine::Template*>> NamedTemplates(const nlohmann::json& json,
                                                                            const WorldViewData& look) {
  std::vector<std::pair<std::string, const engine::Template*>> named;
  auto one = [&](const char* field, const engine::Template* resolved) {
    if (json.contains(field) && json[field].is_string()) named.emplace_back(json[field].get<std::string>(), resolved);
  };
  one("donutBox", look.donutBox);
  one("stageOverride", look.stageOverride);
  one("hatTemplate", look.hatTemplate);
  const nlohmann::json& donuts = json.value("donuts", nlohmann::json::array());
  for (std::size_t i = 0; i < donuts.size(); ++i) {
    named.emplace_back(donuts[i].get<std::string>(), i < look.donuts.size() ? look.donuts[i] : nullptr);
  }
  return named;
}

TEST(ShippedLooksInTheGame, EveryTemplateNameResolvesAndBuilds) {
  SceneHarness game;
  game.LoadScene("BootNoVideo");
  ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); })) << game.LogLines(engine::LogType::Error);

  const auto records = engine::Resources::LoadAll("Data/WorldViewData");
  ASSERT_EQ(records.size(), 13u);
  for (const auto& [file, json] : records) {
    const WorldViewData* look = WorldViewDataManager::GetWorldViewData(json.value("worldNumber", -1));
    ASSERT_NE(look, nullptr) << file;
    const auto named = NamedTemplates(json, *look);
    EXPECT_FALSE(look->donuts.empty()) << file;
    for (const auto& [name, resolved] : named) {
      ASSERT_NE(resolved, nullptr) << file << " " << name;
      EXPECT_EQ(resolved->name, name) << file;
      engine::GameObject& built = engine::Instantiate(*resolved);
      EXPECT_EQ(built.name(), name) << file;
      engine::Destroy(built);
    }
  }
  game.StepFrame();
  EXPECT_EQ(game.log.Count(engine::LogType::Error), 0u) << game.LogLines(engine::LogType::Error);
}

}  // namespace
