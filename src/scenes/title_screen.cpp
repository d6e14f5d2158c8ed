/*
 * Builds the title screen as areas spread out in the 3D scene, each with its content and two
 * camera anchors, all under one root that carries the StartManager. AddArea records an area on the
 * manager, and SetDefault later fills in its first button, so that order matters. Entries reach
 * the manager through the functions Call makes. AddCredits hangs the credits roll under the same
 * root, while the build information gets a screen canvas of its own. AddTitleScreen runs the steps
 * and hands the root to the caller's list of view objects.
 */
#include "scenes/title_screen.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/text/world_text.h"
#include "engine/ui/rect_transform.h"
#include "gameplay/templates/stage_template.h"
#include "menus/credits_record.h"
#include "menus/platform_components.h"
#include "menus/start_area_button.h"
#include "menus/start_manager.h"
#include "menus/title_widgets.h"
#include "scenes/scene_parts.h"
#include "scenes/title_parts.h"

namespace GameScenes {
namespace {

using engine::GameObject;
using TitleParts::AddEntry;
using TitleParts::AddText;
using Area = StartAreaType;

// The camera stands this far in front of an area's content; nearer for the large UI.
constexpr float kCameraDistance = 18.0f;
// With the same field of view, 15 instead of 18 makes the content look 18 / 15 = 1.2 times as
// large.
constexpr float kLargeCameraDistance = 15.0f;
// Leaves about half a unit between entries, whose colliders are 1.28 high.
constexpr float kEntrySpacing = 1.8f;
constexpr float kHeaderY = 6.0f;
// Seven settings entries run from here down to -7.2, the eight of the extras to -9.0.
constexpr float kFirstEntryY = 3.6f;

// Where an area lies and how it ties in with the others. `previous` is the area that going back
// leads to, None at the top level; `depth` counts the steps down, 0 for the menu, 1 for settings
// and extras, 2 for the settings pages.
struct AreaLayout {
  Area type;
  glm::vec3 at;  // the content's place, local to the title
  Area previous;
  int depth;
  float fieldOfView = 60.0f;
};

// An area's content object and its two camera anchors, recorded on the manager.
GameObject& AddArea(StartManager& start, const AreaLayout& layout) {
  GameObject& root = start.gameObject();
  engine::Scene& scene = root.scene();
  const std::string name = StartAreaTypeName(layout.type);
  GameObject& content = scene.CreateGameObject("Area" + name, &root.transform());
  content.transform().localPosition = layout.at;
  // The anchors hang under the title root beside the content, not inside it, so hiding or moving
  // the content leaves the camera's places as they are. For settings at x 16 they are (16, 0, -18)
  // and (16, 0, -15).
  GameObject& anchor = scene.CreateGameObject("Anchor" + name, &root.transform());
  anchor.transform().localPosition = layout.at + glm::vec3(0.0f, 0.0f, -kCameraDistance);
  GameObject& large = scene.CreateGameObject("Anchor" + name + "Large", &root.transform());
  large.transform().localPosition = layout.at + glm::vec3(0.0f, 0.0f, -kLargeCameraDistance);
  StartManager::AreaInfo info;
  info.areaType = layout.type;
  info.areaPosition = &anchor;
  info.areaPositionLarge = &large;
  info.areaParent = &content;
  info.previousArea = layout.previous;
  info.fieldOfView = layout.fieldOfView;
  info.areaDepth = layout.depth;
  // Stored without a default button, as the entries do not exist yet. The reference returned is to
  // the content object, so later growth of this list does not affect it.
  start._areas.push_back(info);
  return content;
}

// Finds the area by its type and does nothing when it has not been recorded, so AddArea for that
// area must come first.
void SetDefault(StartManager& start, Area area, StartAreaButton& entry) {
  for (StartManager::AreaInfo& info : start._areas) {
    if (info.areaType == area) info.defaultButton = &entry;
  }
}

// A column of entries from `first` down, under a header when one is given;
// returns them top down.
struct TitleEntry {
  // `name` becomes the object's name and `term` its label, which is translated when it begins with
  // "UI/".
  const char* name;
  const char* term;
  std::function<void()> onClick;
};

std::vector<StartAreaButton*> AddColumn(GameObject& content, Area area, const char* header, glm::vec3 first,
                                        const std::vector<TitleEntry>& entries) {
  if (header) AddText(content, "Header", header, 1.1f, {0.0f, kHeaderY, 0.0f});
  std::vector<StartAreaButton*> column;
  glm::vec3 at = first;
  for (const TitleEntry& entry : entries) {
    column.push_back(&AddEntry(content, area, entry.name, entry.term, at, entry.onClick));
    at.y -= kEntrySpacing;
  }
  // Linking waits until the column is complete, as each entry needs to know its neighbours.
  TitleParts::LinkColumn(column);
  return column;
}

// Binds an operation of the manager, reached through a Ref.
std::function<void()> Call(StartManager& start, void (StartManager::*operation)()) {
  // The entry keeps a Ref instead of a plain reference, so using it after the manager is gone does
  // nothing. The operation is a member pointer, which lets one helper serve every parameterless
  // call.
  return [self = engine::Ref<StartManager>(&start), operation] {
    if (self) (self.get()->*operation)();
  };
}

void AddMenuAreas(StartManager& start) {
  // Start: the press-to-start prompt (never shown on the phone), below the menu.
  GameObject& startArea = AddArea(start, {Area::Start, {0.0f, -16.0f, 0.0f}, Area::None, 0});
  StartAreaButton& startEntry = AddEntry(startArea, Area::Start, "Start", "UI/Title/Start", {0.0f, 0.0f, 0.0f},
                                         Call(start, &StartManager::StartButton));
  SetDefault(start, Area::Start, startEntry);
  start.pressAButton = &AddText(startArea, "PressAButton", "UI/Title/PressToStart", 0.6f, {0.0f, -1.5f, 0.0f}).gameObject();
  // Stands on the same spot as the prompt above, so the two would overlap if both were shown.
  start.thanksForPlayingText =
      &AddText(startArea, "ThanksForPlaying", "UI/Title/ThanksForPlaying", 0.6f, {0.0f, -1.5f, 0.0f}).gameObject();

  // Menu: under the live factory.
  GameObject& menu = AddArea(start, {Area::Menu, {0.0f, 0.0f, 0.0f}, Area::None, 0});
  // A fixed name steps in when the application has no product name, so the title is not left
  // blank.
  AddText(menu, "GameTitle", engine::Application::info().productName.empty() ? "Glazeworks"
                                                                               : engine::Application::info().productName,
          1.4f, {0.0f, 8.8f, -0.5f});
  // No header, as the game's name above takes that place. The entries stand at y -1.0, -2.8, -4.6
  // and -6.4, which leaves room for the welcome line at -8.4.
  std::vector<StartAreaButton*> menuEntries =
      AddColumn(menu, Area::Menu, nullptr, {0.0f, -1.0f, -0.5f},
                {{"Play", "UI/Title/Play", Call(start, &StartManager::PlayButton)},
                 {"Settings", "UI/Title/Settings", Call(start, &StartManager::GoToSettings)},
                 {"Extras", "UI/Title/Extras", Call(start, &StartManager::GoToExtras)},
                 {"Quit", "UI/Title/Quit", Call(start, &StartManager::QuitButton)}});
  // Relies on Quit being the last entry; an entry added after it would get this component instead.
  menuEntries.back()->gameObject().AddComponent<DisableIfNotAllowExit>();
  SetDefault(start, Area::Menu, *menuEntries.front());
  // Welcome and WelcomeBack share one position and go into opposite lists, so that one replaces
  // the other.
  start.enabledForFTUE.push_back(&AddText(menu, "Welcome", "UI/Title/Welcome", 0.5f, {0.0f, -8.4f, -0.5f}).gameObject());
  start.disalbedForFTUE.push_back(
      &AddText(menu, "WelcomeBack", "UI/Title/WelcomeBack", 0.5f, {0.0f, -8.4f, -0.5f}).gameObject());
  GameObject& version = start.gameObject().scene().CreateGameObject("VersionText", &menu.transform());
  auto& line = version.AddComponent<SetVersionText>();
  // The shadow is the same line moved 0.03 right and down, and 0.05 farther from the camera, so it
  // shows behind the main text. Both need the same height to match.
  line.backgroundText = &AddText(version, "Shadow", "", 0.32f, {0.03f, -9.63f, -0.45f});
  line.backgroundText->SetColor({0.1f, 0.1f, 0.2f, 0.8f});
  line.headerText = &AddText(version, "Line", "", 0.32f, {0.0f, -9.6f, -0.5f});

  // Settings and its pages, to the right.
  GameObject& settings = AddArea(start, {Area::Settings, {16.0f, 0.0f, 0.0f}, Area::Menu, 1});
  std::vector<StartAreaButton*> settingsEntries =
      AddColumn(settings, Area::Settings, "UI/Title/Settings", {0.0f, kFirstEntryY, 0.0f},
                {{"Visuals", "UI/Title/Visuals", Call(start, &StartManager::GoToVisuals)},
                 {"Audio", "UI/Title/Audio", Call(start, &StartManager::GoToAudio)},
                 {"Gameplay", "UI/Title/Gameplay", Call(start, &StartManager::GoToGameplay)},
                 {"Accessibility", "UI/Title/Accessibility", Call(start, &StartManager::GoToAccessibility)},
                 {"Controls", "UI/Title/Controls", Call(start, &StartManager::OpenControlsScreen)},
                 {"ClearSave", "UI/Title/ClearSave", Call(start, &StartManager::ClearSave)},
                 {"Back", "UI/Title/Back", Call(start, &StartManager::GoToPreviousArea)}});
  // Back is last in the list and gets the cancel sound in place of the usual one.
  settingsEntries.back()->_soundEffect = SoundEffectType::UICancel;
  SetDefault(start, Area::Settings, *settingsEntries.front());
  // The pages follow settings at the same step of 16 units: x 32, 48, 64 and 80. All of them lead
  // back to settings.
  float pageX = 32.0f;
  for (auto [page, header] : std::vector<std::pair<Area, const char*>>{{Area::Visuals, "UI/Title/Visuals"},
                                                                       {Area::Audio, "UI/Title/Audio"},
                                                                       {Area::Gameplay, "UI/Title/Gameplay"},
                                                                       {Area::Accessibility, "UI/Title/Accessibility"}}) {
    GameObject& content = AddArea(start, {page, {pageX, 0.0f, 0.0f}, Area::Settings, 2});
    // These pages do not go through AddColumn, so they get their header here, at the same height
    // as the other areas.
    AddText(content, "Header", header, 1.1f, {0.0f, kHeaderY, 0.0f});
    SetDefault(start, page,
               TitleParts::AddSettingsRows(content, page, kFirstEntryY, Call(start, &StartManager::GoToPreviousArea)));
    pageX += 16.0f;
  }

  // Extras, to the left.
  GameObject& extras = AddArea(start, {Area::Extras, {-16.0f, 0.0f, 0.0f}, Area::Menu, 1});
  std::vector<StartAreaButton*> extrasEntries =
      AddColumn(extras, Area::Extras, "UI/Title/Extras", {0.0f, kFirstEntryY, 0.0f},
                {{"Credits", "UI/Title/Credits", Call(start, &StartManager::RollCreditsWithReviewPopup)},
                 {"Achievements", "UI/Title/Achievements", Call(start, &StartManager::OpenAchievementPage)},
                 {"MoreGames", "UI/Title/MoreGames", Call(start, &StartManager::MoreGamesButton)},
                 {"FollowUs", "UI/Title/FollowUs", Call(start, &StartManager::TwitterButton)},
                 {"Videos", "UI/Title/Videos", Call(start, &StartManager::YoutubeButton)},
                 {"Photos", "UI/Title/Photos", Call(start, &StartManager::InstagramButton)},
                 {"Website", "UI/Title/Website", Call(start, &StartManager::WebsiteButton)},
                 {"Back", "UI/Title/Back", Call(start, &StartManager::GoToPreviousArea)}});
  // Index 1 is Achievements. This and the range below count positions in the list above and must
  // be changed along with it.
  start._achievementsButton = &extrasEntries[1]->gameObject();
  // Covers MoreGames to Website, the entries that lead out to the web. Credits, Achievements and
  // Back stay out of it.
  for (std::size_t i = 2; i <= 6; ++i) extrasEntries[i]->gameObject().AddComponent<DisableIfNotAllowedWebLinks>();
  extrasEntries.back()->_soundEffect = SoundEffectType::UICancel;
  SetDefault(start, Area::Extras, *extrasEntries.front());
}

// The camera nodes of "Data/Credits" with their lines; the player's name closes the roll.
void AddCredits(StartManager& start) {
  engine::Scene& scene = start.gameObject().scene();
  GameObject& credits = scene.CreateGameObject("Credits", &start.transform());
  // Far below the other areas, the lowest of which is Start at y -16.
  credits.transform().localPosition = {0.0f, -40.0f, 0.0f};
  // Has no offset of its own, so a record's position means the same place under `nodes` as under
  // `credits`. The lines are placed under `credits` and depend on that to stand in front of their
  // node.
  GameObject& nodes = scene.CreateGameObject("CreditNodes", &credits.transform());
  start._creditsParent = &credits;
  start._creditNodeParent = &nodes;
  const std::vector<CreditNodeRecord> records = CreditsRecord::Load();
  for (std::size_t i = 0; i < records.size(); ++i) {
    const CreditNodeRecord& record = records[i];
    GameObject& node = scene.CreateGameObject("Node" + std::to_string(i), &nodes.transform());
    node.transform().localPosition = record.position;
    auto& speed = node.AddComponent<SpeedComponent>();
    speed.Speed = record.speed;
    speed.AchievementToUnlock = record.achievement;
    // The lines stand where the camera looks from the node.
    glm::vec3 at = record.position + glm::vec3(0.0f, 1.5f, kCameraDistance);
    // The first line is a heading, 1.0 tall with 1.6 to the next; the others are 0.55 tall and 0.9
    // apart. For a record at y 0 the lines stand at 1.5, -0.1, -1.0 and so on.
    for (std::size_t line = 0; line < record.lines.size(); ++line) {
      AddText(credits, record.name + "Line" + std::to_string(line), record.lines[line], line == 0 ? 1.0f : 0.55f, at);
      at.y -= line == 0 ? 1.6f : 0.9f;
    }
    // `at` has already moved past the last line, so the name takes the next free place. Without
    // any records there is no name either.
    if (i + 1 == records.size()) {
      auto& name = AddText(credits, "PlayerName", "", 0.9f, at).gameObject().AddComponent<UsernameDisplay>();
      name.InCredits = true;
      // The display writes to the text on its own object, so it is looked up there.
      name.Username = name.gameObject().GetComponent<engine::WorldText>();
    }
  }
}

// The build information: faded in on the title, out elsewhere.
void AddBuildInfo(engine::Scene& scene) {
  // On a screen canvas instead of in the 3D scene, so the line keeps its place while the camera
  // moves between areas.
  engine::RectTransform& canvas = AddScreenCanvas(scene, "TitleBuildInfo");
  engine::RichText& text = AddLabel(canvas, engine::Application::info().productName + " " +
                                                engine::Application::info().version,
                                    28.0f, {1000.0f, 50.0f}, {0.0f, 900.0f});
  canvas.gameObject().AddComponent<BuildInfoController>().buildInfo = &text;
}

}  // namespace

void AddTitleScreen(engine::Scene& scene, std::vector<engine::Ref<engine::GameObject>>& viewObjects) {
  // Has to come before the Find below, which looks up the title stage's template by name.
  StageTemplates::RegisterAll();
  GameObject& root = scene.CreateGameObject("Title");
  // Everything but the build information hangs under this root, so the positions in the helpers
  // above are relative to it and the whole title moves with this one value.
  root.transform().localPosition = {0.0f, kTitleHeight, 0.0f};
  auto& start = root.AddComponent<StartManager>();
  start._stageTemplate = engine::Templates::Find(StageTemplates::TitleStage);
  GameObject& stage = scene.CreateGameObject("TitleStage", &root.transform());
  // Above the menu's entries, which begin at y -1, and below the game's name at 8.8.
  stage.transform().localPosition = {0.0f, 5.0f, 0.0f};
  start._titleStageParent = &stage;
  // The manager must already exist here: this step and the credits both write into its fields.
  AddMenuAreas(start);
  AddCredits(start);
  AddBuildInfo(scene);
  // Appended, so views that other builders have put in the list stay there.
  viewObjects.push_back(engine::Ref<GameObject>(&root));
}

}  // namespace GameScenes
