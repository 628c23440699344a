/*
 * Feeds byte streams to PrinterPaper and compares the resulting pages, written out as one string
 * by Describe, with the expected text. Each table row is a list of jobs, so it can also check what
 * carries over from one job to the next.
 */
#include "host/document_paper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace planx {
namespace {

// The pages as text: lines joined by "|" without their trailing blanks, a
// page's length in brackets, pages joined by " / ".
std::string Describe(const std::vector<PrintedPage>& pages) {
  std::string text;
  for (const PrintedPage& page : pages) {
    if (!text.empty()) text += " / ";
    text += "[" + std::to_string(page.page_length) + "]";
    for (size_t i = 0; i < page.lines.size(); ++i) {
      std::string line = page.lines[i];
      // For a line of blanks the search returns npos, and npos + 1 wraps to 0, so the whole line
      // is erased.
      line.erase(line.find_last_not_of(' ') + 1);
      text += (i == 0 ? "" : "|") + line;
    }
  }
  return text;
}

// The closing line feed matters: with a page length of 2, Lines(3) fills page one at its second
// line feed, and "3" starts page two, which EndJob then completes.
std::string Lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::to_string(i) + "\r\n";
  return text;
}

// Each job is fed to a fresh printer in turn, the job ended after it.
TEST(PrinterPaperTest, StreamBecomesPagesAsAPrinterPrintsIt) {
  // Jobs containing NUL are built with an explicit length, since a plain C string would end there.
  // The literal after "\x1b" is split because C and E are hex digits and would be read as part of
  // the escape.
  struct Case {
    const char* what;
    std::vector<std::string> jobs;
    std::string pages;
  };
  // clang-format off
  const Case cases[] = {
      {"lines", {"AB\r\nCD\r\n"}, "[66]AB|CD"},
      {"carriage return prints over the line", {"AB\rX"}, "[66]XB"},
      {"form feed ends the page", {"A\r\n\fB\r\n"}, "[66]A / [66]B"},
      {"form feed on an empty page does nothing", {"\f\fA\r\n\f"}, "[66]A"},
      {"blank lines are on the page", {"\r\n\r\nC"}, "[66]||C"},
      {"continuous paper: a page per 66 lines", {Lines(67)},
       "[66]" + [] {
         std::string first;
         for (int i = 1; i <= 66; ++i) first += (i == 1 ? "" : "|") + std::to_string(i);
         return first;
       }() + " / [66]67"},
      {"page length command", {"\x1b" "C\x03\r" + Lines(4)}, "[3]1|2|3 / [3]4"},
      {"page length in inches is not taken", {std::string("\x1b" "C\0\x02\r", 5) + "A"},
       "[66]A"},
      {"other escape sequences are dropped", {"\x1b@A\x1b" "EB"}, "[66]AB"},
      {"bell and NUL print nothing", {std::string("A\a\0B", 4)}, "[66]AB"},
      {"past column 80 nothing is printed", {std::string(80, 'x') + "yz\r\nw"},
       "[66]" + std::string(80, 'x') + "|w"},
      {"picture glyphs below 20h are characters", {"\x10\x1e\xdb"}, "[66]\x10\x1e\xdb"},
      {"the page length stays for the next job", {"\x1b" "C\x02\r", Lines(3)},
       "[2]1|2 / [2]3"},
      {"each job starts on a new page", {"A\r\n", "B"}, "[66]A / [66]B"},
      {"a job that prints nothing makes no page", {"\f", std::string(1, '\0'), "B"}, "[66]B"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One printer serves all jobs of a row, so a page length set by the first job still holds in
    // the second, while a new row starts again at 66.
    PrinterPaper paper;
    for (const std::string& job : c.jobs) {
      for (char byte : job) paper.Take(static_cast<uint8_t>(byte));
      paper.EndJob();
    }
    // Nothing takes the pages away between jobs, so the text holds those of the whole row in
    // order.
    EXPECT_EQ(Describe(paper.pages()), c.pages);
  }
}

}  // namespace
}  // namespace planx
