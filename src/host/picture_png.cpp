/*
 * Draws one page of text as a PNG picture with Cairo, cell by cell, into an image in memory.
 * AddPage does the drawing, and nothing reaches the descriptor until Finish encodes the image
 * through the sink. The Cairo objects are released by Finish or, if it is not called, by the
 * destructor.
 */
#include "host/picture_png.h"

#include <string>

#include "host/cp437.h"
#include "host/screen_picture.h"

namespace planx {
namespace {

class PngWriter : public DocumentWriter {
 public:
  PngWriter(CairoLibrary& cairo, bool mono, int fd) : cairo_(cairo), mono_(mono) {
    sink_.fd = fd;
    surface_ = cairo_.image_surface_create(CAIRO_FORMAT_RGB24, kPictureWidth, kPictureHeight);
    cr_ = cairo_.create(surface_);
    cairo_.select_font_face(cr_, kPictureFontFamily, CAIRO_FONT_SLANT_NORMAL,
                            CAIRO_FONT_WEIGHT_NORMAL);
    cairo_.set_font_size(cr_, kPictureFontSize);
  }
  ~PngWriter() override { Release(); }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  bool AddPage(const PrintedPage& page) override {
    // The count rises even when the page is refused: a second page makes it 2, and Finish then
    // writes nothing.
    if (pages_++ > 0 || !Good()) return false;
    for (int row = 0; row < kPictureRows; ++row) {
      for (int column = 0; column < PrintedPage::kColumns; ++column)
        DrawCell(LookOfPageCell(page, row, column, mono_), column * kPictureCellWidth,
                 row * kPictureCellHeight);
    }
    return Good();
  }

  bool Finish() override {
    bool made = pages_ == 1 && Good();
    if (made) {
      // Both the status from Cairo and the sink's own record of a failed write must be good.
      made = cairo_.surface_write_to_png_stream(surface_, WriteToCairoSink, &sink_) ==
                 CAIRO_STATUS_SUCCESS &&
             sink_.error == 0;
    }
    Release();
    return made;
  }

  int error() const override { return sink_.error; }

 private:
  bool Good() const { return CairoDrawingGood(cairo_, cr_, surface_); }

  void Release() { ReleaseCairoDrawing(cairo_, &cr_, &surface_); }

  void SetColour(Rgb colour, double opacity) {
    cairo_.set_source_rgba(cr_, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0,
                           opacity);
  }

  void DrawCell(const CellLook& look, double x, double y) {
    SetColour(look.background, 1);
    cairo_.rectangle(cr_, x, y, kPictureCellWidth, kPictureCellHeight);
    cairo_.fill(cr_);
    // The shapes go over the background, so their opacity blends the two colours.
    for (const Shape& shape : ShapesOfCell(look)) {
      SetColour(look.foreground, shape.opacity);
      cairo_.rectangle(cr_, x + shape.x, y + shape.y, shape.width, shape.height);
      cairo_.fill(cr_);
    }
    // Blanks, code 0 and characters already drawn as shapes need no glyph from the font.
    if (look.ch == ' ' || look.ch == 0 || DrawnAsShapes(look.ch)) return;
    std::string glyph;
    AppendUtf8(&glyph, Cp437ToUnicode(look.ch));
    SetColour(look.foreground, 1);
    cairo_.move_to(cr_, x, y + kPictureBaseline);
    cairo_.show_text(cr_, glyph.c_str());
  }

  CairoLibrary& cairo_;
  const bool mono_;
  CairoSink sink_;
  int pages_ = 0;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

}  // namespace

std::unique_ptr<DocumentWriter> MakePngWriter(CairoLibrary& cairo, bool mono, int fd) {
  // The constructor already calls Cairo, so the library has to be loaded first.
  if (!cairo.Load()) return nullptr;
  return std::make_unique<PngWriter>(cairo, mono, fd);
}

}  // namespace planx
