// The kinds of document that a printer target makes of its pages
// ("pdf:FILE"): the word before the colon and the writer of the pages.
// Another kind of document is its writer's file and one row of the table in
// document_kinds.cpp.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/document.h"

namespace planx {

class CairoLibrary;

struct DocumentKind {
  // The word of the target, "pdf"; the same word with "-letter" makes Letter
  // pages instead of A4.
  const char* word;
  // A writer of one document on `paper` into the descriptor `fd` (which
  // stays the caller's); null when it cannot be made.
  std::unique_ptr<DocumentWriter> (*make_writer)(CairoLibrary& cairo, Paper paper, int fd);
};

// The kind whose word, or word and "-letter", is `word` (in small letters),
// with its paper in `*paper`; null when `word` names no kind of document.
const DocumentKind* FindDocumentKind(std::string_view word, Paper* paper);

// The kind of document that the spooler is given: PDF.
const DocumentKind& SpoolerDocumentKind();

// The target words of every kind, for messages: "pdf:, pdf-letter:".
std::string DocumentKindWords();

}  // namespace planx
