#pragma once
// The settings pages' rows, one per setting display, as engine templates: a
// label and the display with its named children, each child a localised word
// (content/Localization/Terms.csv). The pause menu's settings pages place
// them; the settings tests build them too.
//
//   SettingRows::RegisterTemplates();
//   engine::Instantiate(*engine::Templates::Find(SettingRows::RowTemplate("VsyncDisplay")), &page);

#include <string>
#include <string_view>
#include <vector>

class SettingRows {
 public:
  SettingRows() = delete;

  static constexpr float kRowWidth = 520.0f;
  static constexpr float kRowHeight = 36.0f;
  static constexpr float kFontSize = 22.0f;
  // Every row, stacked top down in the order of DisplayNames.
  static constexpr const char* kAllRowsTemplate = "Settings/Rows";

  // The display components' names, one row each.
  static const std::vector<std::string>& DisplayNames();
  // "Settings/Row/" + the display's name.
  static std::string RowTemplate(std::string_view displayName);
  // Registers every row and kAllRowsTemplate; registering again replaces them alike.
  static void RegisterTemplates();
};
