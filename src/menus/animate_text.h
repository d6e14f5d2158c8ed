#pragma once
// AnimateText: the wave that marks a selected entry's text. Each visible
// character rises and falls with its place in the text; blanks and colour
// tags do not count. On canvas texts and texts in the 3D scene alike; with
// disableRender the text stops laying itself out and draws what this pushes.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/text/rich_text.h"

class AnimateText : public engine::Component {
 public:
  static constexpr float DEFAULT_AMPLITUDE = 0.1f;
  static constexpr float DEFAULT_FREQUENCY = 1.0f;
  static constexpr float DEFAULT_SPEED = 6.0f;

  // Scene content.
  bool autoAnimate = false;
  bool disableRender = false;
  bool overrideAmplitude = false;
  float amplitudeOverride = 0.5f;

  bool animating() const { return _animating; }

  void StartAnimating();
  void StopAnimating();
  // Starts or stops every live text of an entry.
  static void SetAnimating(const std::vector<engine::Ref<AnimateText>>& texts, bool on);
  void UpdateText(bool useOffset);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  engine::RichText* Text();

  float _amplitude = DEFAULT_AMPLITUDE;
  float _frequency = DEFAULT_FREQUENCY;
  float _speed = DEFAULT_SPEED;
  bool _animating = false;
  std::vector<int> _materialsToUpdate;
  engine::Ref<engine::RichText> _tm;
};
