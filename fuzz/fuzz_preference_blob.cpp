// The preference blob: read on its own and imported into the store as the
// start-up does; whatever the store then holds serialises to a blob that
// reads back whole.
#include <cstddef>
#include <cstdint>

#include "engine/core/log.h"
#include "save/player_prefs_wrapper.h"
#include "save/preference_blob.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetSink([](const engine::LogEntry&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const KWB::Bytes blob(data, data + size);
  KWB::ReadPreferenceBlob(blob);

  KWB::PlayerPrefsWrapper::DeleteAll();
  KWB::PlayerPrefsWrapper::SetBinary(blob, false);
  const KWB::Bytes stored = KWB::PlayerPrefsWrapper::GetBinary();
  const KWB::PreferenceBlob back = KWB::ReadPreferenceBlob(stored);
  if (back.error || !back.warnings.empty()) __builtin_trap();
  if (back.ints.size() != KWB::PlayerPrefsWrapper::AllInts().size() ||
      back.strings.size() != KWB::PlayerPrefsWrapper::AllStrings().size() ||
      back.floats.size() != KWB::PlayerPrefsWrapper::AllFloats().size()) {
    __builtin_trap();
  }
  return 0;
}
