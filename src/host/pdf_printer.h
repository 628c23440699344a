// Pages as PDF: the document writer of the printer targets that make a PDF.
// Each page is laid out in DejaVu Sans Mono, which has the box, block and
// plot glyphs, and goes to the descriptor as soon as it is drawn.
#pragma once

#include <memory>

#include "host/document.h"
#include "host/document_cairo.h"

namespace planx {

// A PDF document written to the descriptor `fd` (which stays the caller's),
// one PDF page per page on `paper`: 66 lines (or the page length, when that
// is more) fill the height within half-inch margins, and the 80 columns are
// centred. Null when `cairo` cannot be loaded.
std::unique_ptr<DocumentWriter> MakePdfWriter(CairoLibrary& cairo, Paper paper, int fd);

}  // namespace planx
