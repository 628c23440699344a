// The cairo library, which lays out the pages of every kind of document.
// It is loaded when the first document is made, not with the program: a
// start needs no more memory or time than before, and a machine without
// cairo still runs PLANX. Once loaded it stays, with the fonts and caches
// it keeps for the next document, until this object ends: then cairo's and
// fontconfig's static data are released, so that the process ends holding
// nothing of them.
//
// One object serves every printer of the host, and it must outlive every
// surface made through it.
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

namespace planx {

// Where a document's bytes go, as cairo's write function wants it: the
// descriptor (the caller's) and the errno of the write that failed.
struct CairoSink {
  int fd = -1;
  int error = 0;
};

// Writes all of `data` to the CairoSink `closure` points to.
cairo_status_t WriteToCairoSink(void* closure, const unsigned char* data, unsigned int length);

class CairoLibrary;

// Whether a document's drawing context `cr` is there and cairo reports no
// error on it or on its `surface`.
bool CairoDrawingGood(const CairoLibrary& cairo, cairo_t* cr, cairo_surface_t* surface);

// Destroys the drawing context and the surface that are there, and leaves
// both null.
void ReleaseCairoDrawing(const CairoLibrary& cairo, cairo_t** cr, cairo_surface_t** surface);

class CairoLibrary {
 public:
  CairoLibrary() = default;
  ~CairoLibrary();
  CairoLibrary(const CairoLibrary&) = delete;
  CairoLibrary& operator=(const CairoLibrary&) = delete;

  // Loads the library at the first call; true when it and every function
  // below are there. A library that failed to load is not tried again.
  bool Load();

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
  decltype(&cairo_image_surface_create) image_surface_create = nullptr;
  decltype(&cairo_surface_write_to_png_stream) surface_write_to_png_stream = nullptr;
  decltype(&cairo_set_source_rgba) set_source_rgba = nullptr;
  decltype(&cairo_rectangle) rectangle = nullptr;
  decltype(&cairo_fill) fill = nullptr;

 private:
  bool FindAll();

  enum class State { kNotTried, kLoaded, kMissing };
  State state_ = State::kNotTried;
  void* library_ = nullptr;
  decltype(&cairo_debug_reset_static_data) reset_static_data_ = nullptr;
};

}  // namespace planx
