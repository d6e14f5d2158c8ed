/*
 * Runs sprite fade and colour tweens to their end, then destroys a sprite in mid-fade to show that
 * its tween stops with it.
 */
#include "engine/render/render_tweens.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

TEST(RenderTweens, SpriteFadesAndColoursAndDiesWithItsRenderer) {
  Engine engine;
  GameObject& go = SceneManager::CreateScene("Test").CreateGameObject("sprite");
  SpriteRenderer& sprite = go.AddComponent<SpriteRenderer>();
  FadeTo(sprite, 0.0f, 0.5f);
  // Both tweens write alpha, but both end at 0, so their order doesn't matter.
  ColorTo(sprite, Color(1, 0, 0, 0), 0.5f);
  engine.StepFrames(40, 0.02);
  EXPECT_FLOAT_EQ(sprite.color.a, 0.0f);
  EXPECT_FLOAT_EQ(sprite.color.g, 0.0f);
  EXPECT_FLOAT_EQ(sprite.color.r, 1.0f);

  FadeTo(sprite, 1.0f, 1.0f);
  // Only 0.2 s of the 1 s fade has passed.
  engine.StepFrames(10, 0.02);
  EXPECT_GT(sprite.color.a, 0.0f);
  DestroyImmediate(go);
  engine.StepFrames(60, 0.02);  // the tween ends quietly with its target
}

}  // namespace
}  // namespace engine
