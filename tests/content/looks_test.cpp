// The looks check over the shipped records, and the faults it must catch, each
// made in a copy of the shipped records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/temp_dir.h"
#include "tools/content_checks.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// Runs the looks check on the shipped records, where it must find nothing, and then once per entry
// of a fault table. Each of those runs copies the records to a temporary folder, changes or
// removes one, and expects an error that names the fault. Describe turns the problem list into the
// failure message for both tests.
std::string Describe(const std::vector<StageProblem>& problems) {
  std::string text;
  for (const StageProblem& p : problems) text += p.stage + ": " + std::string(SeverityName(p.severity)) + ": " + p.text + "\n";
  return text;
}

TEST(ShippedLooks, ThirteenRecordsOfKnownTypedFieldsNamingGeneratedClips) {
  Catalogue catalogue;
  // Setting the root is enough here: the catalogue is not read first, and the faulty copies below
  // are checked the same way.
  catalogue.root = GLAZE_CONTENT_DIR;
  std::vector<StageProblem> problems = CheckLooks(catalogue);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
}

// One row of the fault table. The file is given without its extension, as it serves both for the
// path and for the record name in the reported problem. The change edits the parsed record in
// place; setting it to null asks for the file to be removed.
struct BrokenLook {
  const char* what;
  const char* file;  // the record to change
  std::function<void(ordered_json&)> change;
  const char* expected;  // a part of the error naming it
};
// GoogleTest finds this by its name and argument type, and prints the description in place of the
// object's raw bytes.
void PrintTo(const BrokenLook& broken, std::ostream* os) { *os << broken.what; }

class LooksCheck : public ::testing::TestWithParam<BrokenLook> {};

TEST_P(LooksCheck, ReportsTheFaultOnItsRecord) {
  testing_support::TempDir dir;
  const fs::path folder = dir / "Data/WorldViewData";
  fs::create_directories(folder);
  for (const auto& entry : fs::directory_iterator(fs::path(GLAZE_CONTENT_DIR) / "Data/WorldViewData")) {
    fs::copy_file(entry.path(), folder / entry.path().filename());
  }
  const BrokenLook& broken = GetParam();
  const fs::path file = folder / (std::string(broken.file) + ".json");
  std::ifstream in(file);
  ordered_json record = ordered_json::parse(in);
  // Closed before the same path is removed or written again; some platforms refuse to delete an
  // open file.
  in.close();
  broken.change(record);
  if (record.is_null()) {
    fs::remove(file);
  } else {
    // The temporary stream closes at the end of this statement, so the whole record is on disk
    // before the check reads it.
    std::ofstream(file) << record.dump(2);
  }

  Catalogue catalogue;
  catalogue.root = dir.path();
  std::vector<StageProblem> problems = CheckLooks(catalogue);
  ASSERT_FALSE(problems.empty());
  // One fault, reported once, with at most the missing world it leaves.
  EXPECT_LE(problems.size(), 2u) << Describe(problems);
  bool named = false;
  for (const StageProblem& p : problems) {
    EXPECT_EQ(p.severity, ProblemSeverity::Error) << Describe(problems);
    // The text must appear in a problem filed under the changed record or under the looks as a
    // whole. The same text on another record does not count.
    named = named || ((p.stage == "Data/WorldViewData/" + std::string(broken.file) || p.stage == "looks") &&
                         p.text.find(broken.expected) != std::string::npos);
  }
  EXPECT_TRUE(named) << Describe(problems);
}

// Each change starts from a shipped record and breaks one thing. On an array, erase takes an
// index, so erase(3) leaves a colour with three numbers; on the record it takes the field's name.
// Descriptions must stay distinct after the renaming below, because GoogleTest rejects duplicate
// test names.
INSTANTIATE_TEST_SUITE_P(
    Faults, LooksCheck,
    ::testing::Values(
        BrokenLook{"colour above one", "World04", [](ordered_json& r) { r["colorWalls"][1] = 1.2; },
                   "field colorWalls is not four numbers from 0 to 1"},
        BrokenLook{"colour of three numbers", "World04", [](ordered_json& r) { r["colorCake"].erase(3); },
                   "field colorCake"},
        BrokenLook{"unknown field", "World07", [](ordered_json& r) { r["colourWalls"] = ordered_json::array(); },
                   "unknown field colourWalls"},
        BrokenLook{"missing field", "World07", [](ordered_json& r) { r.erase("fontBoldColor"); },
                   "field fontBoldColor is missing"},
        BrokenLook{"clip not generated", "World09",
                   [](ordered_json& r) { r["partyMusic"] = "Audio/Music/World13Party"; },
                   "names \"Audio/Music/World13Party\", which is not among the generated sounds"},
        BrokenLook{"number as text", "World01", [](ordered_json& r) { r["cloudDensity"] = "0.3"; },
                   "field cloudDensity is not a number"},
        BrokenLook{"unknown particles", "World12", [](ordered_json& r) { r["particleType"] = "Fireworks"; },
                   "field particleType names no particle type"},
        BrokenLook{"unknown topping", "World12", [](ordered_json& r) { r["donutToppings"].push_back("Jam"); },
                   "field donutToppings"},
        BrokenLook{"five donuts a row", "World02", [](ordered_json& r) { r["donutsPerRow"] = 5; }, "donutsPerRow"},
        BrokenLook{"no donut template", "World02", [](ordered_json& r) { r["donuts"] = ordered_json::array(); },
                   "donuts names no template"},
        BrokenLook{"two teleporter colours", "World09",
                   [](ordered_json& r) { r["colorsTeleportStationPortal"].erase(2); }, "colorsTeleportStationPortal"},
        BrokenLook{"world out of range", "World05", [](ordered_json& r) { r["worldNumber"] = 13; },
                   "holds world 13, outside 0 to 12"},
        BrokenLook{"world repeated", "World05", [](ordered_json& r) { r["worldNumber"] = 4; }, "repeats world 4"},
        BrokenLook{"a record missing", "World11", [](ordered_json& r) { r = nullptr; }, "holds 12 looks, not 13"}),
    [](const ::testing::TestParamInfo<BrokenLook>& info) {
      // Test names may hold only letters, digits and underscores, so "no donut template" becomes
      // "no_donut_template". The cast matters because isalnum is undefined for negative char
      // values.
      std::string name = info.param.what;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

}  // namespace
