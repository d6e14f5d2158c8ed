/*
 * Dresses one box of donuts for a world: slot i of the donuts, locks and buttons stands for stage
 * i + 1. InitializeWorld combines the stage count, demo mode and save progress into a look for
 * each slot, then colours the box and its title. While enabled, the view listens for stage
 * selections and keeps one button index, so the previous button can be deselected when another
 * stage is chosen.
 */
#include "presentation/donut_box_view.h"

#include <memory>

#include "board/donut.h"
#include "board/game_data_manager.h"
#include "board/stage_data.h"
#include "engine/localization/localization.h"
#include "engine/render/material.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"
#include "presentation/world_view_data_manager.h"
#include "save/save_manager.h"
#include "settings/settings_manager.h"

namespace {
// The title font's material properties.
constexpr const char* OUTLINE_PROPERTY = "_OutlineColor";
constexpr const char* UNDERLAY_PROPERTY = "_UnderlayColor";
constexpr const char* SPECULAR_PROPERTY = "_SpecularColor";
constexpr const char* ENV_OUTLINE_COLOR = "_ReflectOutlineColor";

void SetPair(engine::Renderer& renderer, int slot, int colorId, const engine::Color& color, int emissionId,
             const engine::Color* emission) {
  engine::MaterialPropertyBlock block;
  // The slot's current block is read first, so properties set elsewhere survive; a null emission
  // leaves that colour as it was.
  renderer.GetPropertyBlock(block, slot);
  block.SetColor(colorId, color);
  if (emission) block.SetColor(emissionId, *emission);
  renderer.SetPropertyBlock(block, slot);
}
}  // namespace

DonutBoxView::DonutBoxView()
    : COLOR_PROPERTY_ID(engine::ShaderProperty::Color()), EMISSION_PROPERTY_ID(engine::ShaderProperty::EmissionColor()) {}

void DonutBoxView::Awake() { FindSlots(); }

void DonutBoxView::FindSlots() {
  // Both Awake and InitializeWorld come here, whichever runs first; the flag keeps the second call
  // from adding every slot twice.
  if (_slotsFound) return;
  _slotsFound = true;
  // The order in which the children are found decides which stage a slot stands for.
  for (DonutView* donut : gameObject().GetComponentsInChildren<DonutView>(true)) _donuts.emplace_back(donut);
  for (WorldButtonController* button : gameObject().GetComponentsInChildren<WorldButtonController>(true)) {
    _worldButtons.emplace_back(button);
  }
}

void DonutBoxView::OnEnable() {
  EventBus::EventManager::Subscribe<&DonutBoxView::OnStageSelected>(this);
  if (const WorldViewData* look = WorldViewDataManager::GetWorldViewDataOrTitle(GameplayManager::currentWorldNumber());
      look && _cloudParticles) {
    // Stopped and played again so that the system restarts with the new start colour.
    _cloudParticles->Stop();
    _cloudParticles->main.startColor = look->colorClouds;
    _cloudParticles->Play();
    // With background effects off, the clouds are started and then paused at once, not left
    // stopped.
    if (!SettingsManager::ShouldShowBackgroundEffects()) _cloudParticles->Pause();
  }
  // The demo title needs demo worlds, a term and a translation for it; if one is missing, the
  // normal title is used.
  const bool demoTitle = GameplayManager::demoMode().useDemoWorlds() && !demoBoxTerm.empty() &&
                         engine::Localization::HasTerm(demoBoxTerm);
  const std::string& term = demoTitle ? demoBoxTerm : boxTerm;
  if (_worldDisplay) _worldDisplay->SetText(term.empty() ? std::string() : engine::Localization::GetTranslation(term));
}

// Pairs with the subscription in OnEnable, so a disabled box does not react to selections.
void DonutBoxView::OnDisable() { EventBus::EventManager::Unsubscribe<&DonutBoxView::OnStageSelected>(this); }

// Fills the slots from the world's data and the save. With no look data at all it returns before
// changing a slot, so the box keeps its former appearance.
void DonutBoxView::InitializeWorld(std::int32_t worldNumber) {
  FindSlots();
  const WorldViewData* look = WorldViewDataManager::GetWorldViewDataOrTitle(worldNumber);
  if (!look) return;
  const std::int32_t stageCount = GameDataManager::GetStageCountForWorld(worldNumber);
  const bool kiosk = GameplayManager::demoMode().isActive;
  // The lists may differ in length, so the longer one sets the range and each access checks its
  // own list. With 6 donuts, 8 buttons and 5 stages, donut 6 and buttons 6 to 8 are switched off.
  const std::size_t slots = std::max(_donuts.size(), _worldButtons.size());
  for (std::size_t i = 0; i < slots; ++i) {
    const auto stage = static_cast<std::int32_t>(i + 1);
    DonutView* donutView = i < _donuts.size() ? _donuts[i].get() : nullptr;
    engine::Renderer* lock = i < lockVisuals.size() ? lockVisuals[i].get() : nullptr;
    WorldButtonController* button = i < _worldButtons.size() ? _worldButtons[i].get() : nullptr;
    if (stage > stageCount) {
      if (donutView) donutView->gameObject().SetActive(false);
      if (lock) lock->gameObject().SetActive(false);
      // An empty slot is no stage: it must never match "no stage selected"
      // (0) nor be picked by the pointer once the box enables its buttons.
      if (button) {
        button->Initialize(stage, false);
        // A button may sit on the box's own object, and deactivating that would hide the whole
        // box.
        if (&button->gameObject() != &gameObject()) button->gameObject().SetActive(false);
      }
      continue;
    }
    std::int32_t counter = 0;
    // A fresh donut per slot only collects topping bits, so one stage's toppings cannot show up on
    // the next.
    Donut donut(0, 0, false, std::vector<std::int32_t>{}, counter);
    // Starts from the strictest state. In demo mode a stage without data, or one not included in
    // the demo, keeps both flags and shows its lock.
    bool locked = true;
    bool unavailable = true;
    std::shared_ptr<StageData> data = GameDataManager::GetStageData(worldNumber, stage);
    if (!kiosk || (data && data->includedInDemo)) {
      locked = false;
      // A completed stage is open without asking for availability and wears the world's toppings;
      // any other stage stays plain and depends on GetStageAvailable.
      if (data && SaveManager::GetStageCompleted(data->stageName)) {
        for (StationType topping : look->donutToppings) donut.AddVisitedStationType(topping);
        unavailable = false;
      } else {
        unavailable = !GameDataManager::GetStageAvailable(worldNumber, stage);
      }
    }
    if (lock) {
      lock->gameObject().SetActive(locked);
      // The lock is tinted only when it is shown.
      if (locked) SetPair(*lock, 0, COLOR_PROPERTY_ID, look->colorMetal, EMISSION_PROPERTY_ID, &look->emissiveMetal);
    }
    if (donutView) {
      donutView->gameObject().SetActive(true);
      // Locked and unavailable stages share the same look here; only the lock visual tells them
      // apart.
      donutView->UpdateColors(*look, locked || unavailable);
      // Without a completed stage no topping was added, so the donut is shown bare.
      donutView->ShowDonutWithToppings(donut.VisitedStationsBits());
    }
    if (button) button->Initialize(stage, !locked && !unavailable);
  }
  if (_boxRenderer) {
    SetPair(*_boxRenderer, 0, COLOR_PROPERTY_ID, look->colorDonutBox, EMISSION_PROPERTY_ID, &look->emissiveDonutBox);
    SetPair(*_boxRenderer, 1, COLOR_PROPERTY_ID, look->colorDonutBoxDark, EMISSION_PROPERTY_ID,
            &look->emissiveDonutBoxDark);
    // The window gets a colour but no emission, so the emission id passed here goes unused.
    SetPair(*_boxRenderer, 2, COLOR_PROPERTY_ID, look->colorDonutBoxWindow, EMISSION_PROPERTY_ID, nullptr);
  }
  if (_worldDisplay) {
    std::shared_ptr<engine::UiMaterial> font = _worldDisplay->fontMaterial();
    if (font) {
      font->SetColor(OUTLINE_PROPERTY, look->fontOutline.vec4());
      // The underlay takes the outline colour too, so both always match.
      font->SetColor(UNDERLAY_PROPERTY, look->fontOutline.vec4());
      font->SetColor(SPECULAR_PROPERTY, look->fontSpecular.vec4());
      font->SetColor(ENV_OUTLINE_COLOR, look->fontEnvironmentOutline.vec4());
    }
  }
}

void DonutBoxView::OpenBox(float timeMultiplier) {
  _closed = true;
  if (!_animator) return;
  _animator->SetFloat(TIME_PARAM, timeMultiplier);
  _animator->SetBool(CLOSED_PARAM, true);
}

void DonutBoxView::CloseBox(float timeMultiplier) {
  _closed = false;
  if (!_animator) return;
  _animator->SetFloat(TIME_PARAM, timeMultiplier);
  _animator->SetBool(CLOSED_PARAM, false);
}

void DonutBoxView::EnableButtons() {
  for (auto& button : _worldButtons) {
    // Enabling is separate from the availability passed to Initialize, so the box can switch its
    // buttons as a group without working out the stages again.
    if (button) button->SetEnabled(true);
  }
}

void DonutBoxView::DisableButtons() {
  for (auto& button : _worldButtons) {
    if (!button) continue;
    // Deselected before it is disabled, so no button stays marked while the box is out of use.
    button->DeselectStage();
    button->SetEnabled(false);
  }
}

void DonutBoxView::OnStageSelected(const EvStageSelected&) {
  // The index is -1 when no stage is selected and may exceed the buttons found, so both ends are
  // checked before the old button is deselected.
  if (_selectedButton >= 0 && _selectedButton < static_cast<int>(_worldButtons.size()) &&
      _worldButtons[static_cast<std::size_t>(_selectedButton)]) {
    _worldButtons[static_cast<std::size_t>(_selectedButton)]->DeselectStage();
  }
  // The number comes from GameplayManager, not from the event, so it has to be current when the
  // event is raised. Stage 3 gives index 2; stage 0, meaning none, gives -1.
  _selectedButton = GameplayManager::currentStageNumber() - 1;
}
