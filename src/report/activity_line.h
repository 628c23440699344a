// The layout of an activity line of the print file, and of the date-time
// texts it holds: the one place that names its columns. Every reader of
// activity lines (the reader's test for one, the dates, the span scans, the
// charts and the notes) takes its columns from here.
//
//   columns  0-13  start "MM/DD/YY HH:MM"; column 8 is the start marker
//   column     14  colour column: a non-blank character colours the bar
//   columns 15-28  finish "MM/DD/YY HH:MM"; column 23 is the finish marker
//   column     29  reference flag: a non-blank character marks a note
//   columns 30-    the activity's name (15 columns on the job chart) and its
//                  note (78 columns in the job notes)
//   columns 76-79  the resource amount, four digits ("-" in 76: none)
#pragma once

namespace planx {

// A date-time text "MM/DD/YY HH:MM" (a start, a finish, the graph start).
namespace date_time {
constexpr int kLength = 14;
constexpr int kMonth = 0;
constexpr int kDateSlash1 = 2;
constexpr int kDay = 3;
constexpr int kDateSlash2 = 5;
constexpr int kYear = 6;
constexpr int kDateSeparator = 8;  // the blank between date and time
constexpr int kHour = 9;
constexpr int kColon = 11;
constexpr int kMinute = 12;
}  // namespace date_time

namespace activity_line {
constexpr int kStart = 0;
constexpr int kStartMarker = kStart + date_time::kDateSeparator;  // "*": started
constexpr int kColour = 14;
constexpr int kFinish = 15;
constexpr int kFinishMarker = kFinish + date_time::kDateSeparator;  // "*": finished
constexpr int kReferenceFlag = 29;
constexpr int kName = 30;
constexpr int kChartNameLength = 15;
constexpr int kNoteLength = 78;
constexpr int kAmount = 76;
constexpr int kAmountLength = 4;

constexpr char kMarker = '*';
}  // namespace activity_line

}  // namespace planx
