/*
 * Shows the donuts a stage asks for as a row of small rendered icons. A stage load discards the
 * old row and builds one icon per required donut, each with its own camera rig, and LerpToTarget
 * slides it from the offscreen spot to a placeholder. The manager then polls the entries each
 * frame against the simulation's counters, and a finished one punches and spins. Hiding the UI,
 * leaving the game view and completing the stage only send the icons away; rebuilding happens on
 * load. Entry i belongs to placeholder i throughout.
 */
#include "menus/progress_entry.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/ui_mesh_view.h"
#include "engine/ui/ui_types.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/view_manager.h"
#include "presentation/donut_view.h"
#include "presentation/world_view_data_manager.h"
#include "settings/settings_manager.h"
#include "simulation/stage_simulation.h"

using EventBus::EventManager;

namespace {

// Rigs stand in a row far below the board, one slot each, out of every
// other camera's sight.
constexpr int kRigSlots = 64;
constexpr float kRigSpacing = 20.0f;
constexpr glm::vec3 kRigOrigin{0.0f, -5000.0f, 0.0f};
constexpr float kDonutDistance = 4.0f;
// At the donut's distance of 4 units, 22 degrees span about 1.56 units (2 * 4 * tan 11°), which
// bounds how large a donut fits the icon.
constexpr float kIconFieldOfView = 22.0f;

int NextRigSlot() {
  static int slot = 0;
  // Steps before returning, so the first rig gets slot 1, and slot 0 follows slot 63. Slots are
  // not handed back: the 65th rig stands where the first one did, so no more than 64 should be
  // alive together.
  slot = (slot + 1) % kRigSlots;
  return slot;
}

}  // namespace

// ---- LerpToTarget -------------------------------------------------------------

void LerpToTarget::Awake() {
  _rectTransform = gameObject().GetComponent<engine::RectTransform>();
  // With no target from the scene it aims at itself, which leaves no distance to cover, so it
  // rests until SetTarget is called.
  SetTarget(target ? target.get() : _rectTransform.get(), 0.0f);
}

void LerpToTarget::SetTarget(engine::RectTransform* t, float delay) {
  // The slide starts from wherever the object is now, so a new target in mid-slide causes no jump.
  if (_rectTransform) _startPosition = _rectTransform->anchoredPosition();
  _targetRect = t;
  _lerpTime = 0.0f;
  _delayTime = delay;
}

void LerpToTarget::Update() {
  const float dt = engine::Time::unscaledDeltaTime();
  // Counted in unscaled time, so the wait also runs out while the game's time scale is zero. The
  // frame that uses up the delay does not move yet.
  if (_delayTime > 0.0f) {
    _delayTime -= dt;
    return;
  }
  engine::RectTransform* self = _rectTransform.get();
  engine::RectTransform* goal = _targetRect.get();
  if (!self || !goal) return;
  // Read each frame, so a goal that a layout pass moves is still followed.
  const glm::vec2 to = goal->anchoredPosition();
  const glm::vec2 delta = to - self->anchoredPosition();
  // A squared distance, so anything nearer than 0.00001 units counts as arrived.
  if (glm::dot(delta, delta) < 1e-10f) return;
  const float eased = std::clamp(easeCurve.Evaluate(_lerpTime), 0.0f, 1.0f);
  // Blends from the fixed start and not from the current place, so the curve alone shapes the
  // motion.
  self->SetAnchoredPosition(_startPosition + eased * (to - _startPosition));
  // Advances after the move, so the first frame evaluates the curve at 0. With a time of 0.5 s, a
  // frame of 0.1 s adds 0.2; a time of zero or less goes straight to 1.
  _lerpTime = std::clamp(_lerpTime + (time > 0.0f ? dt / time : 1.0f), 0.0f, 1.0f);
}

// ---- ProgressEntry ----------------------------------------------------------------

void ProgressEntry::Awake() {
  _lerp = gameObject().GetComponent<LerpToTarget>();
  // Made without a parent, so the canvas neither scales nor lays it out. It does not go away with
  // the icon either, which is why OnDestroy removes it.
  engine::GameObject& rig = gameObject().scene().CreateGameObject("ObjectiveIconRig");
  rig.transform().localPosition = kRigOrigin + glm::vec3(kRigSpacing * static_cast<float>(NextRigSlot()), 0.0f, 0.0f);
  _rig = &rig;
  engine::GameObject& eye = rig.scene().CreateGameObject("Camera", &rig.transform());
  engine::Camera& camera = eye.AddComponent<engine::Camera>();
  // Sees the icon layer alone; InitializeProgressEntry moves the donut's renderers onto it.
  camera.cullingMask = 1u << ICON_LAYER;
  camera.fieldOfView = kIconFieldOfView;
  camera.SetEnabled(false);
  // The outer node takes the spin and the punch and the inner one holds the donut, so the donut
  // can be replaced without touching the animated node.
  engine::GameObject& rotate = rig.scene().CreateGameObject("DonutRotateContainer", &rig.transform());
  rotate.transform().localPosition = {0.0f, 0.0f, kDonutDistance};
  donutRotateContainer = &rotate;
  engine::GameObject& container = rig.scene().CreateGameObject("DonutContainer", &rotate.transform());
  donutContainer = &container;
  _startRotation = container.transform().localRotation;
  if (auto* view = gameObject().GetComponentInChildren<engine::UiMeshView>(true)) {
    view->camera = &camera;
    meshView = view;
  }
}

void ProgressEntry::OnDestroy() {
  if (engine::GameObject* rig = _rig.get()) engine::Destroy(*rig);
}

void ProgressEntry::InitializeProgressEntry(int objectiveIndex, int subObjectiveIndex) {
  complete = false;
  _objectiveIndex = objectiveIndex;
  _subObjectiveIndex = subObjectiveIndex;
  if (engine::GameObject* old = _donut.get()) engine::Destroy(*old);
  // Cleared at once, so the early return below leaves no reference to the donut being destroyed.
  _donut = nullptr;
  const WorldViewData* look = WorldViewDataManager::GetCurrentWorldViewData();
  if (!look || look->donuts.empty() || !look->donuts.front() || !donutContainer) {
    engine::Log::Warning("Objectives", "The world look has no donut for the objective icons");
    return;
  }
  engine::GameObject& donut = engine::Instantiate(*look->donuts.front(), &donutContainer->transform());
  donut.transform().localPosition = glm::vec3(0.0f);
  DonutView* view = donut.GetComponent<DonutView>();
  // A board donut turns about the middle of its cell, off its own origin:
  // that middle goes to the centre of the icon, where the spin turns it.
  if (engine::GameObject* turn = view ? view->_turnObject.get() : nullptr) {
    const glm::vec3 middle = turn->transform().localPosition;
    // A middle at (0.5, 0.5) puts the donut at (-0.5, -0.5). Depth is left out, so the donut's
    // origin keeps its distance from the camera.
    donut.transform().localPosition = -glm::vec3(middle.x, middle.y, 0.0f);
  }
  // Inactive renderers are included, so a part switched on later is already on the layer the
  // camera sees.
  for (engine::Renderer* renderer : donut.GetComponentsInChildren<engine::Renderer>(true)) renderer->layer = ICON_LAYER;
  _donut = &donut;
  StageManager* stage = GameplayManager::currentStage.get();
  const StageData* data = stage ? stage->stageData().get() : nullptr;
  // With no matching condition the donut keeps the toppings of its prefab.
  if (view && data && objectiveIndex >= 0 && objectiveIndex < static_cast<int>(data->winConditions.size())) {
    view->UpdateDonutToppings(data->winConditions[static_cast<std::size_t>(objectiveIndex)].WinOrderBits);
  }
}

void ProgressEntry::UpdateProgress() {
  // Clearing the flag outside play also ends the spin, and the next play judges the entry afresh.
  if (!GameplayManager::isPlaying) {
    complete = false;
    return;
  }
  // During play a finished entry stays finished, so its punch runs only once.
  if (complete) return;
  StageManager* stage = GameplayManager::currentStage.get();
  const StageSimulation* simulation = stage ? stage->stageSimulation() : nullptr;
  if (!simulation) return;
  const auto& counters = simulation->successCounters();
  // An icon of another stage's condition reads nothing.
  if (_objectiveIndex < 0 || _objectiveIndex >= static_cast<int>(counters.size())) return;
  // Entries finish from the highest index down. For three donuts the indices are 2, 1 and 0: with
  // 3 left none is done, with 2 left entry 2 is, and with 0 left all are.
  if (_subObjectiveIndex < counters[static_cast<std::size_t>(_objectiveIndex)].CorrectDonutsLeftForWin()) return;
  if (donutRotateContainer) {
    engine::Tweens::PunchScale(donutRotateContainer->transform(), glm::vec3(PUNCH_SCALE), PUNCH_DURATION, 10, 1.0f);
  }
  complete = true;
}

void ProgressEntry::Update() {
  engine::GameObject* rotate = donutRotateContainer.get();
  if (!rotate) return;
  if (!complete) {
    // Written every frame while unfinished, so an entry that loses its flag snaps back to the
    // starting pose.
    rotate->transform().localRotation = _startRotation;
    return;
  }
  const float degrees = ROTATE_SPEED * engine::Time::unscaledDeltaTime();
  // Multiplying on the right turns the node about its own y axis; unscaled time keeps it turning
  // while the time scale is zero.
  rotate->transform().localRotation =
      rotate->transform().localRotation * glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f));
}

void ProgressEntry::SetProgressEntryTarget(engine::RectTransform* target, float delay) {
  if (LerpToTarget* lerp = _lerp.get()) lerp->SetTarget(target, delay);
}

// ---- ProgressEntryManager ----------------------------------------------------------

void ProgressEntryManager::Awake() {
  // Has to be read before ApplyUIScale first moves the row, because each later placement is
  // measured from it.
  if (auto* rect = gameObject().GetComponent<engine::RectTransform>()) _authoredPosition = rect->anchoredPosition();
}

void ProgressEntryManager::OnEnable() {
  if (!_subscribed) {
    EventManager::Subscribe<&ProgressEntryManager::OnLevelCompleted>(this);
    EventManager::Subscribe<&ProgressEntryManager::OnLoadLevel>(this);
    EventManager::Subscribe<&ProgressEntryManager::OnViewChanged>(this);
    EventManager::Subscribe<&ProgressEntryManager::OnSettingsUpdated>(this);
    _subscribed = true;
  }
  // A setting changed while this was disabled reached no handler, so the scale is applied again on
  // each enable.
  ApplyUIScale();
}

void ProgressEntryManager::OnDisable() {
  if (!_subscribed) return;
  EventManager::Unsubscribe<&ProgressEntryManager::OnLevelCompleted>(this);
  EventManager::Unsubscribe<&ProgressEntryManager::OnLoadLevel>(this);
  EventManager::Unsubscribe<&ProgressEntryManager::OnViewChanged>(this);
  EventManager::Unsubscribe<&ProgressEntryManager::OnSettingsUpdated>(this);
  _subscribed = false;
}

// Recomputed from the authored place each time, so repeated changes never add up.
void ProgressEntryManager::ApplyUIScale() {
  auto* rect = gameObject().GetComponent<engine::RectTransform>();
  if (!rect) return;
  rect->transform().localScale = glm::vec3(SettingsManager::uiStandardSize() ? 1.0f : SettingsManager::LARGE_UI_MULTIPLIER);
  const glm::vec2 screen = engine::UiScreen::size();
  const engine::UiRect safe = engine::UiScreen::safeArea();
  // Screen height outside the safe area, in pixels: 2400 against 2300 leaves 100, which a canvas
  // scale factor of 2 turns into 50 units off the row's y. A safe area without height counts as no
  // inset.
  float unsafe = safe.height > 0.0f ? std::max(0.0f, screen.y - safe.height) : 0.0f;
  if (const auto* canvas = gameObject().GetComponentInParent<engine::Canvas>(); canvas && canvas->scaleFactor() > 0.0f) {
    unsafe /= canvas->scaleFactor();
  }
  rect->SetAnchoredPosition(_authoredPosition - glm::vec2(0.0f, unsafe));
}

void ProgressEntryManager::Update() {
  if (!GameplayManager::currentStage) return;
  for (const engine::Ref<ProgressEntry>& entry : _progressEntries) {
    if (entry) entry->UpdateProgress();
  }
}

// Changes only the targets. The entries stay listed, so they go on being polled and can be called
// back.
void ProgressEntryManager::SendAllOffscreen() {
  for (const engine::Ref<ProgressEntry>& entry : _progressEntries) {
    if (entry) entry->SetProgressEntryTarget(_offscreenPosition.get(), 0.0f);
  }
}

void ProgressEntryManager::OnLoadLevel(const EvLoadStage&) {
  // The old icons always leave, whatever the view and the setting: a row
  // kept across a load would count another stage's conditions.
  for (const engine::Ref<ProgressEntry>& entry : _progressEntries) {
    if (!entry) continue;
    entry->SetProgressEntryTarget(_offscreenPosition.get(), 0.0f);
    // Destruction waits so the icon has time to slide out, while clearing the list below stops the
    // polling at once.
    engine::Destroy(entry->gameObject(), OLD_ENTRY_LIFETIME);
  }
  _progressEntries.clear();

  // From here on any early return leaves the row empty, since the old entries are already off the
  // list.
  if (SettingsManager::GetHideUI()) return;
  if (ViewManager::instance() && ViewManager::currentView() != View::Game) return;
  StageManager* stage = GameplayManager::currentStage.get();
  const StageData* data = stage ? stage->stageData().get() : nullptr;
  if (!data || !_progressEntryTemplate || !_placeholderTemplate || !_progressEntryContainer) return;

  engine::Transform& container = _progressEntryContainer->transform();
  std::size_t i = 0;
  for (std::size_t c = 0; c < data->winConditions.size(); ++c) {
    // Counts down so that the first icon of a condition is the one to finish first. Conditions of
    // 2 and 1 donuts give the pairs (0,1), (0,0) and (1,0) in slots 0, 1 and 2.
    for (int s = data->winConditions[c].TotalCorrectDonutsForWin - 1; s >= 0; --s) {
      // Placeholders are reused from load to load; one is made only when the row outgrows the list
      // or a slot has lost its object.
      if (i >= _progressEntryPlaceholders.size() || !_progressEntryPlaceholders[i]) {
        engine::GameObject& made = engine::Instantiate(*_placeholderTemplate, &container);
        engine::Ref<engine::RectTransform> placeholder(made.GetComponent<engine::RectTransform>());
        if (i >= _progressEntryPlaceholders.size()) {
          _progressEntryPlaceholders.push_back(placeholder);
        } else {
          _progressEntryPlaceholders[i] = placeholder;
        }
      }
      engine::GameObject& icon = engine::Instantiate(*_progressEntryTemplate, &container);
      if (_offscreenPosition) {
        // Placed before the target is set below, because SetTarget takes the current position as
        // the start of the slide. The template must carry a RectTransform.
        icon.GetComponent<engine::RectTransform>()->SetAnchoredPosition(_offscreenPosition->anchoredPosition());
      }
      ProgressEntry* entry = icon.GetComponent<ProgressEntry>();
      if (!entry) {
        engine::Log::Error("Objectives", "The icon template has no ProgressEntry");
        engine::Destroy(icon);
        return;
      }
      entry->InitializeProgressEntry(static_cast<int>(c), s);
      // The index runs across all conditions, so the icons set off one by one along the whole row:
      // slot 0 at once, slot 3 after three delays.
      entry->SetProgressEntryTarget(_progressEntryPlaceholders[i].get(), static_cast<float>(i) * ENTRY_DELAY);
      _progressEntries.emplace_back(entry);
      ++i;
    }
  }
  // Children added to a laid-out row are not placed until the row is laid out again.
  engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*_progressEntryContainer);
}

void ProgressEntryManager::OnViewChanged(const EvViewChanged& ev) {
  if (ev.view == View::Game) {
    // Cancels a pending ContainerOffLater, which would otherwise hide the row after a quick return
    // to the game.
    StopAllRoutines();
    if (_progressEntryContainer) _progressEntryContainer->gameObject().SetActive(true);
  } else if (_previousView == View::Game) {
    // Reached only on the step out of the game view; moving between two other views changes
    // nothing.
    SendAllOffscreen();
    // The container stays on for a while so that the icons can be seen sliding out.
    StartRoutine(ContainerOffLater());
  }
  _previousView = ev.view;
}

engine::Routine ProgressEntryManager::ContainerOffLater() {
  co_await engine::WaitForSeconds(CONTAINER_OFF_DELAY);
  if (_progressEntryContainer) _progressEntryContainer->gameObject().SetActive(false);
}

void ProgressEntryManager::OnLevelCompleted(const EvStageCompleted&) { SendAllOffscreen(); }

void ProgressEntryManager::OnSettingsUpdated(const EvSettingsUpdated& ev) {
  if (ev.settingType == SettingType::UIScale) {
    ApplyUIScale();
  } else if (ev.settingType == SettingType::HideUI) {
    if (SettingsManager::GetHideUI()) {
      SendAllOffscreen();
      return;
    }
    // The placeholder list may be longer after an earlier, larger stage, so the shorter list ends
    // the loop. With no delay, the icons all return together.
    for (std::size_t i = 0; i < _progressEntries.size() && i < _progressEntryPlaceholders.size(); ++i) {
      if (_progressEntries[i]) _progressEntries[i]->SetProgressEntryTarget(_progressEntryPlaceholders[i].get(), 0.0f);
    }
  }
}
