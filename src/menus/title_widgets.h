#pragma once
// Small components of the title screen and world select: the world arrows
// beside the donut box, the player-name display (and the credits line
// addressed to the player), the version line, and the build-information fade.

#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/text/rich_text.h"
#include "engine/ui/event_system.h"
#include "gameplay/view.h"

enum class WorldSelectButtonType : std::uint8_t { PreviousWorld = 0, NextWorld = 1 };

// A 3D arrow to the previous or next world. It reacts only while it stands
// still, so a click on a sliding box does nothing.
class WorldSelectButton : public engine::Component,
                          public engine::IPointerClickHandler,
                          public engine::IPointerEnterHandler,
                          public engine::IPointerExitHandler {
 public:
  static constexpr glm::vec3 HOVER_SCALE{1.2f, 1.2f, 1.2f};
  static constexpr float HOVER_TRANSITION_DURATION = 0.2f;
  static constexpr const char* OUTLINE_COLOR = "_OutlineColor";
  static constexpr const char* UNDERLAY_COLOR = "_UnderlayColor";
  static constexpr const char* SPECULAR_COLOR = "_SpecularColor";
  static constexpr const char* REFLECT_OUTLINE_COLOR = "_ReflectOutlineColor";

  // Scene content.
  WorldSelectButtonType buttonType = WorldSelectButtonType::NextWorld;
  // Coloured through its own copy of the font material (the shared one is
  // every text's).
  engine::Ref<engine::RichText> textDisplay;

  bool isEnabled() const { return _isEnabled; }
  void OnClick();

  void OnEnable() override;
  void Update() override;
  void OnPointerClick(engine::PointerEventData& e) override;
  void OnPointerEnter(engine::PointerEventData& e) override;
  void OnPointerExit(engine::PointerEventData& e) override;

 private:
  glm::vec3 _previousPosition{0.0f};
  bool _isEnabled = false;
};

// The signed-in player's name; the credits line falls back to a greeting.
class UsernameDisplay : public engine::Component {
 public:
  static constexpr float FIRST_WAIT = 3.0f;
  static constexpr const char* CREDITS_FALLBACK_TERM = "UI/Credits/YouYesYou";

  // Scene content.
  engine::Ref<engine::RichText> Username;
  engine::Ref<engine::RichText> UsernameShadow;
  bool InCredits = false;

  // Not blank, and only ASCII letters, digits, spaces, "(", ")" and "_".
  static bool IsValidName(const std::string& name);
  void UpdateName();

  void OnEnable() override;
  void OnDisable() override;

  // The shared first wait back to not done (tests).
  static void ResetForTests() { _firstWaitDone = false; }

 private:
  void SetTexts(const std::string& text);
  engine::Routine FirstWait();

  static inline bool _firstWaitDone = false;
  std::uint64_t _replacedId = 0;
};

// The version line, written once into both texts.
class SetVersionText : public engine::Component {
 public:
  // Scene content.
  engine::Ref<engine::RichText> headerText;
  engine::Ref<engine::RichText> backgroundText;

  // "v." + build time + "-" + the first 8 characters of the commit + "-" +
  // version + "-" + the studio's build name, then "-" + the platform error
  // code unless it is "OK".
  static std::string VersionLine(const std::string& timestamp, const std::string& hash, const std::string& version,
                                 const std::string& buildName, const std::string& errorCode);
  // The same from the build's resources, the application and the platform.
  static std::string CurrentVersionLine();

  void Awake() override;
};

// Fades the build information in on the start screen and out elsewhere.
class BuildInfoController : public engine::Component {
 public:
  static constexpr float FADE_TIME = 0.4f;

  // Scene content.
  engine::Ref<engine::Graphic> buildInfo;

  void Awake() override;
  void Update() override;

 private:
  float _targetAlpha = 0.0f;
  float _start_alpha = 1.0f;
  float _time = 0.0f;
  View _previousView = View::StartScreen;
};

namespace TitleWidgets {
// The previous and next arrows either side of a donut box, `halfWidth` from its centre.
void AddWorldArrows(engine::GameObject& box, float halfWidth);
}  // namespace TitleWidgets
