/*
 * Answers from the test override when one is set, and otherwise from the compiled constant.
 */
#include "platform/phone_build.h"

namespace KWB {
namespace {
std::optional<bool>& TestOverride() {
  static std::optional<bool> phone;
  return phone;
}
}  // namespace

bool IsPhoneBuild() { return TestOverride().value_or(kPhoneBuild); }

void SetPhoneBuildForTests(std::optional<bool> phone) { TestOverride() = phone; }

}  // namespace KWB
