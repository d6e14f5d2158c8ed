#pragma once
// The terms table as read from its CSV text: quoted fields may hold commas,
// quotes ("") and line breaks.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TermsTable {
  std::vector<std::string> languages;
  // Term -> one cell per language, in the order of `languages`.
  std::map<std::string, std::vector<std::string>, std::less<>> terms;
};

// Problems (duplicate terms, an unterminated quote) are logged with `source`.
TermsTable ParseTermsTable(std::string_view csv, std::string_view source);

}  // namespace engine
