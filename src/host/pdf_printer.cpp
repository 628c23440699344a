/*
 * Turns a printer byte stream into pages of text and pages into a PDF. PrinterPaper takes the
 * stream byte by byte, builds the sheet in hand in `page_` and moves it to `pages_` when a line
 * feed, a form feed or the end of the job completes it. WritePdf is separate: it loads cairo at
 * run time, measures the font once, draws each page to that scale and lets cairo pass the document
 * in pieces to a descriptor.
 */
#include "host/pdf_printer.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "host/cp437.h"

namespace planx {

// A pending escape sequence is served first, so its parameters are not mistaken for controls:
// after ESC "C" the byte 0Ch means 12 lines, not a form feed.
void PrinterPaper::Take(uint8_t byte) {
  switch (escape_) {
    case Escape::kCommand:
      escape_ = byte == 'C' ? Escape::kLength : Escape::kNone;
      return;
    case Escape::kLength:
      escape_ = byte == 0 ? Escape::kInches : Escape::kNone;
      // Zero is kept out, so the length stays within 1 to 255. It counts at once for the line feed
      // test, while a page already started keeps the length noted at its start.
      if (byte != 0) page_length_ = byte;
      return;
    case Escape::kInches:
      escape_ = Escape::kNone;
      return;
    case Escape::kNone:
      break;
  }
  switch (byte) {
    case 0x00:
    case 0x07:
      return;
    case 0x1B:
      escape_ = Escape::kCommand;
      return;
    case '\r':
      column_ = 0;
      return;
    case '\n':
      // A line feed alone starts a page, which is how leading blank lines come to count.
      if (!page_started_) {
        page_started_ = true;
        page_.page_length = page_length_;
      }
      // At a length of 66 the 66th line feed ends the page. The next page is not started by this,
      // so a job of exactly 66 lines leaves no empty sheet behind. The column stays where it was.
      if (++line_ >= page_length_) NewPage();
      return;
    case '\f':
      if (page_started_) NewPage();
      return;
    default:
      break;
  }
  // The column stays at 80 until a CR or the end of the job. As this comes before the page start,
  // a dropped character does not begin a page.
  if (column_ >= kColumns) return;
  if (!page_started_) {
    page_started_ = true;
    page_.page_length = page_length_;
  }
  if (page_.lines.size() <= static_cast<size_t>(line_)) page_.lines.resize(line_ + 1);
  std::string& line = page_.lines[line_];
  // After a line feed without CR the column can lie beyond the end of the line: "AB", LF, "C" puts
  // two blanks before the C. A column already filled is overwritten.
  if (line.size() <= static_cast<size_t>(column_)) line.resize(column_ + 1, ' ');
  line[column_++] = static_cast<char>(byte);
}

// Drops an unfinished escape sequence, which would otherwise swallow the first bytes of the next
// job. The page length is kept.
void PrinterPaper::EndJob() {
  if (page_started_) NewPage();
  column_ = 0;
  escape_ = Escape::kNone;
}

// `page_` is assigned anew because a moved-from page has no defined content. The column is left to
// the callers.
void PrinterPaper::NewPage() {
  pages_.push_back(std::move(page_));
  page_ = PrintedPage{};
  page_started_ = false;
  line_ = 0;
}

namespace {

constexpr double kMargin = 36.0;  // half an inch, in points
constexpr char kFontFamily[] = "DejaVu Sans Mono";

// The cairo calls that make a PDF. The library is loaded when a PDF is
// made, not with the program: a start needs no more memory or time than
// before, and a machine without cairo still runs PLANX. Once loaded it
// stays (RTLD_NODELETE), with the fonts and caches it keeps for the next
// PDF.
class Cairo {
 public:
  Cairo() : library_(dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
    // The chain stops at the first failure: without a library no symbol is looked up, and
    // `loaded_` is true only when every pointer below is set.
    loaded_ = library_ != nullptr && Find(&pdf_surface_create_for_stream,
                                          "cairo_pdf_surface_create_for_stream") &&
              Find(&create, "cairo_create") && Find(&set_source_rgb, "cairo_set_source_rgb") &&
              Find(&select_font_face, "cairo_select_font_face") &&
              Find(&set_font_size, "cairo_set_font_size") &&
              Find(&font_extents, "cairo_font_extents") && Find(&move_to, "cairo_move_to") &&
              Find(&show_text, "cairo_show_text") && Find(&show_page, "cairo_show_page") &&
              Find(&status, "cairo_status") && Find(&destroy, "cairo_destroy") &&
              Find(&surface_finish, "cairo_surface_finish") &&
              Find(&surface_status, "cairo_surface_status") &&
              Find(&surface_destroy, "cairo_surface_destroy");
  }
  ~Cairo() {
    if (library_ != nullptr) dlclose(library_);
  }
  // A copy would close the same library handle a second time.
  Cairo(const Cairo&) = delete;
  Cairo& operator=(const Cairo&) = delete;

  bool loaded() const { return loaded_; }

  // decltype takes only the signatures from the cairo headers and calls nothing, so the program
  // needs no link to the library.
  decltype(&cairo_pdf_surface_create_for_stream) pdf_surface_create_for_stream = nullptr;
  decltype(&cairo_create) create = nullptr;
  decltype(&cairo_set_source_rgb) set_source_rgb = nullptr;
  decltype(&cairo_select_font_face) select_font_face = nullptr;
  decltype(&cairo_set_font_size) set_font_size = nullptr;
  decltype(&cairo_font_extents) font_extents = nullptr;
  decltype(&cairo_move_to) move_to = nullptr;
  decltype(&cairo_show_text) show_text = nullptr;
  decltype(&cairo_show_page) show_page = nullptr;
  decltype(&cairo_status) status = nullptr;
  decltype(&cairo_destroy) destroy = nullptr;
  decltype(&cairo_surface_finish) surface_finish = nullptr;
  decltype(&cairo_surface_status) surface_status = nullptr;
  decltype(&cairo_surface_destroy) surface_destroy = nullptr;

 private:
  template <typename Function>
  bool Find(Function* function, const char* name) {
    *function = reinterpret_cast<Function>(dlsym(library_, name));
    return *function != nullptr;
  }

  void* library_;
  bool loaded_ = false;
};

// Called by cairo for each piece of the document. write may take only part of it, so the loop goes
// on with the rest: 4096 of 10000 bytes leave 5904. An interrupted call is repeated; a result of 0
// counts as an error, as it would otherwise loop for ever.
cairo_status_t WriteToDescriptor(void* closure, const unsigned char* data, unsigned int length) {
  const int fd = *static_cast<const int*>(closure);
  while (length > 0) {
    const ssize_t n = write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return CAIRO_STATUS_WRITE_ERROR;
    data += n;
    length -= static_cast<unsigned int>(n);
  }
  return CAIRO_STATUS_SUCCESS;
}

// The UTF-8 text of a line without its trailing blanks.
std::string LineText(const std::string& line) {
  std::string text;
  const size_t end = line.find_last_not_of(' ');
  // npos is the largest size_t, so a blank line must leave before the loop takes it as its end.
  if (end == std::string::npos) return text;
  for (size_t i = 0; i <= end; ++i) AppendUtf8(&text, Cp437ToUnicode(static_cast<uint8_t>(line[i])));
  return text;
}

// `unit` holds the font's measures at size 1, so multiplying by `size` gives points.
void DrawPage(const Cairo& cairo, cairo_t* cr, const PrintedPage& page,
              const cairo_font_extents_t& unit, double width, double height) {
  // The lines fill the height between the margins, as high as the font is
  // (so that box lines join from row to row), unless 80 columns would then
  // not fit across.
  const int lines = std::max(PrinterPaper::kDefaultPageLength, page.page_length);
  // On A4 with 66 lines the pitch is (841.89 - 72) / 66, about 11.67 points; with 88 lines it is
  // about 8.75. A page length below 66 keeps the pitch of 66.
  const double pitch = (height - 2 * kMargin) / lines;
  const double size = std::min(pitch / (unit.ascent + unit.descent),
                               (width - 2 * kMargin) / (PrinterPaper::kColumns * unit.max_x_advance));
  cairo.set_font_size(cr, size);
  // When the width decided the size, this comes out as the margin itself; otherwise the spare
  // width is halved.
  const double left = (width - PrinterPaper::kColumns * unit.max_x_advance * size) / 2;
  for (size_t i = 0; i < page.lines.size(); ++i) {
    const std::string text = LineText(page.lines[i]);
    if (text.empty()) continue;
    // cairo places text by its baseline, so the ascent is added to the top of the row. Skipped
    // blank lines still count in `i`.
    cairo.move_to(cr, left, kMargin + static_cast<double>(i) * pitch + unit.ascent * size);
    cairo.show_text(cr, text.c_str());
  }
  cairo.show_page(cr);
}

}  // namespace

// The sizes are in points, 72 to the inch: 612 is 8.5 inches. The descriptor is left open for the
// caller.
bool WritePdf(const std::vector<PrintedPage>& pages, Paper paper, int fd) {
  const double width = paper == Paper::kA4 ? 595.276 : 612.0;
  const double height = paper == Paper::kA4 ? 841.89 : 792.0;
  const Cairo cairo;
  if (!cairo.loaded()) return false;
  // cairo keeps the address of `sink` and may write until the surface is finished, so it must live
  // that long.
  int sink = fd;
  cairo_surface_t* surface =
      cairo.pdf_surface_create_for_stream(WriteToDescriptor, &sink, width, height);
  cairo_t* cr = cairo.create(surface);
  cairo.set_source_rgb(cr, 0, 0, 0);
  cairo.select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo.set_font_size(cr, 1.0);
  cairo_font_extents_t unit;
  cairo.font_extents(cr, &unit);
  for (const PrintedPage& page : pages) DrawPage(cairo, cr, page, unit, width, height);
  // cairo holds on to the first error in the context, so one look after all the drawing is enough,
  // but it must come before the context is destroyed.
  const bool drawn = cairo.status(cr) == CAIRO_STATUS_SUCCESS;
  cairo.destroy(cr);
  // Finishing writes out the rest of the document, so the surface's status tells about the writing
  // only after this and before the destroy.
  cairo.surface_finish(surface);
  const bool written = cairo.surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo.surface_destroy(surface);
  return drawn && written;
}

}  // namespace planx
