/*
 * Turns a grid of screen cells, read row by row, into one string: plain UTF-8, UTF-8 with SGR
 * escapes, or an HTML page. Characters go through the code page 437 table to Unicode. The two
 * styled forms work in runs, writing a new escape or span only where the attribute changes within
 * a row, and they blank cells hidden in mono. The caller's array must hold kScreenRows times
 * kScreenColumns cells, as nothing here checks its size.
 */
#include "host/screen_text.h"

#include "host/ansi_renderer.h"
#include "host/cp437.h"

namespace planx {

namespace {

// The CGA palette, for HTML.
constexpr const char* kCgaColours[16] = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};

// The character a cell shows: none in a hidden cell of the monochrome adapter.
uint8_t ShownCharacter(const Cell& cell, bool mono) {
  return mono && InvisibleInMono(cell.attr) ? ' ' : cell.ch;
}

// The style attribute of an HTML span for `attribute`: CGA colours, or the
// monochrome adapter's grey on black, white when intense, black on grey when
// reversed, underlined for foreground 1.
std::string HtmlStyle(uint8_t attribute, bool mono) {
  const char* foreground = kCgaColours[attribute & 0x0F];
  // The mask drops bit 7, which ScreenToHtml turns into the blink class instead. Attribute 9Fh
  // gives colour 15 on background 1, white on blue.
  const char* background = kCgaColours[(attribute >> 4) & 0x07];
  bool underline = false;
  if (mono) {
    const bool intense = (attribute & 0x08) != 0;
    foreground = intense ? "#FFFFFF" : "#AAAAAA";
    background = "#000000";
    // The intensity picked above becomes the background here, so 70h is black on grey and 78h
    // black on white. Reversed cells get no underline, even 71h.
    if ((attribute & 0x70) == 0x70) {
      background = foreground;
      foreground = "#000000";
    } else {
      underline = (attribute & 0x07) == 1;
    }
  }
  return std::string(" style=\"color:") + foreground + ";background:" + background +
         (underline ? ";text-decoration:underline" : "") + "\"";
}

void AppendHtmlCharacter(std::string* out, uint8_t c) {
  char32_t u = Cp437ToUnicode(c);
  switch (u) {
    case U'&': *out += "&amp;"; return;
    case U'<': *out += "&lt;"; return;
    case U'>': *out += "&gt;"; return;
    default: AppendUtf8(out, u);
  }
}

// For text that is already UTF-8: bytes are copied unconverted, unlike the screen's characters in
// AppendHtmlCharacter.
void AppendHtmlText(std::string* out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': *out += "&amp;"; break;
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      default: out->push_back(c);
    }
  }
}

}  // namespace

// Attributes are ignored, so a cell hidden in mono still gives its character here.
std::string ScreenToText(const Cell* cells) {
  std::string out;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column)
      AppendUtf8(&out, Cp437ToUnicode(cells[row * kScreenColumns + column].ch));
    out += '\n';
  }
  return out;
}

std::string ScreenToAnsiText(const Cell* cells, bool mono) {
  AnsiOptions options;
  options.mono = mono;
  std::string out;
  for (int row = 0; row < kScreenRows; ++row) {
    // No attribute equals -1, so every row opens with its own escape. It must, because the row
    // before ended by resetting the colours.
    int last = -1;
    for (int column = 0; column < kScreenColumns; ++column) {
      const Cell& cell = cells[row * kScreenColumns + column];
      if (cell.attr != last) AppendAttributeSgr(cell.attr, options, &out);
      last = cell.attr;
      AppendUtf8(&out, Cp437ToUnicode(ShownCharacter(cell, mono)));
    }
    out += "\x1b[0m\n";
  }
  return out;
}

std::string ScreenToHtml(const Cell* cells, bool mono, std::string_view title) {
  std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>";
  AppendHtmlText(&out, title);
  out +=
      "</title>\n<style>body{background:#000;margin:1em}"
      "pre{font-family:'DejaVu Sans Mono','Liberation Mono',monospace;font-size:16px;"
      "line-height:1.2;margin:0;color:#AAAAAA;background:#000}"
      "span{white-space:pre}.b{animation:k 1s steps(1) infinite}"
      "@keyframes k{50%{color:transparent}}</style></head>\n<body><pre id=\"screen\">";
  for (int row = 0; row < kScreenRows; ++row) {
    int column = 0;
    while (column < kScreenColumns) {
      uint8_t attribute = cells[row * kScreenColumns + column].attr;
      out += "<span";
      if ((attribute & 0x80) != 0) out += " class=\"b\"";
      out += HtmlStyle(attribute, mono) + ">";
      // The column test comes first, so a run ends with its row and never reads past the last
      // cell. The first cell always matches its own attribute, so each span takes at least one
      // cell and the outer loop ends.
      while (column < kScreenColumns && cells[row * kScreenColumns + column].attr == attribute)
        AppendHtmlCharacter(&out, ShownCharacter(cells[row * kScreenColumns + column++], mono));
      out += "</span>";
    }
    out += '\n';
  }
  out += "</pre></body></html>\n";
  return out;
}

}  // namespace planx
