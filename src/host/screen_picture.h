// Pictures of the text screen: its 80 by 25 cells in the colours of the
// colour adapter (or of the monochrome one), the characters in DejaVu Sans
// Mono, the box lines, blocks and shades drawn as shapes that fill the cell
// so that they join from cell to cell. The layout here is shared by both
// kinds of picture: an SVG, written as text so that its text stays text,
// and a PNG, which cairo draws (picture_png.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/document.h"

namespace planx {

// One cell of a picture, in pixels (an SVG's user units).
constexpr int kPictureCellWidth = 10;
constexpr int kPictureCellHeight = 20;
constexpr int kPictureRows = 25;
constexpr int kPictureWidth = PrintedPage::kColumns * kPictureCellWidth;  // 800
constexpr int kPictureHeight = kPictureRows * kPictureCellHeight;         // 500

// The font of the characters, and its size: one advance of DejaVu Sans Mono
// (1233/2048 of the size) is a cell's width.
constexpr char kPictureFontFamily[] = "DejaVu Sans Mono";
constexpr double kPictureFontSize = kPictureCellWidth * 2048.0 / 1233.0;
// The baseline below the top of a cell: the font's height (ascent 1901/2048
// and descent 483/2048 of the size) centred in the cell.
constexpr double kPictureBaseline = (kPictureCellHeight - kPictureFontSize * 2384.0 / 2048.0) / 2 +
                                    kPictureFontSize * 1901.0 / 2048.0;

struct Rgb {
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

// How a cell looks: the character it shows (a blank in a hidden cell of the
// monochrome adapter), its colours, and whether it is underlined. Colour:
// the CGA palette, the foreground from the low nibble, the background from
// bits 4 to 6 (bit 7 blinks, and a picture shows the character). `mono`:
// grey on black, white when intense, black on the foreground when reversed,
// underlined for foreground 1.
struct CellLook {
  uint8_t ch = ' ';
  Rgb foreground;
  Rgb background;
  bool underline = false;
};
CellLook LookOfCell(uint8_t ch, uint8_t attribute, bool mono);

// The cell at `row`, `column` of a screen page (a blank grey on black where
// the page has nothing).
CellLook LookOfPageCell(const PrintedPage& page, int row, int column, bool mono);

// A rectangle in the foreground colour at `opacity`, from the top left
// corner of its cell.
struct Shape {
  double x, y, width, height;
  double opacity;
};

// True for the characters drawn as shapes, not from the font: the box
// lines B3h to DAh, the blocks DBh to DFh and the shades B0h to B2h.
bool DrawnAsShapes(uint8_t ch);

// The shapes of a cell's foreground: those of its character when it is
// drawn as shapes, and the underline.
std::vector<Shape> ShapesOfCell(const CellLook& look);

// A writer of one SVG picture of a screen page to the descriptor `fd`
// (which stays the caller's). Its text is one text element a row, the row's
// 80 characters with every character placed in its cell; the characters
// drawn as shapes are there too, unpainted, so that the text reads as the
// screen does. A second page fails the picture.
std::unique_ptr<DocumentWriter> MakeSvgWriter(bool mono, int fd);

}  // namespace planx
