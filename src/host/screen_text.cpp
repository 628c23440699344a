#include "host/screen_text.h"

#include <cstdio>

#include "host/cp437.h"

namespace planx {

namespace {

// PC colours are in BGR order; ANSI colours in RGB order.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The CGA palette, for HTML.
constexpr const char* kCgaColours[16] = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};

std::string Sgr(uint8_t attribute) {
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  char text[32];
  std::snprintf(text, sizeof text, "\x1b[0;%d;%d%sm",
                foreground < 8 ? 30 + kAnsiOfPc[foreground] : 90 + kAnsiOfPc[foreground - 8],
                40 + kAnsiOfPc[background], (attribute & 0x80) != 0 ? ";5" : "");
  return text;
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

}  // namespace

std::string ScreenToText(const Cell* cells) {
  std::string out;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column)
      AppendUtf8(&out, Cp437ToUnicode(cells[row * kScreenColumns + column].ch));
    out += '\n';
  }
  return out;
}

std::string ScreenToAnsiText(const Cell* cells) {
  std::string out;
  for (int row = 0; row < kScreenRows; ++row) {
    int last = -1;
    for (int column = 0; column < kScreenColumns; ++column) {
      const Cell& cell = cells[row * kScreenColumns + column];
      if (cell.attr != last) out += Sgr(cell.attr);
      last = cell.attr;
      AppendUtf8(&out, Cp437ToUnicode(cell.ch));
    }
    out += "\x1b[0m\n";
  }
  return out;
}

std::string ScreenToHtml(const Cell* cells) {
  std::string out =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>PLANX</title>\n"
      "<style>body{background:#000;margin:1em}"
      "pre{font-family:'DejaVu Sans Mono','Liberation Mono',monospace;font-size:16px;"
      "line-height:1.2;margin:0;color:#AAAAAA;background:#000}"
      "span{white-space:pre}.b{animation:k 1s steps(1) infinite}"
      "@keyframes k{50%{color:transparent}}</style></head>\n<body><pre id=\"screen\">";
  for (int row = 0; row < kScreenRows; ++row) {
    int column = 0;
    while (column < kScreenColumns) {
      uint8_t attribute = cells[row * kScreenColumns + column].attr;
      char style[96];
      std::snprintf(style, sizeof style, "<span%s style=\"color:%s;background:%s\">",
                    (attribute & 0x80) != 0 ? " class=\"b\"" : "", kCgaColours[attribute & 0x0F],
                    kCgaColours[(attribute >> 4) & 0x07]);
      out += style;
      while (column < kScreenColumns && cells[row * kScreenColumns + column].attr == attribute)
        AppendHtmlCharacter(&out, cells[row * kScreenColumns + column++].ch);
      out += "</span>";
    }
    out += '\n';
  }
  out += "</pre></body></html>\n";
  return out;
}

}  // namespace planx
