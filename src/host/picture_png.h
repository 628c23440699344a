// A picture of the screen as PNG, drawn by cairo in the layout of
// screen_picture.h: 800 by 500 pixels, a cell 10 by 20.
#pragma once

#include <memory>

#include "host/document.h"
#include "host/document_cairo.h"

namespace planx {

// A writer of one PNG picture of a screen page to the descriptor `fd`
// (which stays the caller's), in the monochrome adapter's look with `mono`.
// Null when `cairo` cannot be loaded. A second page fails the picture.
std::unique_ptr<DocumentWriter> MakePngWriter(CairoLibrary& cairo, bool mono, int fd);

}  // namespace planx
