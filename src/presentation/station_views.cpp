/*
 * Turns what a board piece did in a step into animator parameters and, when something was shown, a
 * delayed sound. AnimateStation hands the piece to the derived view's hook, whose boolean result
 * decides whether the sound may play. The toggling view remembers the state it last showed, so a
 * repeat changes nothing and stays silent.
 */
#include "presentation/station_views.h"
#include "gameplay/gameplay_manager.h"

#include "board/conveyor_belt.h"
#include "board/station.h"
#include "presentation/sound_effect_manager.h"

namespace {
void Show(const engine::Ref<engine::GameObject>& piece, bool shown) {
  if (piece) piece->SetActive(shown);
}
}  // namespace

void StationViewBase::AnimateStation(const IBoardPiece& piece) {
  // The hook has to stay on the left: it does the animating, so a view whose sound is None still
  // moves.
  if (!OnAnimateStations(piece) || soundEffectToPlay == SoundEffectType::None) return;
  if (SoundEffectManager* sounds = SoundEffectManager::instance())
    sounds->PlaySoundEffect(soundEffectToPlay, soundEffectDelay, -1);
}

void StationViewBase::SetCornerState(const StationCornerState& state) {
  if (!hasRoundyBits) return;
  Show(entranceLeftRoundyBit, state.showEntranceLeft);
  Show(entranceRightRoundyBit, state.showEntranceRight);
  Show(exitLeftRoundyBit, state.showExitLeft);
  Show(exitRightRoundyBit, state.showExitRight);
}

void StationViewBase::OnEnable() {
  if (hasRoundyBits) SetCornerState({});
  OnStationEnabled();
}

void StationViewBase::Update() {
  if (_animator) _animator->SetFloat(SPEED_ID, GameplayManager::speedModifier * 4.0f);
}

void StampingStationView::OnResetAnimations() {
  if (_animator) _animator->ResetTrigger(STAMP_ID);
}

bool StampingStationView::OnAnimateStations(const IBoardPiece& piece) {
  const auto* station = dynamic_cast<const Station*>(&piece);
  if (!_animator || !station || !station->UsedThisTurn) return false;
  _animator->SetTrigger(STAMP_ID);
  return true;
}

void TogglingStationView::ShowState(std::optional<bool> state) {
  if (_animator) _animator->SetInteger(STATE_ID, static_cast<int>(StateOf(state)));
}

void TogglingStationView::OnResetAnimations() {
  _currentState = _defaultState;
  ShowState(_defaultState);
}

bool TogglingStationView::SetToggleState(std::optional<bool> toggled) {
  // Empty and false count as different: going from false to empty changes State from 2 to 0 and
  // returns true.
  if (toggled == _currentState) return false;
  _currentState = toggled;
  ShowState(toggled);
  return true;
}

bool TogglingStationView::OnAnimateStations(const IBoardPiece& piece) {
  if (const auto* turntable = dynamic_cast<const TurntableConveyorBelt*>(&piece)) {
    // The default stays empty from here on, so a later reset shows BothDown (0), where a splitter
    // goes back to false, HorizontalDown (2).
    _defaultState.reset();
    return SetToggleState(turntable->toggle());
  }
  if (const auto* splitter = dynamic_cast<const TogglingConveyorBelt*>(&piece)) {
    return SetToggleState(splitter->toggle());
  }
  return false;
}
