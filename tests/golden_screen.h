// Golden screens: whole rows of a screen (or of printer output) compared as
// text, with a failure that shows each differing row, expected above actual,
// and the differing columns marked.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/fake_host.h"

namespace planx {

// The 25 rows of the last screen the host showed, 80 code page 437 bytes each.
std::vector<std::string> ScreenRows(const FakeHost& host);

// `actual` equals `expected`, row for row. In the failure message the rows
// are numbered from `first_number` (the screen row of the first one).
::testing::AssertionResult RowsAre(const std::vector<std::string>& actual,
                                   const std::vector<std::string>& expected, int first_number = 0);

// Rows `first`, `first` + 1, ... of the last screen shown are `expected`.
::testing::AssertionResult ScreenRowsAre(const FakeHost& host, int first,
                                         const std::vector<std::string>& expected);

// The whole last screen shown is `expected` (25 rows of 80 columns).
::testing::AssertionResult ScreenIs(const FakeHost& host, const std::vector<std::string>& expected);

}  // namespace planx
