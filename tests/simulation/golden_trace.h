#pragma once
// The golden record of a simulation run: everything a run computes (the
// prediction, learned flags, jam candidates, every step's donuts and piece
// state, offending points and every reporter call), written as text so that a
// change to how the simulation computes can be checked byte for byte against
// the record taken before it.
//
// Summary lines stand in the record as they are; the bulky per-step state is
// folded into one digest per block of steps, so a mismatch still names the
// block where the runs part.

#include <string>
#include <vector>

namespace golden {

struct Case {
  std::string name;
  std::string stage;
  std::string layout;  // empty: no player's belts
  int worldNumber = 1;
  int realSteps = 200;
  // The fast-forward and the prediction asked while stopped, after the run.
  bool replays = true;
};

// The record of one case. Never throws: a run the simulation refuses ends
// the record with the failure's message.
std::string Record(const Case& c);

// A corpus file: cases, each "~~ case NAME [world W] [steps N] [noreplays]",
// then "~~ stage", the stage text, optionally "~~ layout" and its text, and
// "~~ expect" with the record.
struct Entry {
  Case c;
  std::string expected;
};
std::vector<Entry> ReadCorpus(const std::string& text);
std::string WriteCorpus(const std::vector<Entry>& entries);

}  // namespace golden
