#pragma once
// MovingBackgroundCloudsController: cloud images drifting inside a screen. Each
// image wanders back and forth for ever along a random cubic path around where
// it stands and takes the tint of the world whose colours are shown.

#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "events/event_records.h"

class MovingBackgroundCloudsController : public engine::Component {
 public:
  static constexpr int PATH_NODES = 9;
  // One pass along the path.
  static constexpr float PATH_DURATION = 20.0f;
  static constexpr int PATH_RESOLUTION = 10;

  // Scene content.
  std::vector<engine::Ref<engine::Image>> backgroundImages;
  int pathRadius = 50;

  void SetColors(int world);
  void OnWorldColorsSet(const EvWorldColorsSet& ev) { SetColors(ev.worldNumber); }
  const std::array<glm::vec3, PATH_NODES>& backgroundPath() const { return _backgroundPath; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::array<glm::vec3, PATH_NODES> _backgroundPath{};
};
