// Canvas orientation by size, and the components that hide objects by the
// active platform record.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "menus/orientation_switcher.h"
#include "menus/platform_components.h"
#include "tests/menus/menus_fixture.h"

namespace menus_test {
namespace {

using engine::GameObject;

// Builds a canvas with named layout children, gives it sizes and reads which child is active. No
// frame is stepped between a new size and the check, so the switcher has to react to the size
// change itself.
class OrientationTest : public MenusTest {
 protected:
  // Leaves rect and scaler pointing at the newest canvas, so a second call redirects them away
  // from the first.
  GameObject& Canvas(bool withPortrait, bool withTablets) {
    GameObject& go = scene.CreateGameObject("Canvas");
    rect = &go.AddComponent<engine::RectTransform>();
    // A size of 0 x 0 keeps the switcher from choosing a layout until the test gives a real size.
    rect->SetSizeDelta({0, 0});
    scaler = &go.AddComponent<engine::CanvasScaler>();
    for (const char* name : {"Landscape", "Portrait", "LandscapeTablet", "PortraitTablet"}) {
      const std::string n = name;
      // Compares the whole name, so that PortraitTablet is governed by the tablet flag alone.
      if (n == "Portrait" && !withPortrait) continue;
      if (n.find("Tablet") != std::string::npos && !withTablets) continue;
      scene.CreateGameObject(name, &go.transform());
    }
    // Added last, because the switcher checks for its layouts as soon as it is added, and the
    // children and the scaler must be there by then.
    go.AddComponent<OrientationSwitcher>();
    return go;
  }
  // The one active layout's name.
  std::string Active(GameObject& canvas) {
    std::string active;
    for (std::size_t i = 0; i < canvas.transform().childCount(); ++i) {
      GameObject& child = canvas.transform().GetChild(i)->gameObject();
      // Several active layouts are joined, as in Landscape+Portrait, so an overlap fails the
      // comparison instead of passing as its first name.
      if (child.activeSelf()) active += (active.empty() ? "" : "+") + child.name();
    }
    return active;
  }
  engine::RectTransform* rect = nullptr;
  engine::CanvasScaler* scaler = nullptr;
};

struct OrientationCase {
  glm::vec2 size;
  const char* active;
  glm::vec2 referenceResolution;
  float match;
};

TEST_F(OrientationTest, TheCanvasSizeChoosesLayoutReferenceAndMatch) {
  // The shape picks between plain and tablet: 1024 x 768 is 1.33 to 1 and takes the tablet layout,
  // 1280 x 720 is 1.78 to 1 and does not. A square counts as landscape. Reference and match depend
  // on the orientation alone.
  const std::vector<OrientationCase> withTablets = {
      {{1920, 1080}, "Landscape", {1920, 1080}, 0.2f},     {{1080, 1920}, "Portrait", {1080, 1980}, 0.8f},
      {{1024, 768}, "LandscapeTablet", {1920, 1080}, 0.2f}, {{768, 1024}, "PortraitTablet", {1080, 1980}, 0.8f},
      {{900, 900}, "LandscapeTablet", {1920, 1080}, 0.2f},  {{1280, 720}, "Landscape", {1920, 1080}, 0.2f},
  };
  GameObject& canvas = Canvas(true, true);
  EXPECT_EQ(scaler->referenceResolution, glm::vec2(800, 600)) << "0 x 0: nothing applied yet";
  EXPECT_FALSE(game.log.Contains(engine::LogType::Error, "OrientationSwitcher"));
  // The sizes are applied to one canvas in turn, so each row after the first also checks that the
  // layout before it is switched off.
  for (const OrientationCase& c : withTablets) {
    SCOPED_TRACE(std::to_string(c.size.x) + " x " + std::to_string(c.size.y));
    rect->SetSizeDelta(c.size);
    EXPECT_EQ(Active(canvas), c.active);
    EXPECT_EQ(scaler->referenceResolution, c.referenceResolution);
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, c.match);
  }
  rect->SetSizeDelta({0, 0});
  // Landscape is what the last row of the table left active.
  EXPECT_EQ(Active(canvas), "Landscape") << "a size of 0 changes nothing";

  // Without tablet layouts a 4:3 canvas takes the plain layout of its orientation.
  GameObject& plain = Canvas(true, false);
  // rect belongs to the second canvas here, so the first one keeps its size.
  rect->SetSizeDelta({768, 1024});
  EXPECT_EQ(Active(plain), "Portrait");
}

TEST_F(OrientationTest, ACanvasWithoutAPortraitLayoutLogsOnceAndDeactivates) {
  auto reports = [&] {
    // Counts the matching errors over the whole log, so a repeated report shows as 2.
    return std::count_if(game.log.entries().begin(), game.log.entries().end(), [](const engine::LogEntry& e) {
      return e.type == engine::LogType::Error && e.message.find("Landscape or Portrait view missing in OrientationSwitcher") != std::string::npos;
    });
  };
  GameObject& canvas = Canvas(false, false);
  // The canvas is already inactive when the helper returns, without a frame step.
  EXPECT_FALSE(canvas.activeSelf());
  EXPECT_EQ(reports(), 1);
  // A new size and a new activation are the two events that could make the switcher check again.
  // Neither may add a second report.
  rect->SetSizeDelta({1080, 1920});
  canvas.SetActive(true);
  EXPECT_EQ(reports(), 1);
  EXPECT_EQ(scaler->referenceResolution, glm::vec2(800, 600)) << "nothing applied";
}

// Which rows of a settings page stay visible on a record.
std::vector<std::string> Visible(engine::Scene& scene, engine::RectTransform& parent) {
  (void)scene;
  // Each row gets one component of its own, so its visibility depends on that component and the
  // active record. The function also fills in the component's fields where it has any.
  std::vector<std::pair<std::string, std::function<void(GameObject&)>>> rows = {
      {"Quit", [](GameObject& g) { g.AddComponent<DisableIfNotAllowExit>(); }},
      {"Video", [](GameObject& g) { g.AddComponent<DisableIfNoVideoAdjustSupport>(); }},
      {"WebLink", [](GameObject& g) { g.AddComponent<DisableIfNotAllowedWebLinks>(); }},
      {"EngineLogo", [](GameObject& g) { g.AddComponent<DisableIfShouldNotShowEngineLogo>(); }},
      {"Cert", [](GameObject& g) { g.AddComponent<DisableForCert>(); }},
      {"NotOnAndroid", [](GameObject& g) { g.AddComponent<DisableForPlatforms>().platformsToDisableFor = {KWB::Platform::Android}; }},
      {"OnlyAndroid", [](GameObject& g) { g.AddComponent<EnableForPlatform>().TargetPlatform = KWB::Platform::Android; }},
      {"DesktopOnes", [](GameObject& g) {
         g.AddComponent<EnableForPlatforms>().platformsToEnableFor = {KWB::Platform::Windows, KWB::Platform::Linux};
       }},
  };
  std::vector<std::string> visible;
  for (auto& [name, add] : rows) {
    GameObject& row = engine::CreateUiObject(name, parent);
    row.SetActive(false);  // the scene sets the fields before the row is first enabled
    add(row);
    row.SetActive(true);
    // Read straight after enabling, so a component has to hide its row while it is being enabled
    // and not in a later frame.
    if (row.activeSelf()) visible.push_back(name);
  }
  return visible;
}

TEST_F(MenusTest, PlatformComponentsHideRowsByTheActiveRecord) {
  EXPECT_EQ(Visible(scene, *canvas), (std::vector<std::string>{"WebLink", "OnlyAndroid"})) << "the phone's own record";

  KWB::PlatformSpecificProperties desktop;
  desktop.Platform = KWB::Platform::Linux;
  desktop.ShouldAllowExitingGame = true;
  desktop.SupportsAdjustingVideoSettings = true;
  desktop.CanOpenWebBrowser = true;
  // The lambda holds its own copy of the record and returns it when asked, so the local variable
  // need not outlive this test.
  MenuPlatform::SetActiveForTests([desktop] { return desktop; });
  // The call builds new rows, so rows hidden under the first record have no effect here.
  // EngineLogo and Cert are hidden under both records.
  EXPECT_EQ(Visible(scene, *canvas),
            (std::vector<std::string>{"Quit", "Video", "WebLink", "NotOnAndroid", "DesktopOnes"}));
}

}  // namespace
}  // namespace menus_test
