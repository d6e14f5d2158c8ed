// The guidance record: its entries as the game scene reads them, and every
// kind of bad entry left out with an error naming it and the field.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "guidance/guidance_record.h"
#include "guidance/tutorial_base.h"
#include "input/input_action_id.h"

namespace {

class RecordTutorial : public TutorialBase {
 public:
  bool allowManualAdvancement() const override { return false; }

 protected:
  bool ShouldShowTutorial() override { return false; }
};

// Registers two narrative classes that differ in isTutorial, so entries can name either one
// without relying on the game's own classes. The segment cases use TestTutorial, while TestStory
// loads with no segments at all.
class GuidanceRecordTest : public ::testing::Test {
 protected:
  GuidanceRecordTest() {
    NarrativeRegistry::ClassInfo info;
    info.isTutorial = true;
    // Marks values.dependentNarrative as holding the id of another entry. The ghost case and the
    // chain of dependent entries below rest on this; an unmarked value such as world or stage is
    // plain data.
    info.idValues = {"dependentNarrative"};
    // Returning null is enough here because the tests only parse and load records and never ask
    // for a narrative object.
    info.create = [](engine::GameObject&, const GuidanceEntry&, std::string&) -> NarrativeBase* { return nullptr; };
    NarrativeRegistry::Register("TestTutorial", info);
    info.isTutorial = false;
    NarrativeRegistry::Register("TestStory", info);
  }
  // The registry is reached through static calls and outlives the fixture, so both names are taken
  // out again before the next test registers them.
  ~GuidanceRecordTest() override {
    NarrativeRegistry::Unregister("TestTutorial");
    NarrativeRegistry::Unregister("TestStory");
  }
};

// The smallest tutorial entry that loads: an id, a registered class and a Default segment with one
// wording. Tests put it first in the list, which also makes "good" a taken id for whatever
// follows.
const char* kGood = R"({"id": "good", "class": "TestTutorial", "segments": {"Default": [{"term": "T/A"}]}})";

TEST_F(GuidanceRecordTest, AFullEntryReadsEveryField) {
  const GuidanceRecord record = GuidanceRecordLoader::Parse(nlohmann::json::parse(R"({"narratives": [
    {"id": "w1s1", "class": "TestTutorial", "textBox": "worldSelect", "targetView": "WorldSelect",
     "blockDuringLoading": false, "validSimResults": ["None", "Jammed"], "customPriority": 42,
     "referencedActions": ["Undo", "Reset"],
     "segments": {"Default": [{"term": "T/A", "clip": "Audio/a", "toggleTerm": "T/B", "toggleClip": "Audio/b",
                               "yOffset": 12.5}, {"term": "T/C"}],
                  "Mobile": [{"term": "T/D"}]},
     "indicator": {"id": "oven", "anchor": "firstOvenFront"},
     "values": {"world": 1, "stage": 2}}]})"));
  // The streamed front() is evaluated only when the assertion fails, and then the list has at
  // least one error, so it is not called on an empty vector.
  ASSERT_TRUE(record.errors.empty()) << record.errors.front();
  ASSERT_EQ(record.entries.size(), 1u);
  const GuidanceEntry& e = record.entries[0];
  EXPECT_EQ(e.textBox, GuidanceTextBox::WorldSelect);
  EXPECT_EQ(e.targetView, View::WorldSelect);
  EXPECT_FALSE(e.blockDuringLoading);
  EXPECT_EQ(e.validSimResults, (std::vector<SimulationResult>{SimulationResult::None, SimulationResult::Jammed}));
  EXPECT_TRUE(e.setCustomPriority);
  EXPECT_EQ(e.priority, 42);
  // Action names are turned into numeric ids in the order they are listed; the vector comparison
  // would fail on a swap as well as on a wrong id.
  EXPECT_EQ(e.referencedActionIds,
            (std::vector<std::int32_t>{GameInput::InputActionId::UNDO, GameInput::InputActionId::RESET}));
  // Sizes are asserted, not merely expected, because the lines that follow index into the vectors
  // and must not run when an element is absent.
  ASSERT_EQ(e.segments.size(), 2u);
  EXPECT_EQ(e.segments[0].first, SegmentType::Default);
  ASSERT_EQ(e.segments[0].second.size(), 2u);
  EXPECT_EQ(e.segments[0].second[0].toggleClip, "Audio/b");
  EXPECT_FLOAT_EQ(e.segments[0].second[0].yOffset, 12.5f);
  ASSERT_TRUE(e.indicator);
  EXPECT_EQ(e.indicator->anchor, "firstOvenFront");
  // The entry is const, and the const operator[] of nlohmann::json requires the key to exist, so
  // this form of read suits only keys that the text above supplies.
  EXPECT_EQ(e.values["stage"], 2);
}

// Parses kGood alone, which gives none of the optional fields checked here. Changing a default in
// the loader changes the meaning of entries that omit the field, and this test is where that
// shows.
TEST_F(GuidanceRecordTest, DefaultsAreTheNarrativeDefaults) {
  const GuidanceRecord record =
      GuidanceRecordLoader::Parse(nlohmann::json::parse(std::string(R"({"narratives": [)") + kGood + "]}"));
  ASSERT_EQ(record.entries.size(), 1u);
  const GuidanceEntry& e = record.entries[0];
  EXPECT_EQ(e.textBox, GuidanceTextBox::Game);
  EXPECT_EQ(e.targetView, View::Game);
  EXPECT_TRUE(e.blockDuringLoading);
  EXPECT_EQ(e.validSimResults, std::vector<SimulationResult>{SimulationResult::None});
  // The flag tells an omitted priority from a chosen one: the number 0 alone could mean either.
  EXPECT_FALSE(e.setCustomPriority);
  EXPECT_EQ(e.priority, 0);
}

// Each case puts one faulty entry after kGood and expects one error and one surviving entry. This
// shows that a fault neither stops the load nor spills over to its neighbour.
TEST_F(GuidanceRecordTest, EachBadEntryIsLeftOutWithItsErrorAndTheGoodOneLoads) {
  struct Case {
    const char* entry;
    const char* error;  // part of the message
  };
  // An entry with an id is reported by that id. One without is reported by its zero-based
  // position: kGood is #0, so the nameless entry behind it is #1. A new case should hold a single
  // fault, since the loop expects exactly one error.
  const Case cases[] = {
      {R"({"id": "x", "class": "Nope", "segments": {"Default": [{"term": "T"}]}})", "'x': class names an unknown class"},
      {R"({"id": "x", "class": "TestStory", "targetView": "Garden"})", "'x': targetView names an unknown view"},
      {R"({"id": "x", "class": "TestStory", "validSimResults": ["Burnt"]})", "'x': validSimResults names an unknown result"},
      {R"({"id": "x", "class": "TestStory", "referencedActions": ["Jump"]})", "'x': referencedActions names an unknown action"},
      {R"({"id": "good", "class": "TestStory"})", "'good': id is used by an earlier entry"},
      {R"({"id": "x", "class": "TestStory", "values": {"dependentNarrative": "ghost"}})",
       "'x': values.dependentNarrative names an entry that does not exist"},
      {R"({"id": "x", "class": "TestTutorial", "segments": {"Mobile": [{"term": "T"}]}})", "'x': segments has no Default segment"},
      {R"({"id": "x", "class": "TestTutorial", "segments": {"Default": []}})", "'x': segments.Default has no wordings"},
      {R"({"id": "x", "class": "TestTutorial", "segments": {"Default": [{"term": "T"}], "Phone": [{"term": "T"}]}})",
       "'x': segments.Phone names an unknown controller family"},
      {R"({"id": "x", "class": "TestStory", "priorityBucket": 100, "customPriority": 5})",
       "'x': priorityBucket is given together with customPriority"},
      {R"({"id": "x", "class": "TestStory", "priorityBucket": 250})", "'x': priorityBucket is not 0, 100 or 500"},
      {R"({"id": "x", "class": "TestStory", "textBox": "ceiling"})", "'x': textBox names an unknown text box"},
      {R"({"id": "x", "class": "TestStory", "indicator": {"id": "i", "anchor": "moon"}})",
       "'x': indicator has neither a cell nor a known anchor"},
      {R"({"id": "x", "class": "TestStory", "indicator": {"id": "i", "anchor": "stationFront", "station": "Jam"}})",
       "'x': indicator names an unknown station kind \"Jam\""},
      {R"({"class": "TestStory"})", "#1: id is missing"},
      {R"({"id": "x", "class": "TestStory", "blockDuringLoading": "yes"})", "'x': blockDuringLoading is not true or false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    const GuidanceRecord record = GuidanceRecordLoader::Parse(
        nlohmann::json::parse(std::string(R"({"narratives": [)") + kGood + ", " + c.entry + "]}"));
    ASSERT_EQ(record.errors.size(), 1u);
    EXPECT_NE(record.errors[0].find(c.error), std::string::npos) << record.errors[0];
    EXPECT_NE(record.errors[0].find("left out"), std::string::npos);
    ASSERT_EQ(record.entries.size(), 1u);
    EXPECT_EQ(record.entries[0].id, "good");
  }
}

// The faults travel along a chain. The class of a is unknown, so a goes; b names a, which is now
// absent, so b goes; c names b and goes too. That makes three errors, and d, which names nobody,
// is the one entry left.
TEST_F(GuidanceRecordTest, LeavingOutAnEntryAlsoLeavesOutThoseThatDependOnIt) {
  const GuidanceRecord record = GuidanceRecordLoader::Parse(nlohmann::json::parse(R"({"narratives": [
    {"id": "a", "class": "Nope"},
    {"id": "b", "class": "TestStory", "values": {"dependentNarrative": "a"}},
    {"id": "c", "class": "TestStory", "values": {"dependentNarrative": "b"}},
    {"id": "d", "class": "TestStory"}]})"));
  EXPECT_EQ(record.errors.size(), 3u);
  ASSERT_EQ(record.entries.size(), 1u);
  EXPECT_EQ(record.entries[0].id, "d");
}

TEST_F(GuidanceRecordTest, AMissingOrShapelessRecordGivesNoNarratives) {
  // Valid JSON of the wrong shape, an array instead of an object with narratives, is reported as
  // an error in the record rather than thrown to the caller.
  EXPECT_EQ(GuidanceRecordLoader::Parse(nlohmann::json::parse("[1, 2]")).errors.size(), 1u);
  const GuidanceRecord missing = GuidanceRecordLoader::Load("Data/NoSuchGuidance");
  EXPECT_TRUE(missing.entries.empty());
  EXPECT_EQ(missing.errors.size(), 1u);
  const GuidanceRecord shipped = GuidanceRecordLoader::Load();
  EXPECT_TRUE(shipped.errors.empty());
}

// The shipped entries' order on a stage, their placements and the indicators they share.
TEST_F(GuidanceRecordTest, TheShippedRecordPlacesTheStageTutorialsAndNarratives) {
  const GuidanceRecord shipped = GuidanceRecordLoader::Load();
  ASSERT_TRUE(shipped.errors.empty()) << shipped.errors.front();
  // The pointers refer to elements of shipped.entries, so they hold as long as shipped lives and
  // its vector is not changed.
  std::map<std::string, const GuidanceEntry*> byId;
  std::map<std::string, int> classes;
  for (const GuidanceEntry& e : shipped.entries) {
    byId[e.id] = &e;
    ++classes[e.className];
  }
  struct Case {
    const char* id;
    int priority;
    const char* indicator;
  };
  // Lower numbers come first in the queue, so on 1-1 the story at 90 precedes the reminder at 99
  // and the tutorials at 100 to 103. Three of those tutorials carry the same indicator id,
  // oven-front-1-1. An empty string stands for an entry with no indicator.
  for (const Case& c : {Case{"story-1-1", 90, ""}, Case{"reminder-creation", 99, ""},
                        Case{"tutorial-creation", 100, "oven-front-1-1"}, Case{"tutorial-movement", 101, "oven-front-1-1"},
                        Case{"tutorial-path", 102, "oven-front-1-1"}, Case{"tutorial-start", 103, ""},
                        Case{"reminder-around-frosting", 95, "frosting-front-1-2"},
                        Case{"reminder-through-frosting", 95, "frosting-front-1-2"},
                        Case{"tutorial-frosting", 100, "frosting-front-1-2"}, Case{"tutorial-toggler", 100, "splitter-10-1"},
                        Case{"tutorial-speed-up", 100, ""}, Case{"milestone-donuts-delivered", 90, ""}}) {
    SCOPED_TRACE(c.id);
    // Must come before byId[c.id]: on a missing id, operator[] would insert a null pointer, which
    // the next line would dereference.
    ASSERT_TRUE(byId.contains(c.id));
    const GuidanceEntry& e = *byId[c.id];
    EXPECT_EQ(e.priority, c.priority);
    EXPECT_EQ(e.indicator ? e.indicator->id : std::string(), c.indicator);
    // The result of Find is used without a null test because an entry of an unknown class would
    // have left an error, and the record was asserted to have none.
    if (NarrativeRegistry::Find(e.className)->isTutorial) {
      // Collected into a set so that the order of the segments does not matter, while a missing or
      // an additional controller family still fails the comparison.
      std::set<SegmentType> families;
      for (const auto& [type, wordings] : e.segments) families.insert(type);
      EXPECT_EQ(families, (std::set<SegmentType>{SegmentType::Default, SegmentType::Mobile}));
    }
  }
  // A story on the first stage of every world and on 12-12; the frosting reminder on 1-3 and 1-6.
  EXPECT_EQ(classes["BasicStageNarrative"], 13);
  EXPECT_EQ(classes["FrostingReminder"], 2);
  EXPECT_EQ(byId["story-1-1"]->values["demo"], (nlohmann::json{{"world", 1}, {"stage", 1}}));
  EXPECT_EQ(byId["reminder-creation"]->values["dependentNarrative"], "tutorial-creation");
}

}  // namespace
