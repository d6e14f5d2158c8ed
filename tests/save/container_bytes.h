#pragma once
// Save container bytes built by hand for tests: format byte 0, then the
// preference blob and the progress text, each after its 32-bit LE length.

#include <string>

#include "platform/platform_types.h"

namespace testing_support {

inline KWB::Bytes ContainerBytes(const KWB::Bytes& prefs, const std::string& progress) {
  KWB::Bytes out{0};
  for (const KWB::Bytes& blob : {prefs, KWB::Bytes(progress.begin(), progress.end())}) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(blob.size() >> (8 * i)));
    out.insert(out.end(), blob.begin(), blob.end());
  }
  return out;
}

}  // namespace testing_support
