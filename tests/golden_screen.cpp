#include "golden_screen.h"

#include <algorithm>
#include <sstream>

#include "host/cp437.h"

namespace planx {
namespace {

// A row as a person reads it: each code page 437 byte as its glyph, one
// column each, so that the marks below line up.
std::string Readable(const std::string& row) {
  std::string text;
  for (unsigned char byte : row) {
    if (byte == 0) text += ' ';
    else AppendUtf8(&text, Cp437ToUnicode(byte));
  }
  return text;
}

// '^' under every column where the rows differ, and under the columns that
// only one of them has.
std::string Marks(const std::string& expected, const std::string& actual) {
  const size_t width = std::max(expected.size(), actual.size());
  std::string marks(width, ' ');
  for (size_t column = 0; column < width; ++column) {
    if (column >= expected.size() || column >= actual.size() || expected[column] != actual[column])
      marks[column] = '^';
  }
  return marks.substr(0, marks.find_last_not_of(' ') + 1);
}

}  // namespace

std::vector<std::string> ScreenRows(const FakeHost& host) {
  std::vector<std::string> rows;
  for (int row = 0; row < 25; ++row) rows.push_back(host.Row(row));
  return rows;
}

::testing::AssertionResult RowsAre(const std::vector<std::string>& actual, int first,
                                   const std::vector<std::string>& expected) {
  std::ostringstream diff;
  int differing = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    const int number = first + static_cast<int>(i);
    const bool present = number >= 0 && static_cast<size_t>(number) < actual.size();
    const std::string shown = present ? actual[number] : std::string();
    if (present && shown == expected[i]) continue;
    ++differing;
    diff << "row " << number << (present ? "" : " (missing)") << ":\n"
         << "  expected |" << Readable(expected[i]) << "|\n"
         << "  actual   |" << Readable(shown) << "|\n"
         << "            " << Marks(expected[i], shown) << "\n";
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " row(s) differ:\n" << diff.str();
}

::testing::AssertionResult ScreenRowsAre(const FakeHost& host, int first,
                                         const std::vector<std::string>& expected) {
  return RowsAre(ScreenRows(host), first, expected);
}

::testing::AssertionResult ScreenIs(const FakeHost& host, const std::vector<std::string>& expected) {
  if (expected.size() != 25)
    return ::testing::AssertionFailure() << "a screen has 25 rows, the expected one " << expected.size();
  return ScreenRowsAre(host, 0, expected);
}

}  // namespace planx
