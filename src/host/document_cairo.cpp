#include "host/document_cairo.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>

namespace planx {
namespace {

template <typename Function>
bool Find(void* library, Function* function, const char* name) {
  *function = reinterpret_cast<Function>(dlsym(library, name));
  return *function != nullptr;
}

// Fontconfig, which cairo loaded to find the font, keeps its configuration
// and caches to the end of the process unless it is told to let them go.
// It is released only when cairo brought it in.
void ReleaseFontconfig() {
  void* fontconfig = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (fontconfig == nullptr) return;
  void (*fini)() = nullptr;
  if (Find(fontconfig, &fini, "FcFini")) fini();
  dlclose(fontconfig);
}

}  // namespace

cairo_status_t WriteToCairoSink(void* closure, const unsigned char* data, unsigned int length) {
  CairoSink* sink = static_cast<CairoSink*>(closure);
  while (length > 0) {
    const ssize_t n = write(sink->fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      sink->error = n < 0 ? errno : EIO;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    data += n;
    length -= static_cast<unsigned int>(n);
  }
  return CAIRO_STATUS_SUCCESS;
}

bool CairoDrawingGood(const CairoLibrary& cairo, cairo_t* cr, cairo_surface_t* surface) {
  return cr != nullptr && cairo.status(cr) == CAIRO_STATUS_SUCCESS &&
         cairo.surface_status(surface) == CAIRO_STATUS_SUCCESS;
}

void ReleaseCairoDrawing(const CairoLibrary& cairo, cairo_t** cr, cairo_surface_t** surface) {
  if (*cr != nullptr) cairo.destroy(*cr);
  *cr = nullptr;
  if (*surface != nullptr) cairo.surface_destroy(*surface);
  *surface = nullptr;
}

CairoLibrary::~CairoLibrary() {
  if (library_ == nullptr) return;
  if (state_ == State::kLoaded) {
    // Every surface is gone: cairo lets go of its font map first, which
    // holds fontconfig's patterns, and then fontconfig may end.
    reset_static_data_();
    ReleaseFontconfig();
  }
  dlclose(library_);
}

bool CairoLibrary::Load() {
  if (state_ == State::kNotTried) {
    // RTLD_NODELETE: the library is never unmapped while the fonts it
    // registered with fontconfig may still be looked at.
    library_ = dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    state_ = library_ != nullptr && FindAll() ? State::kLoaded : State::kMissing;
  }
  return state_ == State::kLoaded;
}

bool CairoLibrary::FindAll() {
  void* l = library_;
  return Find(l, &pdf_surface_create_for_stream, "cairo_pdf_surface_create_for_stream") &&
         Find(l, &create, "cairo_create") && Find(l, &set_source_rgb, "cairo_set_source_rgb") &&
         Find(l, &select_font_face, "cairo_select_font_face") &&
         Find(l, &set_font_size, "cairo_set_font_size") &&
         Find(l, &font_extents, "cairo_font_extents") && Find(l, &move_to, "cairo_move_to") &&
         Find(l, &show_text, "cairo_show_text") && Find(l, &show_page, "cairo_show_page") &&
         Find(l, &status, "cairo_status") && Find(l, &destroy, "cairo_destroy") &&
         Find(l, &surface_finish, "cairo_surface_finish") &&
         Find(l, &surface_status, "cairo_surface_status") &&
         Find(l, &surface_destroy, "cairo_surface_destroy") &&
         Find(l, &image_surface_create, "cairo_image_surface_create") &&
         Find(l, &surface_write_to_png_stream, "cairo_surface_write_to_png_stream") &&
         Find(l, &set_source_rgba, "cairo_set_source_rgba") &&
         Find(l, &rectangle, "cairo_rectangle") && Find(l, &fill, "cairo_fill") &&
         Find(l, &reset_static_data_, "cairo_debug_reset_static_data");
}

}  // namespace planx
