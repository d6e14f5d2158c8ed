#pragma once
// Puts the translation of a term into a text on the same object (any
// component implementing ILocalizeTarget), and again whenever the game
// re-localises or the language changes. A missing term leaves the text as
// authored.

#include <string>

#include "engine/core/component.h"

namespace engine {

class ILocalizeTarget {
 public:
  virtual ~ILocalizeTarget() = default;
  virtual void SetLocalizedText(const std::string& text) = 0;
};

class LocalizedText : public Component {
 public:
  LocalizedText() = default;
  explicit LocalizedText(std::string term) : term_(std::move(term)) {}

  const std::string& term() const { return term_; }
  // Localises at once when enabled.
  void SetTerm(std::string term);
  // Writes the translation into the target; false when the term is missing or
  // the object has no target.
  bool OnLocalize(bool force = false);
  const std::string& lastLanguage() const { return lastLanguage_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::string term_;
  std::string lastLanguage_;
};

}  // namespace engine
