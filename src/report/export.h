// The activity lines of the print file as data for other programs: every
// activity line of every page, as the charts read them, written as CSV
// (RFC 4180, a header row) or as one JSON document, in UTF-8.
//
// The export streams: it reads the file through the print file reader and
// writes the lines as it meets them, keeping no more than a few pieces of
// the text at a time, so that its memory does not depend on the size of the
// file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/host.h"
#include "report/piece_scan.h"
#include "report/print_file_reader.h"

namespace planx {

enum class ExportFormat { kCsv, kJson };

// "csv" or "json". False for anything else.
bool ParseExportFormat(std::string_view text, ExportFormat* format);

// Where the export goes. Write returns false when the bytes could not be
// written; the export then stops.
class ExportSink {
 public:
  virtual ~ExportSink() = default;
  virtual bool Write(const char* bytes, size_t count) = 0;
};

// What the JSON document names: the project and its print file.
struct ExportNames {
  std::string project;
  std::string file;
};

// Reads the file from its start and writes every page's activity lines.
// False when the sink failed.
bool ExportActivities(PrintFileReader& reader, ExportFormat format, const ExportNames& names,
                      ExportSink& sink);

// The same for a large file, read in pieces on several threads
// (report/piece_scan.h) and written in order, with the same result.
// `*read_failed` tells that a read failed: the export then stops, and
// nothing more is written. False when the sink failed.
bool ExportActivitiesInPieces(SharedPrintFile& file, uint64_t size, ExportFormat format,
                              const ExportNames& names, ExportSink& sink, bool* read_failed);

// ---- The pieces of a row, for the tests

// Appends the ISO 8601 form "YYYY-MM-DDTHH:MM" of a date-time text
// "MM/DD/YY HH:MM" (the character between date and time is not looked at).
// Two-digit years 69 to 99 are 1969 to 1999, 00 to 68 are 2000 to 2068.
// Appends nothing unless every field is two digits and together they name a
// real date and time.
void AppendIsoDateTime(std::string* out, const uint8_t* text14);

// `value` as one CSV field: in double quotes, with each quote doubled, when
// it holds a comma, a quote, a CR or an LF; else as it is.
void AppendCsvField(std::string* out, std::string_view value);
// The same, always in double quotes.
void AppendQuotedCsvField(std::string* out, std::string_view value);

// `value` as a JSON string, or null when it is empty.
void AppendJsonValue(std::string* out, std::string_view value);

// ---- The print file through the host

// The print file read through the host, by any number of threads at once.
class HostPrintFile : public SharedPrintFile {
 public:
  HostPrintFile(Host& host, FileHandle file) : host_(host), file_(file) {}
  bool ReadAt(uint64_t offset, uint8_t* buffer, size_t count, size_t* got) override {
    return host_.ReadFile(file_, offset, buffer, count, got) == HostStatus::kOk;
  }

 private:
  Host& host_;
  FileHandle file_;
};

}  // namespace planx
