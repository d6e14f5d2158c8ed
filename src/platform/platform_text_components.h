#pragma once
// Text components that show platform facts: the build name and the signed-in
// user's name. In PlainText mode they write into the text element on their own
// object; in RichText mode they write nothing.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/text/rich_text.h"

namespace KWB {

enum class TextModeType : std::uint8_t { PlainText = 0, RichText = 1 };

class BuildName : public engine::Component {
 public:
  TextModeType mode = TextModeType::PlainText;
  engine::Ref<engine::RichText> text;

  void Awake() override;
  void Start() override;
};

class ActiveUserNameText : public engine::Component {
 public:
  TextModeType mode = TextModeType::PlainText;
  engine::Ref<engine::RichText> text;

  void Awake() override;
  void OnEnable() override;
};

}  // namespace KWB
