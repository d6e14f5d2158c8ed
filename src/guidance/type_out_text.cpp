/*
 * Types a line by raising the alpha of its characters on a mesh that is laid out in full from the
 * start, so the text doesn't reflow while it appears. SetText stops a running routine, stores the
 * line and either shows it whole or starts TypeOutWork. A valid _typeInCo marks a run in progress,
 * end buffer included, so the ways out of a run clear it together with the two flags and restore
 * the authored alpha.
 */
#include "guidance/type_out_text.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/text/rich_text.h"
#include "settings/settings_manager.h"

std::string ReplaceLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      // Skips the LF of a CR LF pair so that it yields one space; two separate LFs still yield
      // two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += ' ';
    } else if (text[i] == '\n') {
      out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

// Speed 0 gives 0.12 s, speed 5 gives 0.01 + 0.11 * 0.5 = 0.065 s, and 10 or more gives 0.01 s.
float TypeOutText::FadeTime(int scrollSpeed) {
  const float t = std::clamp(1.0f - static_cast<float>(scrollSpeed) / 10.0f, 0.0f, 1.0f);
  return MIN_FADE_TIME + (MAX_FADE_TIME - MIN_FADE_TIME) * t;
}

engine::RichText* TypeOutText::Text() {
  if (!_read) {
    // Set before the lookup, so a missing rich text is logged once. Reading once also matters for
    // the alpha: a later read could pick up the 0 that TypeOutWork sets and make it the target.
    _read = true;
    _text = gameObject().GetComponent<engine::RichText>();
    if (_text) {
      _alpha = _text->alpha();
      _byteAlpha = _alpha >= 1.0f ? 255 : static_cast<std::uint8_t>(std::max(0.0f, _alpha) * 255.0f);
    } else {
      engine::Log::Error("Guidance", "Typed text '" + gameObject().name() + "' has no rich text");
    }
  }
  return _text.get();
}

void TypeOutText::Awake() { Text(); }

void TypeOutText::OnDisable() {
  // The engine stops the routine with the component; the line stays whole.
  if (_typeInCo.valid()) {
    _typeInCo = {};
    isTypingOut = false;
    isInEndBuffer = false;
    SetWholeAlpha(_alpha);
  }
}

void TypeOutText::SetWholeAlpha(float alpha) {
  engine::RichText* text = Text();
  if (!text) return;
  glm::vec4 color = text->color();
  color.a = alpha;
  text->SetColor(color);
}

void TypeOutText::SetText(std::string line, bool skipTypeOut) {
  if (!SettingsManager::uiStandardSize()) line = ReplaceLineBreaks(line);
  // The old routine has to stop before the text changes, since its character positions belong to
  // the old line.
  if (_typeInCo.valid()) StopRoutine(_typeInCo);
  _typeInCo = {};
  engine::RichText* text = Text();
  if (text) text->SetText(std::move(line));
  // A routine can't run on a disabled or inactive object, so the line is then shown whole.
  const bool canRun = enabled() && gameObject().activeInHierarchy();
  if (skipTypeOut || !SettingsManager::IsTextScrollEnabled() || !text || !canRun) {
    SetWholeAlpha(_alpha);
    isTypingOut = false;
  } else {
    isTypingOut = true;
    _typeInCo = StartRoutine(TypeOutWork());
  }
  isInEndBuffer = false;
}

void TypeOutText::ForceCompleteText() {
  if (!_typeInCo.valid()) return;
  StopRoutine(_typeInCo);
  _typeInCo = {};
  isTypingOut = false;
  isInEndBuffer = false;
  SetWholeAlpha(_alpha);
}

engine::Routine TypeOutText::TypeOutWork() {
  engine::RichText& text = *Text();
  SetWholeAlpha(0.0f);
  // Builds the mesh now, so the character count and vertex colours read below belong to the new
  // line.
  text.ForceMeshUpdate();
  // Colour tags bring their own alpha: every character starts from 0.
  for (engine::MeshInfo& mesh : text.mutableTextInfo().meshInfo) {
    for (auto& color : mesh.colors32) color.a = 0;
  }
  text.UpdateVertexData();
  const int count = text.textInfo().characterCount;

  const float fadeTime = FadeTime(SettingsManager::GetScrollTextSpeed());
  // At least 1, or a faint authored alpha would never finish.
  const int increment = std::max(1, static_cast<int>(std::max(_alpha, static_cast<float>(_byteAlpha) / FADE_RANGE)));
  // Characters from start to current are fading. current moves on by one per step, and start
  // follows as characters finish.
  int current = 0;
  int start = 0;

  // Looking at one vertex is enough, because the loop below writes the same alpha to the four
  // corners.
  auto complete = [&](const engine::TextInfo& info, const engine::CharacterInfo& c) {
    const auto& colors = info.meshInfo[static_cast<std::size_t>(c.materialReferenceIndex)].colors32;
    return colors[static_cast<std::size_t>(c.vertexIndex)].a >= _byteAlpha;
  };
  // Spaces and other characters without a quad are left out; waiting for them to reach full alpha
  // would keep the loop from ending.
  auto drawable = [](const engine::TextInfo& info, const engine::CharacterInfo& c) {
    if (!c.isVisible || c.materialReferenceIndex < 0 ||
        c.materialReferenceIndex >= static_cast<int>(info.meshInfo.size())) {
      return false;
    }
    const auto& colors = info.meshInfo[static_cast<std::size_t>(c.materialReferenceIndex)].colors32;
    return c.vertexIndex >= 0 && static_cast<std::size_t>(c.vertexIndex) + 4 <= colors.size();
  };
  auto allComplete = [&](const engine::TextInfo& info) {
    for (int i = 0; i < info.characterCount; ++i) {
      const engine::CharacterInfo& c = info.characterInfo[static_cast<std::size_t>(i)];
      if (drawable(info, c) && !complete(info, c)) return false;
    }
    return true;
  };

  while (count > 0 && !allComplete(text.textInfo())) {
    engine::TextInfo& info = text.mutableTextInfo();
    const int last = std::min(current, info.characterCount - 1);
    int completed = 0;
    for (int i = std::max(start, 0); i <= last; ++i) {
      const engine::CharacterInfo& c = info.characterInfo[static_cast<std::size_t>(i)];
      if (!drawable(info, c)) continue;
      auto& colors = info.meshInfo[static_cast<std::size_t>(c.materialReferenceIndex)].colors32;
      const auto v = static_cast<std::size_t>(c.vertexIndex);
      // For a target of 255 the increment is 255 / 5 = 51, so a character is done in five steps.
      // For 127 it is 25, which reaches 125 after five steps, and the cap makes the sixth 127.
      const auto raised = static_cast<std::uint8_t>(std::min<int>(colors[v].a + increment, _byteAlpha));
      for (std::size_t k = 0; k < 4; ++k) colors[v + k].a = raised;
      if (raised >= _byteAlpha) ++completed;
    }
    // Undrawable characters aren't counted, so start can lag behind a space. Finished characters
    // visited again do count, which lets it catch up.
    start += completed;
    text.UpdateVertexData();
    current = std::min(current + 1, info.characterCount - 1);
    co_await engine::WaitForSeconds(fadeTime);
  }

  // The text's own colour still has the alpha 0 from the start, and a later mesh rebuild would use
  // it.
  SetWholeAlpha(_alpha);
  isInEndBuffer = true;
  co_await engine::WaitForSeconds(ENDING_BUFFER);
  _typeInCo = {};
  isTypingOut = false;
  isInEndBuffer = false;
}
