/*
 * Turns a printer's byte stream into pages with a small state machine: escape_ remembers a command
 * begun by earlier bytes, so a sequence may be split between calls of Take. Finished pages gather
 * in pages_ until the caller removes them.
 */
#include "host/document_paper.h"

#include <utility>

namespace planx {

void PrinterPaper::Take(uint8_t byte) {
  switch (escape_) {
    case Escape::kCommand: escape_ = byte == 'C' ? Escape::kLength : Escape::kNone; return;
    case Escape::kLength:
      escape_ = byte == 0 ? Escape::kInches : Escape::kNone;
      if (byte != 0) page_length_ = byte;
      return;
    case Escape::kInches: escape_ = Escape::kNone; return;
    case Escape::kNone: break;
  }
  switch (byte) {
    case 0x00:
    case 0x07: return;
    case 0x1B: escape_ = Escape::kCommand; return;
    case '\r': column_ = 0; return;
    case '\n':
      if (!page_started_) {
        page_started_ = true;
        page_.page_length = page_length_;
      }
      // With a length of 3, the third line feed makes line_ 3 and ends the page.
      if (++line_ >= page_length_) NewPage();
      return;
    case '\f':
      if (page_started_) NewPage();
      return;
    default: break;
  }
  if (column_ >= kColumns) return;
  if (!page_started_) {
    page_started_ = true;
    page_.page_length = page_length_;
  }
  if (page_.lines.size() <= static_cast<size_t>(line_)) page_.lines.resize(line_ + 1);
  std::string& line = page_.lines[line_];
  // Blanks fill any gap: a character at column 5 of an empty line makes it six long.
  if (line.size() <= static_cast<size_t>(column_)) line.resize(column_ + 1, ' ');
  line[column_++] = static_cast<char>(byte);
}

void PrinterPaper::EndJob() {
  if (page_started_) NewPage();
  column_ = 0;
  escape_ = Escape::kNone;
}

void PrinterPaper::NewPage() {
  pages_.push_back(std::move(page_));
  page_ = PrintedPage{};
  page_started_ = false;
  // column_ is left alone: only CR and EndJob return it to 0.
  line_ = 0;
}

}  // namespace planx
