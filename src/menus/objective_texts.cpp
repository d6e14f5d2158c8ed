/*
 * Turns stage numbers and the bits of a win condition into English display text. The level display
 * listens for stage selection only while enabled. ObjectiveView looks up one condition of the
 * current stage and feeds the same bits to Title and Steps, which are static and depend on their
 * arguments alone, so the two texts agree.
 */
#include "menus/objective_texts.h"

#include <array>
#include <string_view>

#include "board/board_types.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"

using EventBus::EventManager;

void LevelDisplayConroller::OnEnable() {
  // The flag pairs each subscribe with one unsubscribe, so the handler is on the bus at most once.
  if (_subscribed) return;
  EventManager::Subscribe<&LevelDisplayConroller::OnStageSelected>(this);
  _subscribed = true;
}

void LevelDisplayConroller::OnDisable() {
  if (!_subscribed) return;
  EventManager::Unsubscribe<&LevelDisplayConroller::OnStageSelected>(this);
  _subscribed = false;
}

void LevelDisplayConroller::OnStageSelected(const EvStageSelected&) {
  if (!_levelDisplay) return;
  // The numbers come from GameplayManager and not from the event, so they have to be current
  // before the event is sent. World 2, stage 5 reads "2 - 5".
  _levelDisplay->SetText(std::to_string(GameplayManager::currentWorldNumber()) + " - " +
                         std::to_string(GameplayManager::currentStageNumber()));
}

std::string ObjectiveView::NumberWord(int number) {
  static constexpr std::array<std::string_view, 9> kWords{"One", "Two",   "Three", "Four", "Five",
                                                          "Six", "Seven", "Eight", "Nine"};
  // Ten and above give "Zero" too, just like 0 and negative numbers.
  if (number < 1 || number > 9) return "Zero";
  return std::string(kWords[static_cast<std::size_t>(number - 1)]);
}

std::string ObjectiveView::Title(std::uint8_t bits, std::int32_t count) {
  const char* name = "Old Fashioned";
  // The first match names the donut, so the order of the tests matters: Frosting with Sprinkles,
  // but without the two above them, is "Confetti Fun" and not "The Classic".
  if (bits & static_cast<std::uint8_t>(StationType::Cherries)) {
    name = "Everything On It";
  } else if (bits & static_cast<std::uint8_t>(StationType::WhippedCream)) {
    name = "Fruitless";
  } else if (bits & static_cast<std::uint8_t>(StationType::Sprinkles)) {
    name = "Confetti Fun";
  } else if (bits & static_cast<std::uint8_t>(StationType::Frosting)) {
    name = "The Classic";
  }
  return std::string(name) + " (x" + std::to_string(count) + ")";
}

std::string ObjectiveView::Steps(std::uint8_t bits) {
  struct Kind {
    StationType type;
    const char* name;
  };
  static constexpr std::array<Kind, 6> kKinds{{{StationType::Plain, "Plain"},
                                               {StationType::Frosting, "Frosting"},
                                               {StationType::Sprinkles, "Sprinkles"},
                                               {StationType::WhippedCream, "WhippedCream"},
                                               {StationType::Cherries, "Cherries"},
                                               {StationType::Any, "Any"}}};
  std::string text;
  int step = 1;
  for (const Kind& kind : kKinds) {
    const auto value = static_cast<std::uint8_t>(kind.type);
    // The whole value has to be present, so a kind made of several bits is not listed for a
    // partial match.
    if ((value & bits) != value) continue;
    text += "Step " + NumberWord(step++) + ": " + kind.name + "\n";
  }
  // Steps are numbered by what was listed, not by table row: Plain and Sprinkles become One and
  // Two, and the delivery is Three.
  return text + "Step " + NumberWord(step) + ": Deliver Donut";
}

void ObjectiveView::InitializeObjectiveView(int objectiveIndex) {
  StageManager* stage = GameplayManager::currentStage.get();
  const StageData* data = stage ? stage->stageData().get() : nullptr;
  if (!data || objectiveIndex < 0 || objectiveIndex >= static_cast<int>(data->winConditions.size())) return;
  const WinCondition& condition = data->winConditions[static_cast<std::size_t>(objectiveIndex)];
  if (_objectiveTitle) _objectiveTitle->SetText(Title(condition.WinOrderBits, condition.TotalCorrectDonutsForWin));
  if (_objectiveText) _objectiveText->SetText(Steps(condition.WinOrderBits));
}
