/*
 * Builds the dialogs and the key-binding screen on one menus canvas. Question dialogs come from a
 * template that binds two entries to member functions, while plain popups are cards with buttons
 * placed by hand. The controls screen is put together from a table of actions: each row becomes a
 * list entry with a remap component, inside a masked scrolling area. Click handlers hold a Ref to
 * their target and test it before the call.
 */
#include "scenes/menu_parts.h"

#include <array>
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/localization/localized_text.h"
#include "engine/text/rich_text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "input/input_action_id.h"
#include "input/remap_button.h"
#include "menus/dialogs.h"
#include "menus/game_menu_controls_controller.h"
#include "menus/menu_builders.h"
#include "scenes/scene_parts.h"

namespace GameScenes {
namespace {

using engine::RectTransform;

constexpr glm::vec4 kPanelColor{0.99f, 0.95f, 0.9f, 0.97f};
constexpr glm::vec4 kTextColor{0.35f, 0.2f, 0.3f, 1.0f};
constexpr glm::vec2 kRowSize{720.0f, 120.0f};
constexpr float kRowSpacing = 140.0f;

// Needs a popup whose window is already set and has a RectTransform, so it is called only on what
// AddPopup or AddMenu returned.
RectTransform& WindowRect(PopupWindowController& popup) { return *popup._window->GetComponent<RectTransform>(); }

// The term is both the label's first text and the key for LocalizedText. The remap rows below
// switch such a component off, because they write their own text.
engine::RichText& TermLabel(RectTransform& parent, const std::string& term, float size, glm::vec2 box, glm::vec2 at) {
  engine::RichText& label = AddLabel(parent, term, size, box, at);
  label.SetColor(kTextColor);
  label.gameObject().AddComponent<engine::LocalizedText>(term);
  return label;
}

// The question of a menu dialog above its entries, which start at the centre.
void Question(MenuControllerBase& menu, const std::string& term) {
  TermLabel(WindowRect(menu), term, 72.0f, {900, 300}, {0, 260});
}

// A plain popup's card: a panel, an optional text and buttons below it.
RectTransform& Card(PopupWindowController& popup, glm::vec2 size) {
  engine::GameObject& panel = engine::CreateUiObject("Panel", WindowRect(popup));
  auto& rect = *panel.GetComponent<RectTransform>();
  rect.SetSizeDelta(size);
  engine::Image& image = panel.AddComponent<engine::Image>();
  image.shape = engine::ImageShape::RoundedRectangle;
  image.cornerRadius = 40.0f;
  image.SetColor(kPanelColor);
  return rect;
}

// Places the button by an offset that the caller works out by hand. Buttons are 130 high, so two
// of them 200 apart, as in the feedback popup, leave a gap of 70.
engine::Button& CardButton(RectTransform& card, const std::string& term, glm::vec2 at, std::function<void()> onClick) {
  engine::GameObject& go = engine::CreateUiObject(term, card);
  auto& rect = *go.GetComponent<RectTransform>();
  rect.SetSizeDelta({600, 130});
  rect.SetAnchoredPosition(at);
  engine::Image& plate = go.AddComponent<engine::Image>();
  plate.shape = engine::ImageShape::RoundedRectangle;
  plate.SetColor({0.96f, 0.78f, 0.82f, 1.0f});
  engine::Button& button = go.AddComponent<engine::Button>();
  button.onClick.AddListener(std::move(onClick));
  TermLabel(rect, term, 56.0f, {600, 130}, {0, 0});
  return button;
}

// A menu dialog: a question over two entries, each bound to a member of the dialog.
template <typename M>
void AddQuestionMenu(RectTransform& canvas, const std::string& name, const std::string& question,
                     const std::string& firstTerm, void (M::*first)(), const std::string& secondTerm, void (M::*second)()) {
  // The member pointers are captured by value and called through the Ref, so the template's own
  // arguments may go out of scope once it returns. Both members must take no arguments and return
  // void.
  auto& dialog = MenuBuilders::AddMenu<M>(canvas, name);
  engine::Ref<M> self(&dialog);
  Question(dialog, question);
  MenuBuilders::AddMenuEntry(dialog, firstTerm, [self, first] {
    if (self) (self.get()->*first)();
  });
  MenuBuilders::AddMenuEntry(dialog, secondTerm, [self, second] {
    if (self) (self.get()->*second)();
  });
}

void AddMenuDialogs(RectTransform& canvas) {
  // The dialog type is spelled out in each call. A pointer to an inherited member has the base
  // class's type, and only with M fixed beforehand can it convert to a pointer to a member of M.
  AddQuestionMenu<ClearSaveConfirmationController>(canvas, "ClearSaveConfirmation", "UI/ClearSave/Question",
                                                   "UI/Dialog/Yes", &ClearSaveConfirmationController::ClearSave,
                                                   "UI/Dialog/No", &ClearSaveConfirmationController::ClosePopup);
  AddQuestionMenu<ExitGameConfirmationController>(canvas, "ExitGameConfirmation", "UI/ExitGame/Question",
                                                  "UI/Dialog/Yes", &ExitGameConfirmationController::QuitGame,
                                                  "UI/Dialog/No", &ExitGameConfirmationController::ClosePopup);
  AddQuestionMenu<ReviewGamePopupController>(canvas, "ReviewGamePopup", "UI/Review/Question", "UI/Review/Leave",
                                             &ReviewGamePopupController::LeaveReview, "UI/Review/NotNow",
                                             &ReviewGamePopupController::RequestClosePopup);
}

void AddPlainPopups(RectTransform& canvas) {
  {
    // Each popup gets a block of its own, so the repeated names popup, self and card can't be
    // mixed up between them.
    auto& popup = MenuBuilders::AddPopup<OptionsPopupController>(canvas, "OptionsPopup");
    engine::Ref<OptionsPopupController> self(&popup);
    RectTransform& card = Card(popup, {840, 700});
    TermLabel(card, "UI/Options/Title", 80.0f, {800, 160}, {0, 220});
    popup._defaultFocusObject = &CardButton(card, "UI/Options/ResetSave", {0, 20}, [self] {
      if (self) self->ResetSave();
    }).gameObject();
    CardButton(card, "UI/Dialog/Close", {0, -200}, [self] { if (self) self->ClosePopup(); });
  }
  {
    auto& popup = MenuBuilders::AddPopup<ConfirmationPopupController>(canvas, "ConfirmationPopup");
    engine::Ref<ConfirmationPopupController> self(&popup);
    RectTransform& card = Card(popup, {840, 560});
    // The label starts empty and without a LocalizedText, since its wording is supplied through
    // the controller's pointer and not by a fixed term.
    engine::RichText& text = AddLabel(card, "", 60.0f, {760, 280}, {0, 90});
    text.SetColor(kTextColor);
    popup._confirmationTextUI = &text;
    popup._defaultFocusObject = &CardButton(card, "UI/Dialog/Ok", {0, -170}, [self] {
      if (self) self->ClosePopup();
    }).gameObject();
  }
  {
    auto& popup = MenuBuilders::AddPopup<CreditsPopupController>(canvas, "CreditsPopup");
    engine::Ref<CreditsPopupController> self(&popup);
    RectTransform& card = Card(popup, {840, 900});
    TermLabel(card, "UI/Credits/Title", 80.0f, {800, 160}, {0, 320});
    TermLabel(card, "UI/Credits/YouYesYou", 60.0f, {760, 300}, {0, 60});
    popup._defaultFocusObject = &CardButton(card, "UI/Dialog/Close", {0, -300}, [self] {
      if (self) self->ClosePopup();
    }).gameObject();
  }
  {
    auto& popup = MenuBuilders::AddPopup<FeedbackPopupController>(canvas, "FeedbackPopup");
    engine::Ref<FeedbackPopupController> self(&popup);
    RectTransform& card = Card(popup, {840, 760});
    TermLabel(card, "UI/Feedback/Question", 68.0f, {760, 240}, {0, 220});
    // The first answer takes the default focus; the second is added without being recorded in the
    // popup.
    popup._defaultFocusObject = &CardButton(card, "UI/Feedback/Good", {0, 0}, [self] {
      if (self) self->PositiveFeedback();
    }).gameObject();
    CardButton(card, "UI/Feedback/Bad", {0, -200}, [self] { if (self) self->NegativeFeedback(); });
  }
}

// One line of the table below. The term points at a string literal, which lives as long as the
// program, so copying the pointer is enough.
struct RemapRow {
  int actionId;
  const char* term;
};

}  // namespace

// Builds the screen in dependent steps: the viewport, the content inside it, the rows inside that,
// and last the two fixed entries, which are then linked to the last row.
GameMenuControlsController& AddControlsScreen(RectTransform& canvas) {
  using Id = GameInput::InputActionId;
  // The order here is the order on screen and in _remapButtons. The array size has to match the
  // list: too small doesn't compile, and too large leaves zeroed rows whose term is null.
  static constexpr std::array<RemapRow, 13> kRows{{
      {Id::CREATECONVEYOR, "UI/Controls/CreateConveyor"},
      {Id::DELETECONVEYOR, "UI/Controls/DeleteConveyor"},
      {Id::TOGGLEMODE, "UI/Controls/ToggleMode"},
      {Id::SPEEDUP, "UI/Controls/SpeedUp"},
      {Id::UP, "UI/Controls/Up"},
      {Id::DOWN, "UI/Controls/Down"},
      {Id::LEFT, "UI/Controls/Left"},
      {Id::RIGHT, "UI/Controls/Right"},
      {Id::RESET, "UI/Controls/Reset"},
      {Id::UNDO, "UI/Controls/Undo"},
      {Id::REDO, "UI/Controls/Redo"},
      {Id::PREVIOUSWORLD, "UI/Controls/PreviousWorld"},
      {Id::NEXTWORLD, "UI/Controls/NextWorld"},
  }};
  auto& screen = MenuBuilders::AddMenu<GameMenuControlsController>(canvas, "ControlsScreen");
  engine::Ref<GameMenuControlsController> self(&screen);
  RectTransform& window = WindowRect(screen);
  TermLabel(window, "UI/Controls/Title", 96.0f, {900, 160}, {0, 820});

  // The rows scroll inside a masked viewport.
  engine::GameObject& viewportObject = engine::CreateUiObject("Viewport", window);
  auto& viewport = *viewportObject.GetComponent<RectTransform>();
  viewport.SetSizeDelta({780, 1080});
  viewport.SetAnchoredPosition({0, 170});
  // Cuts off whatever part of the content lies outside the viewport.
  viewportObject.AddComponent<engine::RectMask>();
  engine::GameObject& contentObject = engine::CreateUiObject("Content", viewport);
  auto& content = *contentObject.GetComponent<RectTransform>();
  // Anchored and pivoted at the top centre, so y = 0 shows the start of the list and a positive y
  // moves the content up to reveal later rows.
  content.SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
  content.SetPivot({0.5f, 1.0f});
  // Room above the first row and below the last for the margin kept in view.
  const float margin = kRowSize.y * 0.5f + GameMenuControlsController::ENTRY_BUFFER + 20.0f;
  // Thirteen rows have twelve gaps, 12 * 140 = 1680, plus a margin at each end. That is more than
  // the viewport's 1080, so the list has to scroll.
  content.SetSizeDelta({kRowSize.x, kRowSpacing * static_cast<float>(kRows.size() - 1) + 2.0f * margin});
  content.SetAnchoredPosition({0, 0});
  engine::GameObject& rowsObject = engine::CreateUiObject("Rows", content);
  auto& rows = *rowsObject.GetComponent<RectTransform>();
  rows.SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
  // With no height, the object's pivot makes no vertical difference, and it simply marks the line
  // that the rows are counted from, one margin below the content's top.
  rows.SetSizeDelta({kRowSize.x, 0});
  rows.SetAnchoredPosition({0, -margin});
  screen.viewportRect = &viewport;
  screen.contentRect = &content;

  MenuButton* last = nullptr;
  for (const RemapRow& row : kRows) {
    // The click handler is left empty here, because the component it needs can only be added once
    // the entry exists; the listener follows below.
    MenuButton& entry = MenuBuilders::AddListEntry(screen, rows, row.term, {}, kRowSize, kRowSpacing);
    // Relies on the label being the entry's first child and carrying both a LocalizedText and a
    // RichText, so a change to how list entries are built must keep that.
    engine::GameObject& label = entry.transform().GetChild(0)->gameObject();
    // The row writes its own label (and the waiting prompt).
    label.GetComponent<engine::LocalizedText>()->SetEnabled(false);
    auto& remap = entry.gameObject().AddComponent<GameInput::RemapButton>();
    remap.actionId = row.actionId;
    remap.keyTerm = row.term;
    remap.displayText = label.GetComponent<engine::RichText>();
    remap.SetController(screen);
    // The handler points at the row's remap component and not at the screen, so each click starts
    // the remap of its own action.
    engine::Ref<GameInput::RemapButton> remapRef(&remap);
    entry.onClick.AddListener([remapRef] { if (remapRef) remapRef->StartRemap(); });
    screen._remapButtons.emplace_back(&remap);
    last = &entry;
  }

  // Restore defaults and back, below the viewport; they never scroll it.
  engine::Transform* listTransform = window.transform().Find("List");
  // The viewport is 1080 high around y = 170 and so ends at -370; this puts the list 170 further
  // down.
  listTransform->gameObject().GetComponent<RectTransform>()->SetAnchoredPosition({0, -540});
  MenuButton& restore = MenuBuilders::AddMenuEntry(screen, "UI/Controls/RestoreDefaults", [self] {
    if (self) self->RestoreDefaults();
  });
  MenuButton& back = MenuBuilders::AddMenuEntry(screen, "UI/Controls/Back", [self] { if (self) self->ClosePopup(); });
  screen.restoreDefaultsButton = &restore;
  screen.backButton = &back;
  // The rows and these two entries have different parents, so the step between them is set by
  // hand: down from the last row leads to restore, and up from there leads back. Without any rows
  // there is nothing to link.
  if (last) {
    last->navigationInfo.selectOnDown = &restore;
    restore.navigationInfo.selectOnUp = last;
  }
  return screen;
}

void AddDialogs(RectTransform& canvas) {
  AddMenuDialogs(canvas);
  AddPlainPopups(canvas);
}

// Dialogs and controls screen share one canvas and so one sorting order. The screen that
// AddControlsScreen returns isn't needed here; a caller with its own canvas can use that function
// and AddDialogs directly.
void AddDialogsAndControlsScreen(engine::Scene& scene) {
  RectTransform& canvas = AddScreenCanvas(scene, "Menus");
  canvas.gameObject().GetComponent<engine::Canvas>()->sortingOrder = MenuBuilders::kMenuCanvasOrder;
  AddDialogs(canvas);
  AddControlsScreen(canvas);
}

}  // namespace GameScenes
