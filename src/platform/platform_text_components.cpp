/*
 * Fills text elements with the build name or the active user's name. Both components look up a
 * missing text element in Awake, before they write to it. The build name is written once in Start,
 * while the user name is read again on every enable.
 */
#include "platform/platform_text_components.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "platform/console_helper.h"
#include "platform/kwb_data.h"
#include "platform/utilities.h"

namespace KWB {

void BuildName::Awake() {
  if (mode == TextModeType::PlainText && !text) text = engine::Ref<engine::RichText>(GetComponent<engine::RichText>());
}

void BuildName::Start() {
  if (mode != TextModeType::PlainText) return;
  const KWBData* data = KWBData::Get();
  std::string shown;
  // A missing data record and a blank name end the same way: a warning naming this object, and a
  // visible placeholder.
  if (data && !Utilities::IsNullOrWhiteSpace(data->BuildName)) {
    shown = data->BuildName;
  } else {
    engine::Log::Warning("KWB", "No build name set! (" + gameObject().name() + ")");
    shown = "NO BUILD NAME";
  }
  if (text) text->SetText(shown);
}

void ActiveUserNameText::Awake() {
  if (mode == TextModeType::PlainText && !text) text = engine::Ref<engine::RichText>(GetComponent<engine::RichText>());
}

void ActiveUserNameText::OnEnable() {
  if (mode == TextModeType::PlainText && text) text->SetText(ConsoleHelper::ActiveUserName());
}

}  // namespace KWB
