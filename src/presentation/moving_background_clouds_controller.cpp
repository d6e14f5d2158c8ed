/*
 * Applies a world's cloud tint and a fresh random path to each image, once on enabling and again
 * for each colour event received while enabled. Both routes end in SetColors, which refills one
 * node array for image after image, so afterwards it holds the path of the last image handled.
 */
#include "presentation/moving_background_clouds_controller.h"

#include "engine/core/game_object.h"
#include "engine/tween/tween.h"
#include "events/event_manager.h"
#include "gameplay/gameplay_manager.h"
#include "presentation/presentation_random.h"
#include "presentation/world_view_data_manager.h"

using namespace engine;
using EventBus::EventManager;

void MovingBackgroundCloudsController::OnEnable() {
  EventManager::Subscribe<&MovingBackgroundCloudsController::OnWorldColorsSet>(this);
  // The event reports only later changes, so the current world is applied by hand.
  SetColors(GameplayManager::currentWorldNumber());
}

void MovingBackgroundCloudsController::OnDisable() {
  EventManager::Unsubscribe<&MovingBackgroundCloudsController::OnWorldColorsSet>(this);
}

void MovingBackgroundCloudsController::SetColors(int world) {
  const WorldViewData* look = WorldViewDataManager::GetWorldViewData(world);
  // A world without a record leaves tints and running motions as they are.
  if (!look) return;
  for (const Ref<Image>& image : backgroundImages) {
    if (!image) continue;
    for (glm::vec3& node : _backgroundPath) {
      node.x = static_cast<float>(PresentationRandom::Range(-pathRadius, pathRadius));
      node.y = static_cast<float>(PresentationRandom::Range(-pathRadius, pathRadius));
      node.z = 0.0f;
    }
    // Only red, green and blue are replaced; the image keeps its own alpha.
    glm::vec4 tint = image->color();
    tint.r = look->colorProgressClouds.r;
    tint.g = look->colorProgressClouds.g;
    tint.b = look->colorProgressClouds.b;
    image->SetColor(tint);
    Transform& t = image->transform();
    // One motion per image: the previous path stops where it stands.
    Tweens::Kill(t);
    // The tween gets its own copy of the nodes, since the array is refilled for the next image.
    // There and back takes two passes, 40 s.
    Tweens::LocalPath(t, std::vector<glm::vec3>(_backgroundPath.begin(), _backgroundPath.end()), PATH_DURATION,
                      PathType::CubicBezier, PATH_RESOLUTION)
        .SetLoops(-1, LoopType::Yoyo);
  }
}
