// glazeworks-save: looks into a save container file without writing it.
//
//   glazeworks-save dump FILE    the container, preferences and progress as JSON
//   glazeworks-save check FILE   what is damaged, if anything
//
// The slots come from the runtime configuration of the content folder
// (--content-dir DIR), else this build's own. Exit codes: 0 fine, 1 damaged
// (dump lists the problems too), 2 the file can't be read (a folder, a
// device), 64 bad usage.
#include <iostream>
#include <string>

#include "engine/core/files.h"
#include "engine/core/resources.h"
#include "platform/kwb_data.h"
#include "tools/save_report.h"

namespace {

constexpr int kUsageError = 64;

int Usage() {
  std::cerr << "usage: glazeworks-save [--content-dir DIR] dump|check FILE\n";
  return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args[0] == "--content-dir") {
    engine::Resources::SetContentRoot(args[1]);
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() != 2 || (args[0] != "dump" && args[0] != "check")) return Usage();

  std::optional<std::string> text = engine::Files::ReadAll(args[1]);
  if (!text) {
    std::cerr << args[1] << ": can't be read\n";
    return 2;
  }
  const KWB::Bytes file(text->begin(), text->end());
  const KWB::BaseRuntimeConfig* config = KWB::BaseRuntimeConfig::Get();
  const std::vector<KWB::SaveSlot> slots =
      config ? config->SaveSlots : KWB::BaseRuntimeConfig::BuildDefault().SaveSlots;

  if (args[0] == "dump") {
    const auto dump = save_tool::Dump(file, slots);
    std::cout << dump.dump(2) << "\n";
    return dump.contains("problems") ? 1 : 0;
  }
  const std::vector<std::string> problems = save_tool::Check(file, slots);
  for (const std::string& p : problems) std::cout << args[1] << ": " << p << "\n";
  if (problems.empty()) std::cout << args[1] << ": ok\n";
  return problems.empty() ? 0 : 1;
}
