#pragma once
// The rich-text component: a Graphic that lays out its text (with colour
// tags) in its rectangle, or from its origin when it has none (text in the 3D
// scene). The layout is rebuilt when text, size or colour change, or on
// ForceMeshUpdate; between rebuilds the game may rewrite the vertices and
// colours in textInfo() (typed-out and waving texts) and push them with
// UpdateVertexData / UpdateGeometry. Only the first maxVisibleCharacters
// characters are drawn. With rendering off the component stops laying itself
// out and draws only what was last pushed (nothing until the first push), so
// another component (a waving text) owns the geometry.

#include <limits>
#include <memory>
#include <string>

#include "engine/localization/localized_text.h"
#include "engine/text/font_asset.h"
#include "engine/text/text_info.h"
#include "engine/text/text_layout.h"
#include "engine/ui/graphic.h"

namespace engine {

class RichText : public Graphic, public ILayoutElement, public ILocalizeTarget {
 public:
  RichText();

  const std::string& text() const { return text_; }
  void SetText(std::string text);
  void SetLocalizedText(const std::string& text) override { SetText(text); }
  void SetColor(glm::vec4 color) override;

  float fontSize() const { return fontSize_; }
  void SetFontSize(float size);
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor alignment);
  bool wordWrapping() const { return wordWrapping_; }
  void SetWordWrapping(bool wrap);
  bool richText = true;
  int maxVisibleCharacters = std::numeric_limits<int>::max();

  std::shared_ptr<FontAsset> font() const { return font_; }
  void SetFont(std::shared_ptr<FontAsset> font);
  // The font's shared material, and this text's own copy (made on first use).
  std::shared_ptr<UiMaterial> fontSharedMaterial() const;
  std::shared_ptr<UiMaterial> fontMaterial();

  // Lays the text out now; vertices return to their rest positions.
  void ForceMeshUpdate();
  const TextInfo& textInfo();
  // The same, for writing vertex positions and colours before a push.
  TextInfo& mutableTextInfo();
  // Pushes edited vertex colours and positions (every mesh, or one).
  void UpdateVertexData();
  void UpdateGeometry(int meshIndex);
  std::uint64_t geometryVersion() const { return geometryVersion_; }

  bool renderingEnabled() const { return renderingEnabled_; }
  void SetRenderingEnabled(bool on);

  float preferredWidth() override;
  float preferredHeight() override;

  void PopulateDraw(UiDrawList& list) override;
  void OnRectTransformDimensionsChange() override { dirty_ = true; }

 private:
  UiRect Box() const;
  void EnsureLayout();
  IGlyphSource* Source() const;

  std::string text_;
  float fontSize_ = 36.0f;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  bool wordWrapping_ = true;
  std::shared_ptr<FontAsset> font_;
  std::shared_ptr<UiMaterial> instanceMaterial_;
  TextInfo info_;
  UiRect laidOutBox_;
  bool dirty_ = true;
  bool renderingEnabled_ = true;
  bool pushedWhileOff_ = false;
  std::uint64_t geometryVersion_ = 0;
};

}  // namespace engine
