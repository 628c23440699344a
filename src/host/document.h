// The documents that printer targets make of the pages they print: the
// pages as a printer leaves them, and the writer that lays them out in one
// kind of document (a PDF, or a picture of the screen). A writer is handed each page as soon as
// the page is complete, so a document of any length needs the memory of a
// page, not of the document.
#pragma once

#include <string>
#include <vector>

namespace planx {

enum class Paper { kA4, kLetter };

// One page of text in character cells: its lines of code page 437 text (at
// most kColumns characters each, trailing blanks kept; a missing line is a
// blank one), and the number of lines the page is laid out for. A printed
// sheet has the page length in force when it was started; a picture of the
// screen has its 25 lines.
//
// A page of the screen also has the attribute byte of every cell: line by
// line, one byte for each character of `lines` (a missing byte is 07h,
// grey on black). Printed paper has none: black on white.
struct PrintedPage {
  static constexpr int kColumns = 80;
  std::vector<std::string> lines;
  std::vector<std::string> attributes;
  int page_length = 66;
};

// Makes one document from pages handed to it in order. After a failure the
// writer takes no more pages, and Finish reports it.
class DocumentWriter {
 public:
  virtual ~DocumentWriter() = default;

  // Lays out `page` as the next page of the document; false once the
  // document has failed.
  virtual bool AddPage(const PrintedPage& page) = 0;
  // Completes the document and writes what is left of it; false when the
  // document could not be made or written. Called once, last.
  virtual bool Finish() = 0;
  // The errno value of the write that failed, or 0 when the failure was
  // not a write (the library or the font could not be had) or none came.
  virtual int error() const = 0;
};

}  // namespace planx
