#include "host/pdf_printer.h"

#include <algorithm>
#include <string>

#include "host/cp437.h"

namespace planx {
namespace {

constexpr double kMargin = 36.0;  // half an inch, in points
constexpr char kFontFamily[] = "DejaVu Sans Mono";
constexpr int kDefaultLines = 66;

// The UTF-8 text of a line without its trailing blanks.
std::string LineText(const std::string& line) {
  std::string text;
  const size_t end = line.find_last_not_of(' ');
  if (end == std::string::npos) return text;
  for (size_t i = 0; i <= end; ++i)
    AppendUtf8(&text, Cp437ToUnicode(static_cast<uint8_t>(line[i])));
  return text;
}

class PdfWriter : public DocumentWriter {
 public:
  PdfWriter(CairoLibrary& cairo, Paper paper, int fd)
      : cairo_(cairo),
        width_(paper == Paper::kA4 ? 595.276 : 612.0),
        height_(paper == Paper::kA4 ? 841.89 : 792.0) {
    sink_.fd = fd;
    surface_ = cairo_.pdf_surface_create_for_stream(WriteToCairoSink, &sink_, width_, height_);
    cr_ = cairo_.create(surface_);
    cairo_.set_source_rgb(cr_, 0, 0, 0);
    cairo_.select_font_face(cr_, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_.set_font_size(cr_, 1.0);
    cairo_.font_extents(cr_, &unit_);
  }
  ~PdfWriter() override { Release(); }
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  bool AddPage(const PrintedPage& page) override {
    if (!Good()) return false;
    DrawPage(page);
    return Good();
  }

  bool Finish() override {
    const bool drawn = Good();
    cairo_.destroy(cr_);
    cr_ = nullptr;
    cairo_.surface_finish(surface_);
    const bool written =
        cairo_.surface_status(surface_) == CAIRO_STATUS_SUCCESS && sink_.error == 0;
    Release();
    return drawn && written;
  }

  int error() const override { return sink_.error; }

 private:
  // Cairo does not always carry a failed write of its output into the
  // status of the surface, so the sink's own record counts as well.
  bool Good() const { return sink_.error == 0 && CairoDrawingGood(cairo_, cr_, surface_); }

  void Release() { ReleaseCairoDrawing(cairo_, &cr_, &surface_); }

  void DrawPage(const PrintedPage& page) {
    // The lines fill the height between the margins, as high as the font
    // is (so that box lines join from row to row), unless 80 columns would
    // then not fit across.
    const int lines = std::max(kDefaultLines, page.page_length);
    const double pitch = (height_ - 2 * kMargin) / lines;
    const double size =
        std::min(pitch / (unit_.ascent + unit_.descent),
                 (width_ - 2 * kMargin) / (PrintedPage::kColumns * unit_.max_x_advance));
    cairo_.set_font_size(cr_, size);
    const double left = (width_ - PrintedPage::kColumns * unit_.max_x_advance * size) / 2;
    for (size_t i = 0; i < page.lines.size(); ++i) {
      const std::string text = LineText(page.lines[i]);
      if (text.empty()) continue;
      cairo_.move_to(cr_, left, kMargin + static_cast<double>(i) * pitch + unit_.ascent * size);
      cairo_.show_text(cr_, text.c_str());
    }
    cairo_.show_page(cr_);
  }

  CairoLibrary& cairo_;
  const double width_;
  const double height_;
  CairoSink sink_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  cairo_font_extents_t unit_{};
};

}  // namespace

std::unique_ptr<DocumentWriter> MakePdfWriter(CairoLibrary& cairo, Paper paper, int fd) {
  if (!cairo.Load()) return nullptr;
  return std::make_unique<PdfWriter>(cairo, paper, fd);
}

}  // namespace planx
