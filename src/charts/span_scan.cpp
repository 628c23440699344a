/*
 * Finds the earliest start and latest finish among the print file's activity lines. ScanPrintFile
 * picks one of two scans, by lines or by pages, and runs it over pieces of the file; both feed
 * TakeActivity, and TakeSpan joins the pieces' spans. Joining must follow file order, because of
 * equal times the last one read stays. What the pieces after the first gave is kept in the chart
 * state per kind of scan, so a repeat on the same settled version reads just the first piece.
 */
#include "charts/span_scan.h"

#include <cstring>
#include <vector>

#include "charts/chart_frame.h"
#include "charts/resource_chart.h"
#include "report/activity_line.h"
#include "report/piece_scan.h"
#include "shell/planx.h"

namespace planx {

namespace {


void CopyText(const uint8_t* from, bool blank_marker, uint8_t* to) {
  std::memcpy(to, from, kGraphStartLength);
  if (blank_marker) to[date_time::kDateSeparator] = ' ';
}

// The byte swap presumes a little-endian host: it makes the first byte the most significant, so
// integer order is byte order. The memcpy allows any alignment.
uint64_t BigEndian64(const uint8_t* bytes) {
  uint64_t value;
  std::memcpy(&value, bytes, sizeof value);
  return __builtin_bswap64(value);
}

uint32_t BigEndian32(const uint8_t* bytes) {
  uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return __builtin_bswap32(value);
}

}  // namespace

// Columns 5 and 8 are left out, so texts that differ only there are equal. "03/10/87*08:00" gives
// the bytes "8703/100" and then "8:00".
int CompareSpanTextsQuickly(const uint8_t* a, const uint8_t* b) {
  // Columns 6, 7 (the year), 0 to 4 (month and day) and 9 in the first
  // number, columns 10 to 13 in the second: compared as numbers, they are
  // compared byte by byte in the order of CompareSpanTexts.
  auto first = [](const uint8_t* text) {
    const uint64_t columns_0_to_7 = BigEndian64(text);
    return columns_0_to_7 << 48 | (columns_0_to_7 >> 24) << 8 | text[9];
  };
  const uint64_t first_a = first(a), first_b = first(b);
  if (first_a != first_b) return first_a < first_b ? -1 : 1;
  const uint32_t second_a = BigEndian32(a + 10), second_b = BigEndian32(b + 10);
  if (second_a != second_b) return second_a < second_b ? -1 : 1;
  return 0;
}

void TakeActivity(Span* span, const uint8_t* line) {
  // Equality also copies: the marker in column 8 is not compared, so this decides which marker
  // stays.
  if (!span->found || CompareSpanTextsQuickly(line + activity_line::kStart, span->earliest) <= 0)
    CopyText(line + activity_line::kStart, false, span->earliest);
  if (!span->found || CompareSpanTextsQuickly(line + activity_line::kFinish, span->latest) >= 0)
    CopyText(line + activity_line::kFinish, false, span->latest);
  span->found = true;
  ++span->lines;
}

void TakeSpan(Span* span, const Span& later) {
  // A span without lines has meaningless texts, which must not be compared.
  if (!later.found) return;
  if (!span->found || CompareSpanTexts(later.earliest, span->earliest) <= 0)
    CopyText(later.earliest, false, span->earliest);
  if (!span->found || CompareSpanTexts(later.latest, span->latest) >= 0)
    CopyText(later.latest, false, span->latest);
  span->found = true;
  span->lines += later.lines;
}

void ApplySpan(const Span& span, bool blank_markers, uint8_t* earliest, uint8_t* latest) {
  if (!span.found) return;
  // The caller's texts take part in the comparison, so they must hold starting values that a real
  // time replaces.
  if (CompareSpanTexts(span.earliest, earliest) <= 0)
    CopyText(span.earliest, blank_markers, earliest);
  if (CompareSpanTexts(span.latest, latest) >= 0) CopyText(span.latest, blank_markers, latest);
}

// Most lines are skimmed in the reader's block; the others, and the first
// of each block, are read whole.
void ScanLineSpan(PrintFileReader& reader, uint64_t end, Span* span) {
  const uint8_t* activity_lines[PrintFileReader::kMostSkimmedLines];
  for (;;) {
    const PrintFileReader::Skimmed skimmed = reader.SkimLines(end, activity_lines);
    // Taken before the reader moves on, since the lines lie in its block.
    for (int i = 0; i < skimmed.activity_lines; ++i) TakeActivity(span, activity_lines[i]);
    if (skimmed.at_end) return;
    if (reader.ReadLine() != PrintFileReader::kFormFeed && reader.IsActivityLine())
      TakeActivity(span, reader.ReportLine());
    if (!reader.SkipLine() || reader.Place().offset >= end) return;
  }
}

void ScanResourceSpan(PrintFileReader& reader, uint64_t end, Span* span) {
  for (;;) {
    const int heading_end = reader.ReadLine();
    if (heading_end == 0) return;
    if (ResourcePageOf(reader.ReportLine()) == ResourcePage::kResource) {
      ForEachActivityLine(reader, heading_end,
                          [span](const uint8_t* line) { TakeActivity(span, line); });
    }
    // Also passes the form feed that ForEachActivityLine leaves unread.
    if (!reader.SkipPage() || reader.Place().offset >= end) return;
  }
}

Span ScanPrintFile(Planx& planx, SpanScan kind) {
  PrintFileReader& reader = planx.reader;
  reader.Rewind();
  const bool by_pages = kind == SpanScan::kResourcePages;
  auto scan = [by_pages](PrintFileReader& piece, uint64_t end, Span* span) {
    *span = Span{};
    if (by_pages) {
      ScanResourceSpan(piece, end, span);
    } else {
      ScanLineSpan(piece, end, span);
    }
  };
  SpanScanResult& kept = planx.chart.SpanScans[static_cast<int>(kind)];
  FileVersion version;
  const bool settled = planx.print_source.Version(&version);
  if (settled && kept.valid && kept.version == version) {
    Span span;
    // Stops where the kept rest begins, so no line is counted twice.
    scan(reader, kept.rest_start, &span);
    TakeSpan(&span, kept.rest);
    reader.MoveTo(kept.end);
    return span;
  }

  const std::vector<uint64_t> starts =
      PieceStarts(planx.print_source, version.size, PieceCount(version.size));
  // Sized beforehand, so each piece writes to its own element and none moves during the scan.
  std::vector<Span> spans(starts.size());
  const size_t scanned = ScanPieces(
      reader, planx.print_source, starts, by_pages,
      [&](PrintFileReader& piece, uint64_t end, size_t index) { scan(piece, end, &spans[index]); });
  Span rest;
  // Results from index `scanned` on are not used.
  for (size_t index = 1; index < scanned; ++index) TakeSpan(&rest, spans[index]);
  // With a single piece there is no rest to keep, so the entry stays invalid and the next call
  // scans afresh.
  kept = SpanScanResult{settled && scanned > 1, version, scanned > 1 ? starts[1] : 0, rest,
                        reader.Place()};
  Span span = spans[0];
  TakeSpan(&span, rest);
  return span;
}

}  // namespace planx
