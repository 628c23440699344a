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

// Columns 6, 7 (the year), 0 to 4 (month and day) and 9 in the first
// number, columns 10 to 13 in the second: compared as numbers, they are
// compared byte by byte in the order of CompareSpanTexts.
struct SpanKey {
  uint64_t first;
  uint32_t second;
  auto operator<=>(const SpanKey&) const = default;
};

SpanKey KeyOf(const uint8_t* text) {
  const uint64_t columns_0_to_7 = BigEndian64(text);
  return SpanKey{columns_0_to_7 << 48 | (columns_0_to_7 >> 24) << 8 | text[9],
                 BigEndian32(text + 10)};
}

// Columns 6 and 7, the year, which order the texts before any other: a
// text of a later year is never the earliest, one of an earlier year never
// the latest, whatever the rest holds.
uint16_t YearKeyOf(const uint8_t* text) {
  uint16_t value;
  std::memcpy(&value, text + date_time::kYear, sizeof value);
  return __builtin_bswap16(value);
}

}  // namespace

int CompareSpanTextsQuickly(const uint8_t* a, const uint8_t* b) {
  const auto order = KeyOf(a) <=> KeyOf(b);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

void TakeActivity(Span* span, const uint8_t* line) { TakeActivities(span, &line, 1); }

// The keys of the span's texts are made once, and again only when a text
// changes; a line's whole keys only when its year does not already rule
// it out.
void TakeActivities(Span* span, const uint8_t* const* lines, int count) {
  if (count == 0) return;
  if (!span->found) {
    CopyText(lines[0] + activity_line::kStart, false, span->earliest);
    CopyText(lines[0] + activity_line::kFinish, false, span->latest);
    span->found = true;
  }
  SpanKey earliest = KeyOf(span->earliest);
  SpanKey latest = KeyOf(span->latest);
  uint16_t earliest_year = YearKeyOf(span->earliest);
  uint16_t latest_year = YearKeyOf(span->latest);
  for (int i = 0; i < count; ++i) {
    const uint8_t* const start = lines[i] + activity_line::kStart;
    const uint8_t* const finish = lines[i] + activity_line::kFinish;
    if (YearKeyOf(start) <= earliest_year) {
      const SpanKey start_key = KeyOf(start);
      if (start_key <= earliest) {
        CopyText(start, false, span->earliest);
        earliest = start_key;
        earliest_year = YearKeyOf(start);
      }
    }
    if (YearKeyOf(finish) >= latest_year) {
      const SpanKey finish_key = KeyOf(finish);
      if (finish_key >= latest) {
        CopyText(finish, false, span->latest);
        latest = finish_key;
        latest_year = YearKeyOf(finish);
      }
    }
  }
  span->lines += count;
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
    TakeActivities(span, activity_lines, skimmed.activity_lines);
    if (skimmed.at_end) return;
    if (reader.ReadLine() != PrintFileReader::kFormFeed && reader.IsActivityLine())
      TakeActivity(span, reader.ReportLine());
    if (!reader.SkipLine() || reader.Place().offset >= end) return;
  }
}

namespace {

// Takes the activity lines of the page whose heading the reader has just
// read, as ForEachActivityLine visits them: each line is SkipLine (the line
// end before it) and ReadLine, up to the form feed that ends the page or
// the end of the file. The plain lines that end with a CR are skimmed in
// the reader's block.
void TakePageActivities(PrintFileReader& reader, int heading_end, Span* span) {
  if (heading_end == PrintFileReader::kFormFeed || !reader.SkipLine()) return;
  const uint8_t* activity_lines[PrintFileReader::kMostSkimmedLines];
  for (;;) {
    const PrintFileReader::Skimmed skimmed = reader.SkimLines(kToTheEnd, activity_lines, true);
    TakeActivities(span, activity_lines, skimmed.activity_lines);
    const int end = reader.ReadLine();
    if (end == 0 || end == PrintFileReader::kFormFeed) return;
    if (reader.IsActivityLine()) TakeActivity(span, reader.ReportLine());
    if (!reader.SkipLine()) return;
  }
}

}  // namespace

void ScanResourceSpan(PrintFileReader& reader, uint64_t end, Span* span) {
  for (;;) {
    const int heading_end = reader.ReadLine();
    if (heading_end == 0) return;
    if (ResourcePageOf(reader.ReportLine()) == ResourcePage::kResource)
      TakePageActivities(reader, heading_end, span);
    if (!reader.SkipPage() || reader.Place().offset >= end) return;
  }
}

Span ScanPrintFile(PrintFileReader& reader, DosPrintSource& source, SpanScanResult* kept,
                   SpanScan kind) {
  reader.Rewind();
  const bool by_pages = kind == SpanScan::kResourcePages;
  // Each piece's span is made in a local of its thread and stored once: the
  // spans of the pieces stand side by side, and a thread writing its own
  // there at every line would take the others' from their processors.
  auto scan = [by_pages](PrintFileReader& piece, uint64_t end, Span* span) {
    Span found;
    if (by_pages) {
      ScanResourceSpan(piece, end, &found);
    } else {
      ScanLineSpan(piece, end, &found);
    }
    *span = found;
  };
  FileVersion version;
  const bool settled = source.Version(&version);
  if (settled && kept->valid && kept->version == version) {
    Span span;
    scan(reader, kept->rest_start, &span);
    TakeSpan(&span, kept->rest);
    reader.MoveTo(kept->end);
    return span;
  }

  const std::vector<uint64_t> starts = PieceStarts(source, version.size, PieceCount(version.size));
  std::vector<Span> spans(starts.size());
  const size_t scanned = ScanPieces(
      reader, source, starts, by_pages,
      [&](PrintFileReader& piece, uint64_t end, size_t index) { scan(piece, end, &spans[index]); });
  Span rest;
  for (size_t index = 1; index < scanned; ++index) TakeSpan(&rest, spans[index]);
  *kept = SpanScanResult{settled && scanned > 1, version, scanned > 1 ? starts[1] : 0, rest,
                         reader.Place()};
  Span span = spans[0];
  TakeSpan(&span, rest);
  return span;
}

}  // namespace planx
