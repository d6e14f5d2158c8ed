#pragma once
// The stage tool's commands over authored content (stage_content_commands.cpp):
//
//   show STAGE [--layout LAYOUT]           the board as the player sees it, with coordinates
//   hints STAGE --solution SOLUTION [--write]
//                                          the two hints the solution yields
//   report --catalogue DIR [--write]       the difficulty report (Data/DifficultyReport.json)
//   validate --catalogue DIR               every content check; problems as "stage: error|warning: text"
//
// Each prints on std::cout and returns the process's exit code: 0 fine, 1
// problems (validate), a solution that does not win (hints) or a report
// that differs from the committed one (report without --write), 2 a file
// that can't be read or parsed, 64 bad usage.

#include <string>
#include <vector>

int ShowCommand(const std::vector<std::string>& args);
int HintsCommand(const std::vector<std::string>& args);
int ReportCommand(const std::vector<std::string>& args);
int ValidateCatalogueCommand(const std::string& contentRoot);
