#pragma once
// Readable names of types and bound functions, for the bus's log lines. They
// come from the compiler's own function signature, so they cost nothing until
// a line is written.

#include <string_view>

namespace EventBusInternal {

constexpr std::string_view SignatureArgument(std::string_view signature, std::string_view key) {
  std::string_view::size_type start = signature.find(key);
  if (start == std::string_view::npos) return signature;
  start += key.size();
  std::string_view::size_type end = signature.find_first_of(";]", start);
  return signature.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

template <typename T>
constexpr std::string_view TypeName() {
  return SignatureArgument(__PRETTY_FUNCTION__, "T = ");
}

template <auto F>
constexpr std::string_view FunctionName() {
  return SignatureArgument(__PRETTY_FUNCTION__, "F = ");
}

// One distinct address per record type: the key of per-type tables and the
// check that a node handed back untyped belongs to the channel's type.
template <typename T>
inline constexpr char kRecordTag = 0;

template <typename T>
constexpr const void* RecordTag() {
  return &kRecordTag<T>;
}

}  // namespace EventBusInternal
