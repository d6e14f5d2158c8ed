#pragma once
// Two small texts of the game view: LevelDisplayConroller writes "world -
// stage" whenever a stage is selected; ObjectiveView describes one win
// condition of the current stage as a name and numbered steps (English only:
// the shipped scenes do not place it).

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/text/rich_text.h"

struct EvStageSelected;

class LevelDisplayConroller : public engine::Component {
 public:
  engine::Ref<engine::RichText> _levelDisplay;

  void OnEnable() override;
  void OnDisable() override;
  void OnStageSelected(const EvStageSelected& ev);

 private:
  bool _subscribed = false;
};

class ObjectiveView : public engine::Component {
 public:
  engine::Ref<engine::RichText> _objectiveTitle;
  engine::Ref<engine::RichText> _objectiveText;

  // Scene-bound: the current stage's condition at that index (nothing when it has none).
  void InitializeObjectiveView(int objectiveIndex);

  // The title and the steps of a condition.
  static std::string Title(std::uint8_t winOrderBits, std::int32_t count);
  static std::string Steps(std::uint8_t winOrderBits);
  static std::string NumberWord(int number);
};
