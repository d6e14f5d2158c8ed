/*
 * Makes text wave by shifting each visible character's vertices up and down along a sine. Update
 * redoes the layout and the shift every frame while animating; stopping runs the same pass once
 * with no offset, which puts the characters back.
 */
#include "menus/animate_text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"

engine::RichText* AnimateText::Text() {
  if (!_tm) _tm = gameObject().GetComponent<engine::RichText>();
  return _tm.get();
}

void AnimateText::OnEnable() {
  _amplitude = overrideAmplitude ? amplitudeOverride : DEFAULT_AMPLITUDE;
  _frequency = DEFAULT_FREQUENCY;
  _speed = DEFAULT_SPEED;
  if (autoAnimate) StartAnimating();
}

// Without autoAnimate, the animating state is left as it was for whoever set it.
void AnimateText::OnDisable() {
  if (autoAnimate) StopAnimating();
}

void AnimateText::Update() {
  if (_animating) UpdateText(true);
}

void AnimateText::StartAnimating() {
  _animating = true;
  engine::RichText* text = Text();
  if (!text) return;
  text->ForceMeshUpdate();
  if (disableRender) text->SetRenderingEnabled(false);
}

void AnimateText::SetAnimating(const std::vector<engine::Ref<AnimateText>>& texts, bool on) {
  for (const engine::Ref<AnimateText>& text : texts) {
    if (!text) continue;
    if (on) {
      text->StartAnimating();
    } else {
      text->StopAnimating();
    }
  }
}

void AnimateText::StopAnimating() {
  _animating = false;
  engine::RichText* text = Text();
  if (!text) return;
  if (disableRender) text->SetRenderingEnabled(true);
  UpdateText(false);
}

void AnimateText::UpdateText(bool useOffset) {
  engine::RichText* text = Text();
  if (!text) return;
  // Offsets are added to the vertices, so each pass needs a fresh layout or they would pile up.
  text->ForceMeshUpdate();
  engine::TextInfo& info = text->mutableTextInfo();
  if (info.characterCount == 0 || info.lineInfo.empty()) return;

  const engine::LineInfo& line0 = info.lineInfo[0];
  // The first line's height scales the wave. It stays 0, giving no movement, if the line's
  // character range is invalid.
  float h = 0.0f;
  if (line0.firstCharacterIndex >= 0 && line0.lastCharacterIndex >= line0.firstCharacterIndex &&
      line0.lastCharacterIndex < info.characterCount) {
    h = std::abs(info.characterInfo[static_cast<std::size_t>(line0.lastCharacterIndex)].topRight.y -
                 info.characterInfo[static_cast<std::size_t>(line0.firstCharacterIndex)].bottomLeft.y);
  }

  const double t = engine::Time::fixedUnscaledTime();
  _materialsToUpdate.clear();
  int d = 0;
  for (int i = 0; i < info.characterCount; ++i) {
    const engine::CharacterInfo& ci = info.characterInfo[static_cast<std::size_t>(i)];
    if (!ci.isVisible) continue;
    const int material = ci.materialReferenceIndex;
    if (std::find(_materialsToUpdate.begin(), _materialsToUpdate.end(), material) == _materialsToUpdate.end()) {
      _materialsToUpdate.push_back(material);
    }
    // Each character trails the one before it by _frequency radians. With an amplitude of 0.1 and
    // a line height of 40, the swing is 4 units either way.
    const float offset = useOffset ? _amplitude * h * static_cast<float>(std::sin(t * _speed - _frequency * d)) : 0.0f;
    // Counts visible characters only: in "a b", b has d = 1, so spaces do not break the wave.
    ++d;
    if (material < 0 || material >= static_cast<int>(info.meshInfo.size())) continue;
    std::vector<glm::vec3>& vertices = info.meshInfo[static_cast<std::size_t>(material)].vertices;
    // Each character is a quad of four consecutive vertices.
    for (int k = 0; k < 4; ++k) {
      const auto v = static_cast<std::size_t>(ci.vertexIndex + k);
      if (v < vertices.size()) vertices[v].y += offset;
    }
  }
  // Uploads once per material used, after all its characters have moved.
  for (int material : _materialsToUpdate) text->UpdateGeometry(material);
}
