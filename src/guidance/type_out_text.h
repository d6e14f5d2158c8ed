#pragma once
// TypeOutText: reveals a line of a rich text character by character. Each
// visible character fades in over FADE_RANGE steps, a window of characters
// moving on one character per step at a speed taken from the text-scroll
// setting; the finished line is then held for ENDING_BUFFER before typing
// counts as over (guidance dismisses nothing earlier). Runs on scaled time,
// as a routine of this component.

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class RichText;
}

// Each line break (CR LF, a lone CR or a lone LF) becomes one space.
std::string ReplaceLineBreaks(const std::string& text);

class TypeOutText : public engine::Component {
 public:
  static constexpr int FADE_RANGE = 5;
  static constexpr float MIN_FADE_TIME = 0.01f;  // seconds per step
  static constexpr float MAX_FADE_TIME = 0.12f;
  static constexpr float ENDING_BUFFER = 1.0f;  // seconds

  // Seconds per step for a text-scroll speed (0 slowest, 10 and up fastest).
  static float FadeTime(int scrollSpeed);

  // Typing also before the first line.
  bool isTypingOut = true;
  bool isInEndBuffer = false;

  void SetText(std::string text, bool skipTypeOut);
  // Typing or end buffer → the whole line at once, idle.
  void ForceCompleteText();

  float alpha() const { return _alpha; }
  std::uint8_t byteAlpha() const { return _byteAlpha; }
  engine::RichText* text() { return Text(); }

  void Awake() override;
  void OnDisable() override;

 private:
  engine::RichText* Text();
  void SetWholeAlpha(float alpha);
  engine::Routine TypeOutWork();

  engine::Ref<engine::RichText> _text;
  bool _read = false;
  float _alpha = 1.0f;
  std::uint8_t _byteAlpha = 255;
  engine::RoutineHandle _typeInCo;
};
