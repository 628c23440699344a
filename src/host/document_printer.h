// The printer of a document target: the printer byte stream becomes pages
// on paper, and the pages of each print job become one document, streamed
// to its writer page by page as the job prints.
//
// A job's document goes either to a file of its own, which appears whole or
// not at all, or to a file in memory that the caller hands on (the spooler
// reads it).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/document.h"
#include "host/document_paper.h"

namespace planx {

// The file of the `job`th document (from 1) of a target named `path`: the
// first is `path` itself, a later one has "-N" before the extension of the
// file name ("out.pdf", "out-2.pdf", "out-3.pdf"; "notes", "notes-2").
std::string JobDocumentPath(const std::string& path, int job);

// Why `path` cannot take a document, or empty when it can as far as can be
// known before anything is written: a name is given, it is not a folder,
// and its folder exists and is one.
std::string DocumentPathProblem(const std::string& path);

// Makes the writer of one kind of document on the descriptor `fd`, or null
// when it cannot (its library is missing).
using DocumentWriterMaker = std::function<std::unique_ptr<DocumentWriter>(Paper paper, int fd)>;

class DocumentPrinter {
 public:
  // The documents go to the files of JobDocumentPath(`path`, n), or to
  // memory when `path` is empty; `make` makes their writers.
  DocumentPrinter(std::string path, Paper paper, DocumentWriterMaker make);
  ~DocumentPrinter();
  DocumentPrinter(const DocumentPrinter&) = delete;
  DocumentPrinter& operator=(const DocumentPrinter&) = delete;

  // Prints `count` bytes: each page they complete goes to the job's
  // document at once.
  void Take(const uint8_t* bytes, size_t count);

  struct JobDocument {
    bool made = false;  // the job put something on paper
    bool written = true;
    int error = 0;    // when not written: the errno value, or 0 (no library, no font)
    int memory = -1;  // for memory: the document, read from its start; the caller's
  };
  // The job has ended: its last page is printed and its document completed.
  // A file document is moved into place only now, whole; a document that
  // failed leaves no file of its own and the file it would have replaced
  // as it was, and is noted for FailureNotes.
  JobDocument EndJob();
  // Drops what the job in hand has printed: no document comes of it.
  void DropJob();

  // One line for each document that could not be written (the first few,
  // and how many more), for standard error.
  std::string FailureNotes() const;

 private:
  // Opens the job's output and its writer for the first page.
  void StartDocument();
  // Hands the pages on paper to the writer.
  void PassPages();
  // Closes the job's output and forgets the job.
  void CloseOutput();
  // Notes the job's document as not written, for `reason` or, when that is
  // empty, for error_.
  void Note(const std::string& reason);

  static constexpr size_t kMaxNotes = 8;

  // Constant after construction.
  const std::string path_;
  const Paper paper_kind_;
  const DocumentWriterMaker make_;

  PrinterPaper paper_;
  int jobs_ = 0;               // the file documents started so far
  bool started_ = false;       // the job has printed a page
  int fd_ = -1;                // the job's output, when it could be opened
  std::string document_path_;  // file documents: the job's file
  std::string temporary_;      // ... and the file it is written into first
  std::unique_ptr<DocumentWriter> writer_;
  bool failed_ = false;  // the job's document cannot be completed
  int error_ = 0;        // its errno, when known
  std::vector<std::string> notes_;
  int notes_left_out_ = 0;
};

}  // namespace planx
