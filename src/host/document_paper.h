// The paper of a printer: the printer byte stream (code page 437 text, CR,
// LF, form feed, ESC "C" n, the bell, NUL) interpreted the way a line
// printer does, into pages of 80 columns.
#pragma once

#include <cstdint>
#include <vector>

#include "host/document.h"

namespace planx {

// Bytes in, pages out. It keeps its page length from one job to the next,
// as a printer does until it is switched off.
class PrinterPaper {
 public:
  // The page length of continuous paper at 6 lines per inch, 11 inches.
  static constexpr int kDefaultPageLength = 66;
  static constexpr int kColumns = PrintedPage::kColumns;

  // Interprets one byte of the stream. CR returns to column 0; LF moves to
  // the next line and, past the page length, to a new page; a form feed
  // ends the page (nothing happens when nothing is on it yet); ESC "C" n
  // sets the page length to n lines (ESC "C" 0 m, a length in inches, and
  // every other ESC sequence of two bytes are taken and dropped); the bell
  // and NUL are ignored. Every other byte is a character: it takes the
  // place at the current column, and one past column 80 is dropped.
  void Take(uint8_t byte);

  // The job has ended: the page in hand becomes the last one of the job,
  // when anything is on it. The next job starts on a new page.
  void EndJob();

  // The pages completed since the caller last took them away; the caller
  // takes them as they come, so that they do not pile up.
  std::vector<PrintedPage>& pages() { return pages_; }
  int page_length() const { return page_length_; }

 private:
  enum class Escape { kNone, kCommand, kLength, kInches };
  void NewPage();

  std::vector<PrintedPage> pages_;
  PrintedPage page_;
  bool page_started_ = false;  // a character or a line feed is on page_
  int line_ = 0;
  int column_ = 0;
  int page_length_ = kDefaultPageLength;
  Escape escape_ = Escape::kNone;
};

}  // namespace planx
