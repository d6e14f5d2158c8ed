// Every setting row on a real GL frame (offscreen driver, no display): each
// row's label and value must be drawn. The picture is kept when
// GLAZEWORKS_SCREENSHOT_DIR names a folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/files.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/gl_ui_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/window/window.h"
#include "settings/setting_rows.h"
#include "tests/settings/settings_fixture.h"

namespace settings_test {
namespace {

// The canvas geometry below is computed in these pixels, taking one canvas unit as one pixel.
constexpr int kWidth = 540;
constexpr int kHeight = 960;

class SettingRowsScreenshot : public SettingsTest {
 protected:
  // The last argument keeps a driver that is already set in the environment. It has to run before
  // a window is opened.
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }

  // The pixels of the last frame that are brighter than the background, in a box from the bottom left.
  int LitPixels(int x0, int y0, int x1, int y1) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(window->renderer().ReadPixels(w, h, rgba));
    int lit = 0;
    // The box is cut to the frame, so a row that lies partly outside counts its visible part
    // alone.
    for (int y = std::max(y0, 0); y < std::min(y1, h); ++y) {
      for (int x = std::max(x0, 0); x < std::min(x1, w); ++x) {
        const std::size_t i = (static_cast<std::size_t>(h - 1 - y) * w + x) * 4;
        // The three channels must sum to more than 384, an average above 128, which the dark blue
        // background does not reach.
        lit += (rgba[i] + rgba[i + 1] + rgba[i + 2]) > 3 * 128 ? 1 : 0;
      }
    }
    return lit;
  }

  // Declared before the UI renderer, which uses this window's renderer, so it is destroyed after
  // it.
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::gl::GlUiRenderer> ui;
};

TEST_F(SettingRowsScreenshot, EveryRowShowsItsLabelAndAValue) {
  const char* content = std::getenv("GLAZEWORKS_CONTENT_DIR");
  ASSERT_NE(content, nullptr);
  std::optional<std::string> terms = engine::Files::ReadAll(std::filesystem::path(content) / "Localization/Terms.csv");
  ASSERT_TRUE(terms);
  // Drops terms loaded earlier, so the labels come from the content folder's table.
  engine::Localization::Reset();
  ASSERT_TRUE(engine::Localization::LoadTermsFromText(*terms, "Terms.csv"));
  ASSERT_TRUE(engine::Localization::SetCurrentLanguage("English"));

  window = engine::Window::Open(engine, {"settings rows", kWidth, kHeight, false, false});
  ASSERT_NE(window, nullptr) << "no GL context: is SDL_VIDEODRIVER=offscreen available?";
  ui = std::make_unique<engine::gl::GlUiRenderer>(engine, window->renderer());
  ASSERT_TRUE(ui->ok());
  engine::GameObject& camera = scene().CreateGameObject("Camera");
  camera.transform().localPosition = {0, 0, -10};
  camera.AddComponent<engine::Camera>().backgroundColor = engine::Color(0.1f, 0.1f, 0.2f, 1);
  engine::GameObject& canvas = scene().CreateGameObject("Canvas");
  canvas.AddComponent<engine::RectTransform>();
  canvas.AddComponent<engine::Canvas>();

  // Stored before the rows are made, since the displays read their value when enabled.
  KWB::PlayerPrefsWrapper::SetInt(SettingsManager::KEY_MUSIC_VOLUME, 9);
  AddManager();
  SettingRows::RegisterTemplates();
  engine::Instantiate(*engine::Templates::Find(SettingRows::kAllRowsTemplate), &canvas.transform());
  engine.StepFrames(2);

  const int rows = static_cast<int>(SettingRows::DisplayNames().size());
  // The rows form one block centred in the window, so its top edge is half the block above the
  // middle. Twenty rows of 40 would start at 480 + 400 = 880.
  const int top = kHeight / 2 + static_cast<int>(SettingRows::kRowHeight) * rows / 2;
  const int left = (kWidth - static_cast<int>(SettingRows::kRowWidth)) / 2;
  // The label is looked for in the left 55 percent of a row and the value in the rest.
  const int split = left + static_cast<int>(SettingRows::kRowWidth * 0.55f);
  for (int i = 0; i < rows; ++i) {
    SCOPED_TRACE(SettingRows::DisplayNames()[static_cast<std::size_t>(i)]);
    // Row 0 is at the top, and each further row lies one row height lower.
    const int y1 = top - static_cast<int>(SettingRows::kRowHeight) * i;
    const int y0 = y1 - static_cast<int>(SettingRows::kRowHeight);
    EXPECT_GT(LitPixels(left, y0, split, y1), 30) << "label";
    // The limit is lower than for the label because a value can be as short as one digit.
    EXPECT_GT(LitPixels(split, y0, left + static_cast<int>(SettingRows::kRowWidth), y1), 10) << "value";
  }

  if (const char* folder = std::getenv("GLAZEWORKS_SCREENSHOT_DIR")) {
    EXPECT_TRUE(window->Screenshot((std::filesystem::path(folder) / "setting_rows.png").string()));
  } else {
    // Without a folder the picture goes to the test's own directory, so taking it is tested either
    // way.
    EXPECT_TRUE(window->Screenshot((dir / "setting_rows.png").string()));
  }
}

}  // namespace
}  // namespace settings_test
