/*
 * Splits CSV text into rows, then reads the first row as languages and the later ones as terms.
 * The header decides which columns count, and cells are stored in that order, so a language's
 * index also finds its cell.
 */
#include "engine/localization/terms_table.h"

#include "engine/core/log.h"

namespace engine {
namespace {

std::vector<std::vector<std::string>> ParseCsv(std::string_view text, std::string_view source) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string cell;
  bool quoted = false;
  // Tells a blank line, which yields no row, from a row whose cells are all empty, such as a lone
  // comma or "".
  bool any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"') {
        // A doubled quote stands for one: "say ""hi""" reads as say "hi".
        if (i + 1 < text.size() && text[i + 1] == '"') {
          cell += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        cell += c;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
      any = true;
    } else if (c == ',') {
      row.push_back(std::move(cell));
      cell.clear();
      any = true;
    } else if (c == '\n' || c == '\r') {
      // CR LF counts as one line break.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (any || !cell.empty()) {
        row.push_back(std::move(cell));
        rows.push_back(std::move(row));
      }
      row.clear();
      cell.clear();
      any = false;
    } else {
      cell += c;
      any = true;
    }
  }
  if (quoted) Log::Warning("Localization", std::string(source) + ": a quoted field is not closed; its row is kept as read");
  // The last row may end without a line break.
  if (any || !cell.empty()) {
    row.push_back(std::move(cell));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

TermsTable ParseTermsTable(std::string_view csv, std::string_view source) {
  if (csv.starts_with("\xEF\xBB\xBF")) csv.remove_prefix(3);
  TermsTable table;
  auto rows = ParseCsv(csv, source);
  if (rows.empty()) return table;
  // Column 0 holds the terms; unnamed language columns are skipped.
  std::vector<std::size_t> columns;
  for (std::size_t c = 1; c < rows[0].size(); ++c) {
    if (rows[0][c].empty()) continue;
    table.languages.push_back(rows[0][c]);
    columns.push_back(c);
  }
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    if (row.empty() || row[0].empty()) continue;
    if (table.terms.contains(row[0])) {
      Log::Warning("Localization", std::string(source) + ": term " + row[0] + " appears twice; the first is kept");
      continue;
    }
    std::vector<std::string> cells;
    // Short rows are padded so that GetTranslation can index by language without a range check.
    // With the header Key,English,,French the columns are 1 and 3, and the row Hi,Hello stores
    // "Hello" and "".
    for (std::size_t c : columns) cells.push_back(c < row.size() ? row[c] : std::string());
    table.terms.emplace(row[0], std::move(cells));
  }
  return table;
}

}  // namespace engine
