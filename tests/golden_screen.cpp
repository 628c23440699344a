/*
 * Turns rows of a fake host's screen into a gtest result that shows what differs. ScreenIs checks
 * the row count and hands on to ScreenRowsAre, which cuts the wanted rows out of ScreenRows. Both
 * end in RowsAre, which compares raw bytes and uses glyph text only for the message.
 */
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
    // A 0 byte prints as a blank, but Marks compares raw bytes, so a 0 against a space looks alike
    // in both rows and still gets its '^'.
    if (byte == 0)
      text += ' ';
    else
      AppendUtf8(&text, Cp437ToUnicode(byte));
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
  // Without any '^', find_last_not_of gives npos and the + 1 wraps to 0, which leaves an empty
  // string.
  return marks.substr(0, marks.find_last_not_of(' ') + 1);
}

}  // namespace

std::vector<std::string> ScreenRows(const FakeHost& host) {
  std::vector<std::string> rows;
  for (int row = 0; row < 25; ++row) rows.push_back(host.Row(row));
  return rows;
}

::testing::AssertionResult RowsAre(const std::vector<std::string>& actual,
                                   const std::vector<std::string>& expected, int first_number) {
  std::ostringstream diff;
  int differing = 0;
  for (size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
    const bool in_actual = i < actual.size(), in_expected = i < expected.size();
    const std::string shown = in_actual ? actual[i] : std::string();
    const std::string wanted = in_expected ? expected[i] : std::string();
    // A missing row is held as an empty string, so equality alone would let it pass for an
    // expected empty row.
    if (in_actual && in_expected && shown == wanted) continue;
    ++differing;
    diff << "row " << first_number + static_cast<int>(i) << (in_actual ? "" : " (missing)")
         << (in_expected ? "" : " (not expected)") << ":\n"
         << "  expected |" << Readable(wanted) << "|\n"
         << "  actual   |" << Readable(shown) << "|\n"
         << "            " << Marks(wanted, shown) << "\n";
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " row(s) differ:\n" << diff.str();
}

::testing::AssertionResult ScreenRowsAre(const FakeHost& host, int first,
                                         const std::vector<std::string>& expected) {
  std::vector<std::string> rows = ScreenRows(host);
  const size_t begin = std::min<size_t>(std::max(first, 0), rows.size());
  // With `first` 23 and four rows expected, only rows 23 and 24 are cut out; RowsAre then reports
  // 25 and 26 as missing.
  const size_t end = std::min(rows.size(), begin + expected.size());
  return RowsAre(std::vector<std::string>(rows.begin() + begin, rows.begin() + end), expected,
                 first);
}

::testing::AssertionResult ScreenIs(const FakeHost& host,
                                    const std::vector<std::string>& expected) {
  // ScreenRowsAre compares no more rows than it is given, so a short expectation would leave the
  // bottom of the screen unchecked.
  if (expected.size() != 25)
    return ::testing::AssertionFailure()
           << "a screen has 25 rows, the expected one " << expected.size();
  return ScreenRowsAre(host, 0, expected);
}

}  // namespace planx
