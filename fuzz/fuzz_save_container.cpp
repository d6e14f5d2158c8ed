// The save container file as the save tool and the start-up read it: the
// blob table, the preference blob and the progress record; a table read from
// any bytes writes back to bytes that read as the same table.
#include <cstddef>
#include <cstdint>

#include "engine/core/log.h"
#include "platform/console_save_helper.h"
#include "tools/save_report.h"

namespace {

const std::vector<KWB::SaveSlot> kSlots = {{2, false}};

bool SameTable(const KWB::BlobTable& a, const KWB::BlobTable& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t s = 0; s < a.size(); ++s) {
    if (a[s].size() != b[s].size()) return false;
    for (std::size_t i = 0; i < a[s].size(); ++i) {
      const bool aHas = a[s][i] && !a[s][i]->empty();
      const bool bHas = b[s][i] && !b[s][i]->empty();
      if (aHas != bHas || (aHas && *a[s][i] != *b[s][i])) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetSink([](const engine::LogEntry&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const KWB::Bytes file(data, data + size);
  save_tool::Dump(file, kSlots);  // with Check's report

  KWB::BlobTable table = KWB::EmptyTable(kSlots);
  KWB::ReadContainer(file, kSlots, -1, true, table, nullptr, nullptr);
  const KWB::Bytes written = KWB::WriteContainer(table, -1);
  KWB::BlobTable again = KWB::EmptyTable(kSlots);
  KWB::ContainerReadReport report;
  KWB::ReadContainer(written, kSlots, -1, true, again, nullptr, &report);
  if (report.damaged() || !SameTable(table, again)) __builtin_trap();
  return 0;
}
