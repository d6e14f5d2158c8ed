#pragma once
// The stage tool's "simulate" command: plays a stage with a belt layout in the
// factory simulation and prints the outcome as JSON.

#include <string>
#include <vector>

// glazeworks-stage simulate STAGE [--layout LAYOUT] [--steps N] [--trace];
// returns the process exit code.
int SimulateCommand(const std::vector<std::string>& args);
