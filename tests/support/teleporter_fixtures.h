#pragma once
// Two stages with several teleporter exits whose first test runs play without
// the pass-through flag they learn: the simulation tests and the gameplay
// scenarios pin what a first start predicts and plays on them. The grid's belt
// cells (I, J, U, *) are laid as the player's belts; the rest is the stage.

#include <string>
#include <string_view>

namespace testing_support {

// Ends WrongDonutNotInUI at step index 10.
inline constexpr const char* kTeleporterFixtureA =
    "WinOrder: 3; Plain\n"
    "BlankSpacesBetweenNewDonuts: 1\n"
    "TeleportIds: 0, 1, 1, 0, 0, 1\n"
    "p-LUUl-\n"
    "+*---e'\n"
    "--I----\n"
    "-'I\"u--\n"
    "-------\n";
// Won at step index 15.
inline constexpr const char* kTeleporterFixtureB =
    "WinOrder: 1; Plain\n"
    "BlankSpacesBetweenNewDonuts: 1\n"
    "TeleportIds: 0, 1, 1, 0, 0, 1, 1\n"
    "-%--LUl\n"
    "---5*lI\n"
    "-IIII\"u\n"
    "-p-U---\n"
    "-'III\"*\n"
    "-------\n"
    "-------\n";

// The stage of a fixture: its belt cells left empty.
inline std::string WithoutBelts(std::string text) {
  const std::size_t grid = text.find('\n', text.find("TeleportIds")) + 1;
  for (std::size_t i = grid; i < text.size(); ++i) {
    if (std::string_view("IJU*").find(text[i]) != std::string_view::npos) text[i] = '-';
  }
  return text;
}

}  // namespace testing_support
