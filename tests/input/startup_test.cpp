// Creation over a saved preference store: the player's remapped controls and
// the controls-version check.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/input/input_system.h"
#include "input/glyph_manager.h"
#include "input/input_action_id.h"
#include "input/input_manager.h"
#include "input/mapping_data_store.h"
#include "settings/settings_manager.h"
#include "tests/save/save_fixture.h"

namespace GameInput::input_test {
namespace {

using engine::InputElement;
using engine::Key;
using engine::LogType;

// Must match the logged text, since two tests rely on its absence and a changed wording would let
// those pass for nothing.
constexpr const char* kMismatch = "Controls version mismatch! Restoring Default!";
// A stored remap is a set of differences from the default map: Undo leaves Z and goes to U. The
// version inside this text is separate from the controls version in the preferences; one test
// stores this same text under version 0.
constexpr const char* kUndoOnU = R"({"version": 1, "maps": [{"controller": "Keyboard", "category": "Default",
  "layout": "Default", "removed": [{"action": "Undo", "element": "Z"}], "added": [{"action": "Undo", "element": "U"}]}]})";

class StartupTest : public KWB::SaveTest {
 protected:
  // ASSERT cannot be used in a constructor because it returns, so EXPECT reports a missing
  // variable and the if keeps a null pointer out of the path.
  StartupTest() {
    // The fixture's own content folder, with the shipped maps beside its catalogue.
    const char* shipped = std::getenv("GLAZEWORKS_CONTENT_DIR");
    EXPECT_NE(shipped, nullptr);
    if (shipped) std::filesystem::copy(std::filesystem::path(shipped) / "Input", content / "Input");
    InputManager::ResetForTests();
    SettingsManager::ResetForTests();
  }
  // Lets go of the managers and the input system while the base fixture is still whole.
  ~StartupTest() override { Quit(); }

  // The game scene's start-up, after the boot has read the save container.
  void StartInput() {
    // The order matters: creating the manager without a live input system throws, and the default
    // maps have to be there before a stored remap can change them.
    system = std::make_unique<engine::InputSystem>(GameActionTable());
    system->LoadDefaultMapsFromContent();
    InputManager::CreateAtGameStart();
  }
  void Quit() {
    // The managers go first, as InputManager is built over the input system that is released last.
    InputManager::ResetForTests();
    SettingsManager::ResetForTests();
    system.reset();
  }
  // Drops the objects in memory before the base fixture restarts, so what a later start finds can
  // only have come through the store.
  void RestartProcess() {
    Quit();
    Restart();
  }
  // Stores the controls version and mapping text as an earlier run left them.
  void StoreControls(int version, const std::string& mappingText) {
    KWB::PlayerPrefsWrapper::SetInt(SettingsManager::KEY_REMAP_VERSION, version);
    KWB::PlayerPrefsWrapper::SetString(USER_MAPPING_DATA_KEY, mappingText);
    // Written out at once, because the restart that follows in the tests would otherwise have
    // nothing to read back.
    KWB::PlayerPrefsWrapper::Save();
  }
  InputElement UndoKey() const {
    auto binding = system->GetFirstElementMapWithAction(system->keyboard(), InputActionId::UNDO);
    // With no binding this returns a default element, so a lost binding shows as a failed
    // comparison and not as a read of an empty optional.
    return binding ? binding->element : InputElement{};
  }

  std::unique_ptr<engine::InputSystem> system;
};

// Version 1 is the current one, so the start must leave the stored text alone and apply it over
// the defaults.
TEST_F(StartupTest, TheCurrentVersionKeepsTheStoredRemap) {
  Boot();
  StoreControls(1, kUndoOnU);
  RestartProcess();
  engine::LogCapture logs;
  StartInput();
  EXPECT_FALSE(logs.Contains(LogType::Info, kMismatch));
  EXPECT_EQ(UndoKey(), InputElement::FromKey(Key::U));
}

TEST_F(StartupTest, AnOldVersionRestoresTheDefaultsOnceAndStoresTheCurrentVersion) {
  Boot();
  StoreControls(0, kUndoOnU);
  RestartProcess();
  {
    // Limited to this block so that the first start's log line cannot be mistaken for one from the
    // second start.
    engine::LogCapture logs;
    StartInput();
    EXPECT_TRUE(logs.Contains(LogType::Info, kMismatch));
  }
  EXPECT_EQ(UndoKey(), InputElement::FromKey(Key::Z));
  EXPECT_FALSE(SettingsManager::ShouldClearRemapping());
  // Restoring in memory is not enough: the stored text must now be the defaults too, or the U
  // binding would return with the next start.
  EXPECT_EQ(KWB::PlayerPrefsWrapper::GetString(USER_MAPPING_DATA_KEY), system->UserMappingDataJson());

  // Both the defaults and the version reached the file: the next start restores nothing.
  RestartProcess();
  engine::LogCapture logs;
  StartInput();
  EXPECT_FALSE(logs.Contains(LogType::Info, kMismatch));
  EXPECT_EQ(KWB::PlayerPrefsWrapper::GetInt(SettingsManager::KEY_REMAP_VERSION), 1);
  EXPECT_EQ(UndoKey(), InputElement::FromKey(Key::Z));
}

TEST_F(StartupTest, ARemapSavedInOneRunIsBoundInTheNext) {
  Boot();
  // This first start also brings the stored version up to date. If it did not, the second start
  // would wipe the remap saved below.
  StartInput();  // a fresh store: version 0, so the defaults
  engine::ControllerMap* keyboard = system->GetMap(engine::ControllerKind::Keyboard, "Default", "Default");
  ASSERT_NE(keyboard, nullptr);
  const engine::ActionElementMap* undo = keyboard->GetFirstElementMapWithAction(InputActionId::UNDO);
  ASSERT_NE(undo, nullptr);
  keyboard->ReplaceElement(undo->id, InputElement::FromKey(Key::U));
  system->SaveUserMappingData();
  // Destroys the input system, so the keyboard and undo pointers from above must not be used past
  // this line.
  RestartProcess();
  StartInput();
  EXPECT_EQ(UndoKey(), InputElement::FromKey(Key::U));
}

TEST_F(StartupTest, DamagedMappingTextGivesTheDefaultsAndALogLine) {
  Boot();
  // The JSON breaks off in the middle, but the controls version is current. The defaults therefore
  // come from the failed parse and not from the version check.
  StoreControls(1, "{\"version\": 1, \"maps\": [");
  RestartProcess();
  engine::LogCapture logs;
  StartInput();
  EXPECT_TRUE(logs.Contains(LogType::Warning, "User mapping data"));
  EXPECT_EQ(UndoKey(), InputElement::FromKey(Key::Z));
}

// The milestone the glyph parameters answer, over a loaded progress record.
TEST_F(StartupTest, DonutCountIsTheDeliveredMilestone) {
  Boot();
  StartInput();
  auto answer = [&] { return GlyphManager::GetParameterValue("DonutCount", *system); };
  // With nothing delivered the answer is already 1000, the lowest milestone. Then 2500 gives 2000,
  // and 12000 gives 10000, so the milestones are not simply each full thousand.
  EXPECT_EQ(answer(), "1000");
  for (int i = 0; i < 2500; ++i) SaveManager::IncrementNumberOfDonutsDelivered();
  EXPECT_EQ(answer(), "2000");
  for (int i = 2500; i < 12000; ++i) SaveManager::IncrementNumberOfDonutsDelivered();
  EXPECT_EQ(answer(), "10000");
}

TEST_F(StartupTest, CreationWithoutALiveInputSystemThrows) {
  // StartInput has not run, so there is no input system to build over. The failed creation must
  // also leave no half-made instance behind, which the next check confirms.
  EXPECT_THROW(InputManager::instance(), std::logic_error);
  EXPECT_FALSE(InputManager::exists());
}

}  // namespace
}  // namespace GameInput::input_test
