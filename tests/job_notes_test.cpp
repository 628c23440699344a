// The job notes (F9) on small hand-made print files: which lines are
// listed, scrolling through them, the job selection shared with the job
// chart, and printing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/keys.h"
#include "report_builder.h"
#include "scenario.h"

namespace planx {
namespace {

using namespace report_builder;

const std::string kBlankRow(80, ' ');

std::string F9() { return Ext(key::kF9); }
std::string Down() { return Ext(key::kDown); }

// 100 characters: the listing shows the first 78 of them.
const std::string kLongText =
    "Long note 1234567890123456789012345678901234567890123456789012345678901234567890"
    "abcdefghijklmnopqrst";

std::string NotesFile() {
  return Pages({
      Page("JOB NOTES",
           {
               Note('*', "First note: check the permits"),
               Note(' ', "Unflagged activity"),
               "   remark without dates\r\n",
               Note('A', "Any flag character"),
               Note('#', kLongText),
           }),
      Page("JOB OTHER", {Note('*', "Other job's note")}),
  });
}

std::string NoteNumber(int i) {
  return std::string("Note ") + static_cast<char>('0' + i / 10) + static_cast<char>('0' + i % 10);
}

// 25 flagged lines "Note 01" to "Note 25"; rows 4 to 22 show 19 of them.
std::string ManyNotes() {
  std::vector<std::string> lines;
  for (int i = 1; i <= 25; ++i) lines.push_back(Note('*', NoteNumber(i)));
  return Pages({Page("MANY NOTES", lines), Page("AFTER", {Note('*', "not this job")})});
}

std::string NoteRow(char flag, const std::string& text) {
  return ScreenRow({{0, std::string(1, flag)}, {2, text}});
}

class NotesRun {
 public:
  void RunOn(const std::string& report, const std::string& keys) {
    s.WriteFile("DEMO.PRT", report);
    s.host().Type("x" + keys);
    s.Run("DEMO");
  }
  std::string Row(int row) { return s.Row(row); }
  std::string Text(int row, int column, int length) { return s.Text(row, column, length); }
  std::vector<std::string> Printed() { return PrintedRows(s.host().printed[0]); }

  Scenario s;
};

class JobNotesTest : public ::testing::Test, public NotesRun {};

TEST_F(JobNotesTest, ListsTheLinesWithAReferenceFlag) {
  const std::string long_row = NoteRow('#', kLongText.substr(0, 78));
  const struct {
    bool note_all;
    std::vector<std::string> rows;  // from row 4
  } cases[] = {
      {false,
       {NoteRow('*', "First note: check the permits"), NoteRow('A', "Any flag character"),
        long_row}},
      {true,
       {NoteRow('*', "First note: check the permits"), NoteRow(' ', "Unflagged activity"),
        NoteRow('A', "Any flag character"), long_row}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note_all ? "NoteAll on" : "NoteAll off");
    NotesRun r;
    // N on the configuration frame switches NOTE ALL on.
    r.RunOn(NotesFile(), (c.note_all ? Ext(key::kF10) + "N" : "") + F9() + "job n\r");
    EXPECT_EQ(r.Row(0), ScreenRow({{27, "VELDT Schedule Systems"}}));  // the header line
    EXPECT_EQ(r.Row(1), ScreenRow({{0, "NAME       : JOB NOTES"}}));
    EXPECT_EQ(r.Row(2), kBlankRow);
    EXPECT_EQ(r.Row(3), ScreenRow({{0, "Notes:"}}));
    for (int row = 4; row <= 23; ++row) {
      const size_t i = static_cast<size_t>(row - 4);
      EXPECT_EQ(r.Row(row), i < c.rows.size() ? c.rows[i] : kBlankRow) << row;
    }
  }
  NotesRun help;
  help.RunOn(NotesFile(), F9() + "job n\r" + Ext(key::kF1));
  EXPECT_EQ(help.Text(23, 70, 10), "N=Set name");  // the context help of the frame
  EXPECT_EQ(help.Row(4), NoteRow('*', "First note: check the permits"));
}

// A printed page after the first begins with the four heading rows again.
TEST_F(JobNotesTest, PrintedPagesRepeatTheHeadings) {
  // 16 lines a page: the first page ends after 11 rows (the headings count
  // as 5 lines), the second after 4 more below its headings.
  RunOn(ManyNotes(), Ext(key::kF10) + "L16" + F9() + "many\r" + Ext(key::kF2));
  const std::vector<std::string> printed = Printed();
  ASSERT_GE(printed.size(), 16u);
  EXPECT_EQ(printed[10], NoteRow('*', NoteNumber(7)));
  EXPECT_EQ(printed[11], std::string("\f") + '\0' + Row(0));
  for (int row = 1; row <= 3; ++row)
    EXPECT_EQ(printed[static_cast<size_t>(11 + row)], Row(row)) << row;
  EXPECT_EQ(printed[15], NoteRow('*', NoteNumber(8)));
}

TEST_F(JobNotesTest, AJobWithoutFlaggedLinesShowsNoLines) {
  const std::string report = Pages({Page("PLAIN JOB", {Note(' ', "one"), Note(' ', "two")})});
  RunOn(report, F9() + "plain\r");
  EXPECT_EQ(Row(3), ScreenRow({{0, "Notes:"}}));
  for (int row = 4; row <= 22; ++row) EXPECT_EQ(Row(row), kBlankRow) << row;
}

TEST_F(JobNotesTest, Colours) {
  RunOn(NotesFile(), F9() + "job n\r");
  EXPECT_EQ(s.host().Attribute(1, 0), kFormatColour);
  EXPECT_EQ(s.host().Attribute(1, 13), kDataBaseColour);
  EXPECT_EQ(s.host().Attribute(3, 0), kDataBaseColour);
  EXPECT_EQ(s.host().Attribute(4, 0), kDataBaseColour);
  EXPECT_EQ(s.host().Attribute(4, 2), kDataBaseColour);
}

TEST_F(JobNotesTest, Scrolling) {
  const std::string pgdn = Ext(key::kPgDn);
  const std::string pgup = Ext(key::kPgUp);
  const struct {
    std::string keys;
    int first;  // the note on row 4
    int last;   // the note on row 22, 0 for an empty row
  } cases[] = {
      {"", 1, 19},
      {Down(), 2, 20},
      {"\r", 2, 20},
      {Down() + pgup, 1, 19},
      {Down() + Down() + Ext(key::kUp), 2, 20},
      {Down() + Ext(key::kHome), 1, 19},
      {pgdn, 8, 0},  // the page ends: row 22 stays empty
      {pgdn + Down(), 8, 0},
      {pgdn + pgup, 1, 19},
      {Ext(key::kUp), 1, 19},
      {Down() + Ext(key::kRight) + Ext(key::kLeft) + "\t" + Ext(key::kShiftTab) + "JGS+-=x", 2, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys.size());
    NotesRun r;
    r.RunOn(ManyNotes(), F9() + "many\r" + c.keys);
    EXPECT_EQ(r.Row(4), NoteRow('*', NoteNumber(c.first)));
    EXPECT_EQ(r.Row(22), c.last != 0 ? NoteRow('*', NoteNumber(c.last)) : kBlankRow);
    if (c.last == 0) {
      EXPECT_EQ(r.Row(21), NoteRow('*', NoteNumber(25)));
    }
    EXPECT_EQ(r.Row(1), ScreenRow({{0, "NAME       : MANY NOTES"}}));
    EXPECT_EQ(r.Row(3), ScreenRow({{0, "Notes:"}}));
  }
}

TEST_F(JobNotesTest, PrintContinuesToTheEndOfTheJobsPage) {
  // Up after the print scrolls back and prints no more.
  RunOn(ManyNotes(), F9() + "many\r" + Ext(key::kF2) + Ext(key::kUp));
  const std::vector<std::string> printed = Printed();
  ASSERT_EQ(printed.size(), 30u);  // rows 0 to 22, notes 20 to 25, the empty row
  EXPECT_EQ(printed[3], ScreenRow({{0, "Notes:"}}));
  EXPECT_EQ(printed[22], NoteRow('*', NoteNumber(19)));
  for (int i = 20; i <= 25; ++i)
    EXPECT_EQ(printed[static_cast<size_t>(i + 3)], NoteRow('*', NoteNumber(i)));
  EXPECT_EQ(printed[29], kBlankRow);
  EXPECT_EQ(s.host().printer_jobs_ended[0], 1);
  EXPECT_EQ(Row(4), NoteRow('*', NoteNumber(7)));
}

TEST_F(JobNotesTest, F1AndF2WhileTheNameIsAskedFor) {
  RunOn(NotesFile(), F9());
  EXPECT_EQ(Text(1, 65, 12), "ENTER A NAME");
  EXPECT_EQ(Row(2), kBlankRow);
  EXPECT_EQ(Row(5), ScreenRow({{5, "JOB NOTES"}, {45, "JOB OTHER"}}));

  // The frame stays job notes during the search and the name entry.
  NotesRun help;
  help.RunOn(NotesFile(), F9() + Ext(key::kF1) + "job o");
  EXPECT_EQ(help.Text(23, 70, 10), "N=Set name");  // context help, not the help frame
  EXPECT_EQ(help.Text(1, 13, 5), "job o");

  // F2 prints the screen with the name list; nothing follows it, and the
  // name entry goes on with the keys that follow.
  NotesRun print;
  print.RunOn(NotesFile(), F9() + Ext(key::kF2) + "job o\r");
  const std::vector<std::string> printed = print.Printed();
  ASSERT_EQ(printed.size(), 23u);
  EXPECT_EQ(printed[1], ScreenRow({{0, "NAME       :["}, {43, "]"}, {65, "ENTER A NAME"}}));
  EXPECT_EQ(printed[5], ScreenRow({{5, "JOB NOTES"}, {45, "JOB OTHER"}}));
  EXPECT_EQ(print.s.host().printer_jobs_ended[0], 1);
  EXPECT_EQ(print.Row(4), NoteRow('*', "Other job's note"));
}

TEST_F(JobNotesTest, TheJobStaysSelectedForF8AndF9) {
  RunOn(NotesFile(), F9() + "job n\r" + Ext(key::kF8));
  EXPECT_EQ(Text(1, 13, 9), "JOB NOTES");
  EXPECT_EQ(Text(2, 0, 13), "GRAPH START: ");

  NotesRun again;
  again.RunOn(NotesFile(), F9() + "job n\r" + Ext(key::kF4) + F9());
  EXPECT_EQ(again.Row(4), NoteRow('*', "First note: check the permits"));

  // And the job chart's selection goes on to F9.
  NotesRun from_chart;
  from_chart.RunOn(NotesFile(), Ext(key::kF7) + "job o\r" + F9());
  EXPECT_EQ(from_chart.Row(1), ScreenRow({{0, "NAME       : JOB OTHER"}}));
  EXPECT_EQ(from_chart.Row(2), kBlankRow);
  EXPECT_EQ(from_chart.Row(4), NoteRow('*', "Other job's note"));
}

TEST_F(JobNotesTest, NewNameListsTheOtherJob) {
  RunOn(NotesFile(), F9() + "job n\r" + "n" + "job o\r");
  EXPECT_EQ(Row(1), ScreenRow({{0, "NAME       : JOB OTHER"}}));
  EXPECT_EQ(Row(4), NoteRow('*', "Other job's note"));
  EXPECT_EQ(Row(5), kBlankRow);
}

TEST_F(JobNotesTest, HeaderLineEdit) {
  RunOn(ManyNotes(), F9() + "many\r" + "HZ" + Down() + Down());
  EXPECT_EQ(Text(0, 1, 1), "Z");
  EXPECT_EQ(Row(4), NoteRow('*', NoteNumber(2)));  // the second Down went to the list

  // The header line is kept for the other frames.
  NotesRun summary;
  summary.RunOn(ManyNotes(), F9() + "many\r" + "HZ" + Down() + Ext(key::kF4));
  EXPECT_EQ(summary.Text(0, 1, 1), "Z");
}

}  // namespace
}  // namespace planx
