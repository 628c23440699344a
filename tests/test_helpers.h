// Small text helpers shared by the tests: key bytes of an extended key,
// 80-column rows built from pieces, and the rows of printer output.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace planx {

// Key bytes as the keyboard delivers an extended key: 0, then its scan code.
inline std::string Ext(int scan_code) {
  return std::string(1, '\0') + static_cast<char>(scan_code);
}

// `text` padded with blanks to a row of 80 columns.
inline std::string Row80(const std::string& text) {
  return text + std::string(text.size() < 80 ? 80 - text.size() : 0, ' ');
}

// An 80-column row of blanks with `parts` placed at their columns.
inline std::string ScreenRow(const std::vector<std::pair<int, std::string>>& parts) {
  std::string row(80, ' ');
  for (const auto& [column, text] : parts) row.replace(column, text.size(), text);
  return row;
}

// The rows of printer output, each without its CR LF; bytes after the last
// CR LF are not a row.
inline std::vector<std::string> PrintedRows(const std::string& printed) {
  std::vector<std::string> rows;
  size_t at = 0;
  for (size_t end; (end = printed.find("\r\n", at)) != std::string::npos; at = end + 2)
    rows.push_back(printed.substr(at, end - at));
  return rows;
}

}  // namespace planx
