#pragma once
// The checks over a whole content folder: the catalogue's shape, every stage
// text, hint and solution, the order of mechanics, the title, menu and demo
// stages, the committed difficulty report, the world looks and the texts. `glazeworks-stage validate
// --catalogue` prints their problems; the content suite runs each check as
// its own test. One thread (the stage parser keeps static state).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/stage_validation.h"
#include "engine/localization/terms_table.h"

struct StageData;

// One stage of the catalogue, with its texts read from the folder.
struct CatalogueStage {
  std::string name;
  std::int32_t world = 0;  // 0 for the title and the menu
  std::int32_t stage = 0;
  bool demo = false;
  std::string resource;  // "Data/Stages/Stage_1_1"
  std::string text;      // empty when the file is missing
  bool exists = false;
};

struct Catalogue {
  std::filesystem::path root;  // the content folder
  CatalogueStage title;
  CatalogueStage menu;
  std::vector<std::vector<CatalogueStage>> worlds;
  std::vector<std::vector<CatalogueStage>> demoWorlds;
  std::vector<std::string> worldNotes;
  std::vector<std::vector<std::string>> sideBoards;
  bool loaded = false;

  // The stages of the worlds, then those of the demo worlds.
  std::vector<const CatalogueStage*> PlayableStages() const;
};

// Reads "Data/game-data.json" and every stage text it names; problems of the
// file itself go to `problems`.
Catalogue ReadCatalogue(const std::filesystem::path& contentRoot, std::vector<StageProblem>& problems);

// The layout file of a stage under "Data/Hints", "Data/Hints2" or "Data/StageSolutions".
std::filesystem::path LayoutPath(const Catalogue& catalogue, const std::string& folder, const std::string& name);

// The checks, each on its own. Every problem names its stage.
std::vector<StageProblem> CheckShape(const Catalogue& catalogue);
std::vector<StageProblem> CheckValidation(const Catalogue& catalogue);
std::vector<StageProblem> CheckFrames(const Catalogue& catalogue);
std::vector<StageProblem> CheckSolutions(const Catalogue& catalogue);
std::vector<StageProblem> CheckMechanicsOrder(const Catalogue& catalogue);
std::vector<StageProblem> CheckTitleMenuAndDemo(const Catalogue& catalogue);
// The stage table of the achievements names shipped stages, and the layout
// achievements can be earned: Patient, Clockwork, SymmetryisBeautiful on
// 12-5, Lonely (ForeverGrateful is the solutions check).
std::vector<StageProblem> CheckAchievements(const Catalogue& catalogue);
std::vector<StageProblem> CheckDifficulty(const Catalogue& catalogue);
// The world looks: the title's and one per world in file-name order, every
// field known and typed, colours from 0 to 1, every clip a generated sound
// (from the generated content root), four donuts a row, a donut template and
// three teleporter colours.
std::vector<StageProblem> CheckLooks(const Catalogue& catalogue);
// The texts: the terms table has every language below, every term a text in
// each and the same {Name} parameters in each; the world titles (normal and
// demo) and the interruption lines name terms it holds.
inline constexpr const char* LANGUAGES[] = {"English", "French"};
std::vector<StageProblem> CheckTexts(const Catalogue& catalogue);
// The guidance record and the credits record (once shipped) read as JSON and
// name only terms the table holds. Whether the game's loader takes every
// guidance entry is the game's own test.
std::vector<StageProblem> CheckGuidanceAndCredits(const Catalogue& catalogue);
// The terms table of the folder; what its parser refuses goes to `problems`.
engine::TermsTable ReadTermsTable(const Catalogue& catalogue, std::vector<StageProblem>& problems);
// The {Name} parameters of a text, as the localisation answers them.
std::set<std::string> TextParameters(std::string_view text);
// All of them, in that order.
std::vector<StageProblem> CheckCatalogue(const std::filesystem::path& contentRoot);

// The difficulty report: per stage the board, mechanics, flags, solution
// belts, win step, prediction, test step count, most exits first fed in one
// step, the solver's states to its first layout (the budget when none is
// found within it or its layout does not win) and the hashes of the texts;
// per world the minimum, median and maximum of the figures.
constexpr std::uint64_t kReportSolverBudget = 200'000;
// From world 2 on, at most this many stages of a world may be won by the
// solver's first layout within kEasySolverStates.
constexpr std::uint64_t kEasySolverStates = 1'000;
constexpr int kMostEasyStagesPerWorld = 2;
nlohmann::ordered_json BuildReport(const Catalogue& catalogue);
std::filesystem::path ReportPath(const Catalogue& catalogue);
// Problems of a report against the folder's texts (stale hashes) and the curve rules.
std::vector<StageProblem> CheckReport(const Catalogue& catalogue, const nlohmann::json& report);
