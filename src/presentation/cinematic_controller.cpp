/*
 * Runs one cinematic at a time through a shared start and a shared end, with Kind choosing the
 * template, references and flag. Begin sets everything up, Update polls the timeline from the next
 * frame on, and Finish undoes the setup and records the result in the save. The view switch runs
 * beside this as a routine of its own on a fixed delay.
 */
#include "presentation/cinematic_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/cursor.h"
#include "input/input_manager.h"
#include "gameplay/view_manager.h"
#include "presentation/scrim_controller.h"
#include "save/save_manager.h"

using namespace engine;

namespace {
constexpr const char* kTag = "Cinematic";
}

void CinematicController::ResetForTests() {
  introCinematicIsPlaying = false;
  outroCinematicIsPlaying = false;
}

void CinematicController::PlayIntroCinematic() {
  // A refused start must not schedule a view switch either.
  if (!Begin(Kind::Intro)) return;
  StartRoutine(SwitchViewLater(INTRO_VIEW_DELAY, Kind::Intro));
}

void CinematicController::PlayOutroCinematic() {
  if (!Begin(Kind::Outro)) return;
  StartRoutine(SwitchViewLater(OUTRO_VIEW_DELAY, Kind::Outro));
}

bool CinematicController::Begin(Kind kind) {
  if (introCinematicIsPlaying || outroCinematicIsPlaying) {
    Log::Warning(kTag, std::string("A cinematic is already playing; the ") + (kind == Kind::Intro ? "intro" : "outro") +
                           " is not started");
    return false;
  }
  bool intro = kind == Kind::Intro;
  (intro ? introCinematicIsPlaying : outroCinematicIsPlaying) = true;
  const Template* source = intro ? introCinematicTemplate : outroCinematicTemplate;
  Ref<GameObject>& instance = intro ? _introCinematic : _outroCinematic;
  Ref<Timeline>& animation = intro ? _introCinematicAnimation : _outroCinematicAnimation;
  // Dropping the old references first means that a missing template leaves the timeline empty,
  // which Update treats as finished.
  instance = {};
  animation = {};
  if (source) {
    GameObject& root = Instantiate(*source, &transform());
    instance = Ref<GameObject>(&root);
    animation = Ref<Timeline>(root.GetComponent<Timeline>());
  }
  // Ends in the next frame, as if it had played.
  if (!animation) Log::Error(kTag, std::string("The ") + (intro ? "intro" : "outro") + " cinematic has no timeline");
  if (intro && ScrimController::instance()) {
    ScrimController::instance()->SetScrimActive(true, {});
    // Remembers that a use was taken, so it is given back only if there was a scrim to take it
    // from.
    _introHoldsScrim = true;
  }
  if (GameInput::InputManager::exists()) GameInput::InputManager::instance().TakeControl(*this);
  // Read before hiding, so that Finish restores the state the player had.
  _cursorWasVisible = Cursor::visible();
  Cursor::SetVisible(false);
  _watching = true;
  _startedFrame = Time::frameCount();
  return true;
}

Routine CinematicController::SwitchViewLater(float delay, Kind kind) {
  // Finish does not stop this wait: a cinematic that ends early, or has no timeline, still gets
  // its view switch after the full delay.
  co_await WaitForSeconds(delay);
  if (ViewManager* views = ViewManager::instance()) {
    views->GoToView(kind == Kind::Intro ? View::Game : View::StartScreen);
  } else {
    Log::Error(kTag, "No view manager to switch the view behind the cinematic");
  }
}

void CinematicController::ReleaseIntroScrim() {
  // The flag makes a second call harmless, so the event and Finish can both call this without
  // releasing a use that someone else holds.
  if (!_introHoldsScrim) return;
  _introHoldsScrim = false;
  if (ScrimController* scrim = ScrimController::instance()) scrim->SetScrimActive(false);
}

void CinematicController::Update() {
  // Skips the frame of the start, which gives the new timeline a chance to begin before it is
  // asked whether it plays.
  if (!_watching || Time::frameCount() <= _startedFrame) return;
  // A timeline that was destroyed or never found counts as finished, so input control cannot stay
  // taken because of it.
  if (introCinematicIsPlaying && !(_introCinematicAnimation && _introCinematicAnimation->isPlaying())) {
    Finish(Kind::Intro);
  }
  if (outroCinematicIsPlaying && !(_outroCinematicAnimation && _outroCinematicAnimation->isPlaying())) {
    Finish(Kind::Outro);
  }
}

void CinematicController::Finish(Kind kind) {
  bool intro = kind == Kind::Intro;
  Ref<GameObject>& instance = intro ? _introCinematic : _outroCinematic;
  // The instance may be missing or already destroyed, so it is tested before it is dereferenced.
  if (instance) Destroy(*instance);
  instance = {};
  if (GameInput::InputManager::exists()) GameInput::InputManager::instance().ReleaseControl(*this);
  Cursor::SetVisible(_cursorWasVisible);
  if (intro) {
    introCinematicIsPlaying = false;
    // The scrim use goes back even when the event never came.
    ReleaseIntroScrim();
    // Written at the end of the intro, so one cut short by leaving the scene does not clear the
    // mark.
    SaveManager::SetIsNewSave(false);
  } else {
    outroCinematicIsPlaying = false;
    SaveManager::SetHasSeenOutro(true);
  }
  _watching = introCinematicIsPlaying || outroCinematicIsPlaying;
}

// The flags are static and outlive the controller; left set, they would make Begin refuse every
// cinematic of the next one.
void CinematicController::OnDestroy() {
  if (_watching && GameInput::InputManager::exists()) GameInput::InputManager::instance().ReleaseControl(*this);
  // Nothing plays once the controller is gone.
  introCinematicIsPlaying = false;
  outroCinematicIsPlaying = false;
}
