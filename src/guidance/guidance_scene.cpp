/*
 * Builds the guidance part of a scene in three passes. The first makes each narrative on an
 * inactive object and fills its shared fields, and for tutorials also the segments and the
 * indicator. The second runs the link functions of the classes, which need the finished id map,
 * and the third activates the objects. The Built value is filled on the way and serves as the
 * lookup table: narratives by id for linking, indicators by id for sharing.
 */
#include "guidance/guidance_scene.h"

#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/renderer.h"
#include "engine/text/rich_text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "guidance/advance_click_catch.h"
#include "guidance/narrative_base.h"
#include "guidance/narrative_display_controller.h"
#include "guidance/narrative_manager.h"
#include "guidance/tutorial_base.h"
#include "guidance/tutorial_indicator.h"
#include "guidance/type_out_text.h"

namespace GuidanceScene {
namespace {

constexpr const char* kTag = "Guidance";
constexpr glm::vec2 kBoxSize{960.0f, 300.0f};
constexpr float kFontSize = 48.0f;

// Dereferences without a check, so the object must already have a RectTransform.
engine::RectTransform& Rect(engine::GameObject& go) { return *go.GetComponent<engine::RectTransform>(); }

engine::RichText& AddText(engine::RectTransform& parent, const std::string& name, glm::vec2 size, glm::vec2 position,
                          glm::vec4 color, float fontSize) {
  engine::GameObject& go = engine::CreateUiObject(name, parent);
  engine::RectTransform& rect = Rect(go);
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition(position);
  engine::RichText& text = go.AddComponent<engine::RichText>();
  text.SetFontSize(fontSize);
  text.SetAlignment(engine::TextAnchor::MiddleCenter);
  text.SetColor(color);
  // Keeps the text out of raycasts, so that a label does not take the pointer from the button or
  // catcher it lies over.
  text.raycastTarget = false;
  return text;
}

engine::RectTransform& AddCanvas(engine::Scene& scene) {
  engine::GameObject& canvasObject = scene.CreateGameObject("Guidance Canvas");
  // Added first because the function returns this component through Rect, which needs it to exist.
  canvasObject.AddComponent<engine::RectTransform>();
  engine::CanvasScaler& scaler = canvasObject.AddComponent<engine::CanvasScaler>();
  scaler.referenceResolution = {1080, 1920};
  scaler.matchWidthOrHeight = 0.5f;
  canvasObject.AddComponent<engine::Canvas>().sortingOrder = TEXT_BOX_CANVAS_ORDER;
  return Rect(canvasObject);
}

// Keeps the record's order of segments, since the first one of a family wins. Clips are loaded
// here, so missing ones are reported while the scene is built and not when the line is played.
std::vector<TutorialSegment> MakeSegments(const GuidanceEntry& entry) {
  auto load = [](const std::string& path) { return LoadClip(path); };
  std::vector<TutorialSegment> segments;
  for (const auto& [type, wordings] : entry.segments) {
    TutorialSegment segment;
    segment.segmentType = type;
    for (const GuidanceWording& w : wordings) {
      TutorialSegmentData data;
      data.term = w.term;
      data.narrationClip = load(w.clip);
      // Follows the toggle term alone: an entry with a toggle clip but no toggle term still gets
      // its clip loaded, yet the flag stays false.
      data.differentToggleNarrative = !w.toggleTerm.empty();
      data.toggleOnTerm = w.toggleTerm;
      data.toggleOnNarrationClip = load(w.toggleClip);
      data.yOffset = w.yOffset;
      segment.segmentDatas.push_back(std::move(data));
    }
    segments.push_back(std::move(segment));
  }
  return segments;
}

TutorialIndicator& IndicatorFor(engine::Scene& scene, engine::Transform& parent, Built& built,
                                const GuidanceIndicatorPlacement& placement) {
  // Entries that name the same indicator id share one object, and the first placement holds. If
  // one entry puts "oven" at cell [2, 0] and a later one at [3, 0], both get the indicator at [2,
  // 0]. An emptied reference counts as absent, and a new indicator replaces it in the map.
  if (auto it = built.indicators.find(placement.id); it != built.indicators.end() && it->second) return *it->second;
  engine::GameObject& holder = scene.CreateGameObject("Indicator " + placement.id, &parent, false);
  engine::GameObject& pointer = scene.CreateGameObject("Pointer", &holder.transform(), false);
  engine::SpriteRenderer& sprite = pointer.AddComponent<engine::SpriteRenderer>();
  // Alpha 0 makes the pointer start out fully transparent; its object is also left inactive here,
  // unlike the holder.
  sprite.color = engine::Color(1.0f, 0.85f, 0.3f, 0.0f);
  sprite.size = {0.8f, 0.8f};
  TutorialIndicator& indicator = holder.AddComponent<TutorialIndicator>();
  indicator.indicator = &pointer;
  indicator.placement = placement;
  // The holder is activated only after its pointer and placement are set, so the component never
  // wakes without them.
  holder.SetActive(true);
  built.indicators[placement.id] = &indicator;
  return indicator;
}

}  // namespace

std::shared_ptr<const engine::AudioClip> LoadClip(const std::string& path) {
  if (path.empty()) return nullptr;
  std::shared_ptr<const engine::AudioClip> clip = engine::AudioClip::Load(path);
  if (!clip) engine::Log::Warning(kTag, "Narration clip '" + path + "' is missing: the line has no voice");
  return clip;
}

engine::GameObject& AddTextBox(engine::RectTransform& canvas, const std::string& name, float anchoredY) {
  engine::GameObject& box = engine::CreateUiObject(name, canvas);
  engine::RectTransform& rect = Rect(box);
  // Both anchors sit at the bottom centre of the canvas, so anchoredY is measured up from its
  // bottom edge.
  rect.SetAnchorMin({0.5f, 0.0f});
  rect.SetAnchorMax({0.5f, 0.0f});
  rect.SetSizeDelta(kBoxSize);
  rect.SetAnchoredPosition({0.0f, anchoredY});
  box.AddComponent<engine::CanvasGroup>();
  engine::Image& background = box.AddComponent<engine::Image>();
  background.shape = engine::ImageShape::RoundedRectangle;
  background.cornerRadius = 36.0f;
  background.SetColor({0.16f, 0.09f, 0.13f, 0.82f});
  background.raycastTarget = false;

  // Leaves 80 units spare across and 60 down: a 960 by 300 box gets 880 by 240 of text.
  const glm::vec2 textSize = kBoxSize - glm::vec2(80.0f, 60.0f);
  engine::RichText& shadow = AddText(rect, "Shadow", textSize, {4.0f, -4.0f}, {0.0f, 0.0f, 0.0f, 0.6f}, kFontSize);
  engine::RichText& text = AddText(rect, "Text", textSize, {0.0f, 0.0f}, {1.0f, 0.97f, 0.92f, 1.0f}, kFontSize);
  TypeOutText& typed = text.gameObject().AddComponent<TypeOutText>();
  TypeOutText& typedShadow = shadow.gameObject().AddComponent<TypeOutText>();

  engine::GameObject& button = engine::CreateUiObject("Advance Button", rect);
  Rect(button).SetAnchorMin({1.0f, 0.0f});
  Rect(button).SetAnchorMax({1.0f, 0.0f});
  Rect(button).SetSizeDelta({80.0f, 80.0f});
  Rect(button).SetAnchoredPosition({-50.0f, 40.0f});
  engine::RichText& buttonShadow = AddText(Rect(button), "Shadow", {80, 80}, {3, -3}, {0, 0, 0, 0.6f}, 40.0f);
  engine::RichText& buttonText = AddText(Rect(button), "Label", {80, 80}, {0, 0}, {1, 1, 1, 1}, 40.0f);
  button.SetActive(false);

  engine::GameObject& catcher = engine::CreateUiObject("Advance Click Catch", rect);
  // Anchors at opposite corners with a zero size delta stretch the catcher over the whole box,
  // whatever size that has.
  Rect(catcher).SetAnchorMin({0.0f, 0.0f});
  Rect(catcher).SetAnchorMax({1.0f, 1.0f});
  Rect(catcher).SetSizeDelta({0.0f, 0.0f});
  // An invisible image: it draws nothing but gives clicks something to hit, so its raycastTarget
  // is not switched off as the background's is.
  catcher.AddComponent<engine::Image>().SetColor({0.0f, 0.0f, 0.0f, 0.0f});
  catcher.AddComponent<AdvanceClickCatch>();
  catcher.SetActive(false);

  NarrativeDisplayController& display = box.AddComponent<NarrativeDisplayController>();
  display.typeOutText = &typed;
  display.shadowTypeOutText = &typedShadow;
  display.text = &text;
  display.shadowText = &shadow;
  display.removeManualRagging = true;
  display.advanceButton = &button;
  display.advanceButtonText = &buttonText;
  display.advanceButtonShadow = &buttonShadow;
  display.advanceClickCatch = &catcher;
  box.SetActive(false);
  return box;
}

Built Build(engine::Scene& scene, const GuidanceRecord& record) {
  Built built;
  engine::GameObject& managerObject = scene.CreateGameObject("NarrativeManager");
  built.manager = &managerObject.AddComponent<NarrativeManager>();

  engine::RectTransform& canvas = AddCanvas(scene);
  // Under the board in the phone window; world select's lower still, below its box.
  built.gameTextBox = &AddTextBox(canvas, "Game Text Box", 430.0f);
  built.worldSelectTextBox = &AddTextBox(canvas, "World Select Text Box", 260.0f);

  engine::GameObject& narratives = scene.CreateGameObject("Narratives");
  for (const GuidanceEntry& entry : record.entries) {
    const NarrativeRegistry::ClassInfo* info = NarrativeRegistry::Find(entry.className);
    // No map entry is made for it, so the later passes pass it over too.
    if (!info || !info->create) continue;  // the loader checked; a class unregistered since is skipped
    engine::GameObject& object = scene.CreateGameObject("Narrative " + entry.id, &narratives.transform(), false);
    std::string error;
    NarrativeBase* narrative = info->create(object, entry, error);
    // A message in error rejects the entry even if a component was returned. Leaving before the
    // map is written means no other entry can link to the destroyed object.
    if (!narrative || !error.empty()) {
      engine::Log::Error(kTag, "Guidance entry '" + entry.id + "': " +
                                   (error.empty() ? std::string("its class made no narrative") : error) +
                                   "; the entry is left out");
      engine::Destroy(object);
      continue;
    }
    // Set after create, so these values replace whatever the class wrote to the shared fields.
    narrative->narrativeObject =
        entry.textBox == GuidanceTextBox::Game ? built.gameTextBox : built.worldSelectTextBox;
    narrative->targetView = entry.targetView;
    narrative->blockDuringLoading = entry.blockDuringLoading;
    narrative->validSimResults = entry.validSimResults;
    narrative->setCustomPriority = entry.setCustomPriority;
    // One priority number goes to one of two fields and the other is zeroed: 100 without the
    // custom flag gives bucket 100 and custom 0, with it bucket 0 and custom 100.
    narrative->priorityBucket = entry.setCustomPriority ? 0 : entry.priority;
    narrative->customPriority = entry.setCustomPriority ? entry.priority : 0;
    narrative->referencedActionIds = entry.referencedActionIds;
    // Decided by the component's real type, not by isTutorial; for other narratives the entry's
    // segments and indicator are ignored.
    if (auto* tutorial = dynamic_cast<TutorialBase*>(narrative)) {
      tutorial->segments = MakeSegments(entry);
      if (entry.indicator) {
        tutorial->tutorialIndicator = &IndicatorFor(scene, narratives.transform(), built, *entry.indicator);
      }
    }
    // Ids must be unique: the map holds one narrative per id, and only those in it are activated.
    built.narratives[entry.id] = narrative;
  }
  // Links by id once every narrative exists, then woken.
  for (const GuidanceEntry& entry : record.entries) {
    const NarrativeRegistry::ClassInfo* info = NarrativeRegistry::Find(entry.className);
    auto it = built.narratives.find(entry.id);
    // The whole map is passed, so an entry may refer to one that comes later in the record.
    if (info && info->link && it != built.narratives.end() && it->second) info->link(*it->second, entry, built.narratives);
  }
  // Wakes them in the map's string order, not the record's: "w1s10" comes before "w1s2".
  for (auto& [id, narrative] : built.narratives) {
    if (narrative) narrative->gameObject().SetActive(true);
  }
  return built;
}

Built Build(engine::Scene& scene) { return Build(scene, GuidanceRecordLoader::Load()); }

}  // namespace GuidanceScene
