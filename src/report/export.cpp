#include "report/export.h"

#include <algorithm>
#include <cstring>

#include "host/cp437.h"
#include "report/activity_line.h"
#include "report/report_pages.h"
#include "report/schedule_time.h"

namespace planx {

namespace {

constexpr size_t kFlushBytes = 60 * 1024;
constexpr int kTextEnd = kReportLineLength;

const char kCsvHeader[] =
    "page,heading,keyword,start,finish,start_text,finish_text,state,colour,reference,amount,"
    "text\r\n";

// Two ASCII digits at `text`, as a number; -1 when either is no digit.
int TwoDigits(const uint8_t* text) {
  if (text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return -1;
  return (text[0] - '0') * 10 + (text[1] - '0');
}

void PutTwoDigits(char* out, int value) {
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
}

// The state the two markers give.
const char* StateOf(const uint8_t* line) {
  const bool started = line[activity_line::kStartMarker] == activity_line::kMarker;
  const bool finished = line[activity_line::kFinishMarker] == activity_line::kMarker;
  if (started) return finished ? "finished" : "in-process";
  return finished ? "special" : "planned";
}

// The UTF-8 form of each code page 437 byte, as the screen shows it.
struct Utf8Form {
  char bytes[4];
  uint8_t length;
};

// Writes the rows as the reader meets the pages. Values are first put into
// `field_` as UTF-8 and then written in the form's quoting into `out_`,
// which goes to the sink whenever it has grown large.
class ActivityWriter {
 public:
  ActivityWriter(ExportFormat format, ExportSink& sink) : format_(format), sink_(sink) {
    for (int byte = 0; byte < 256; ++byte) {
      std::string utf8;
      AppendUtf8(&utf8, Cp437ToUnicode(static_cast<uint8_t>(byte)));
      Utf8Form& form = utf8_[byte];
      form.length = static_cast<uint8_t>(utf8.size());
      std::memcpy(form.bytes, utf8.data(), utf8.size());
    }
    // What the form must quote (CSV) or escape (JSON); no byte maps to a
    // control character.
    special_[static_cast<uint8_t>('"')] = kCsvSpecial | kJsonSpecial;
    special_[static_cast<uint8_t>(',')] = kCsvSpecial;
    special_[static_cast<uint8_t>('\\')] = kJsonSpecial;
    special_mask_ = format == ExportFormat::kCsv ? kCsvSpecial : kJsonSpecial;
    out_.reserve(kFlushBytes + 4096);
  }

  void Begin(const ExportNames& names) {
    if (format_ == ExportFormat::kCsv) {
      out_ += kCsvHeader;
      return;
    }
    out_ += "{\"project\": ";
    AppendJsonValue(&out_, names.project);
    out_ += ", \"file\": ";
    AppendJsonValue(&out_, names.file);
    out_ += ", \"pages\": [";
  }

  void BeginPage(int number, const uint8_t* heading) {
    const ResourcePage kind = ResourcePageOf(heading);
    amounts_ = kind == ResourcePage::kResource;
    page_number_ = std::to_string(number);
    const int first = PageNameColumn(heading);
    Text(heading + first, kPageNameLength - first, true);
    page_heading_.clear();
    keyword_.clear();
    if (format_ == ExportFormat::kCsv) {
      AppendCsvField(&page_heading_, field_);
      keyword_ = KeywordOf(kind);
      return;
    }
    AppendJsonValue(&page_heading_, field_);
    AppendJsonValue(&keyword_, KeywordOf(kind));
    out_ += number == 1 ? "\n" : ",\n";
    out_ += "{\"page\": " + page_number_ + ", \"heading\": " + page_heading_ +
            ", \"keyword\": " + keyword_ + ", \"activities\": [";
    first_activity_ = true;
  }

  void Activity(const uint8_t* line) {
    if (format_ == ExportFormat::kCsv) {
      CsvRow(line);
    } else {
      JsonActivity(line);
    }
    if (out_.size() >= kFlushBytes) Flush();
  }

  void EndPage() {
    if (format_ == ExportFormat::kJson) out_ += "]}";
  }

  bool Finish() {
    if (format_ == ExportFormat::kJson) out_ += "\n]}\n";
    return Flush();
  }

  bool failed() const { return failed_; }

 private:
  // The `count` characters at `bytes` in UTF-8 into field_, with trailing
  // blanks removed when `trim`; notes whether it holds a character that the
  // form must quote or escape.
  void Text(const uint8_t* bytes, int count, bool trim) {
    if (trim)
      while (count > 0 && bytes[count - 1] == ' ') --count;
    field_.resize(static_cast<size_t>(count) * 3);
    char* out = field_.data();
    uint8_t special = 0;
    for (int i = 0; i < count; ++i) {
      const uint8_t byte = bytes[i];
      special |= special_[byte];
      const Utf8Form& form = utf8_[byte];
      out[0] = form.bytes[0];
      if (form.length > 1) std::memcpy(out + 1, form.bytes + 1, 2);
      out += form.length;
    }
    field_.resize(static_cast<size_t>(out - field_.data()));
    special_field_ = (special & special_mask_) != 0;
  }

  // A one-character column: empty when blank.
  void Flag(uint8_t byte) {
    field_.clear();
    if (byte != ' ') field_.append(utf8_[byte].bytes, utf8_[byte].length);
    special_field_ = (special_[byte] & special_mask_) != 0;
  }

  void Amount(const uint8_t* line) {
    field_.clear();
    special_field_ = false;
    uint32_t amount = 0;
    if (amounts_ && AllocationAmount(line, &amount)) field_ = std::to_string(amount);
  }

  // Each column of the row in turn into field_; `put` writes it.
  template <typename Put>
  void Columns(const uint8_t* line, Put&& put) {
    special_field_ = false;
    field_.clear();
    AppendIsoDateTime(&field_, line + activity_line::kStart);
    put("start");
    field_.clear();
    AppendIsoDateTime(&field_, line + activity_line::kFinish);
    put("finish");
    Text(line + activity_line::kStart, date_time::kLength, false);
    put("start_text");
    Text(line + activity_line::kFinish, date_time::kLength, false);
    put("finish_text");
    field_ = StateOf(line);
    special_field_ = false;
    put("state");
    Flag(line[activity_line::kColour]);
    put("colour");
    Flag(line[activity_line::kReferenceFlag]);
    put("reference");
    Amount(line);
    put("amount");
    Text(line + activity_line::kName, kTextEnd - activity_line::kName, true);
    put("text");
  }

  void CsvRow(const uint8_t* line) {
    out_ += page_number_;
    out_ += ',';
    out_ += page_heading_;
    out_ += ',';
    out_ += keyword_;
    Columns(line, [this](const char*) {
      out_ += ',';
      if (special_field_) {
        AppendCsvField(&out_, field_);
      } else {
        out_ += field_;
      }
    });
    out_ += "\r\n";
  }

  void JsonActivity(const uint8_t* line) {
    out_ += first_activity_ ? "\n{" : ",\n{";
    first_activity_ = false;
    bool first = true;
    Columns(line, [this, &first](const char* name) {
      if (!first) out_ += ", ";
      first = false;
      out_ += '"';
      out_ += name;
      out_ += "\": ";
      if (field_.empty()) {
        out_ += "null";
      } else if (std::strcmp(name, "amount") == 0) {
        out_ += field_;  // a number
      } else if (special_field_) {
        AppendJsonValue(&out_, field_);
      } else {
        out_ += '"';
        out_ += field_;
        out_ += '"';
      }
    });
    out_ += '}';
  }

  bool Flush() {
    if (!failed_ && !out_.empty()) failed_ = !sink_.Write(out_.data(), out_.size());
    out_.clear();
    return !failed_;
  }

  const ExportFormat format_;
  ExportSink& sink_;
  static constexpr uint8_t kCsvSpecial = 1;
  static constexpr uint8_t kJsonSpecial = 2;
  Utf8Form utf8_[256];
  uint8_t special_[256] = {};
  uint8_t special_mask_;
  bool special_field_ = false;  // field_ holds what special_mask_ selects
  std::string out_;
  std::string field_;
  // The columns that every row of the page repeats, already in the form.
  std::string page_number_;
  std::string page_heading_;
  std::string keyword_;
  bool amounts_ = false;  // a resource page: its lines carry amounts
  bool first_activity_ = true;
  bool failed_ = false;
};

}  // namespace

bool ParseExportFormat(std::string_view text, ExportFormat* format) {
  if (text == "csv") {
    *format = ExportFormat::kCsv;
    return true;
  }
  if (text == "json") {
    *format = ExportFormat::kJson;
    return true;
  }
  return false;
}

bool ExportActivities(PrintFileReader& reader, ExportFormat format, const ExportNames& names,
                      ExportSink& sink) {
  ActivityWriter writer(format, sink);
  writer.Begin(names);
  reader.Rewind();
  for (int page = 1;; ++page) {
    const int heading_end = reader.ReadLine();
    if (heading_end == 0) break;
    writer.BeginPage(page, reader.ReportLine());
    ForEachActivityLine(reader, heading_end, [&writer](const uint8_t* line) {
      writer.Activity(line);
    });
    writer.EndPage();
    if (writer.failed() || !reader.SkipPage()) break;
  }
  return writer.Finish();
}

void AppendIsoDateTime(std::string* out, const uint8_t* text14) {
  using namespace date_time;
  const int month = TwoDigits(text14 + kMonth);
  const int day = TwoDigits(text14 + kDay);
  const int year = TwoDigits(text14 + kYear);
  const int hour = TwoDigits(text14 + kHour);
  const int minute = TwoDigits(text14 + kMinute);
  if (month < 1 || month > 12 || day < 1 || year < 0 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59)
    return;
  // 1900 and 2000 are both divisible by 4, so the year of the century tells
  // a leap year as the full year does from 1901 to 2099.
  if (day > DaysInMonth(month, year)) return;
  char iso[16];
  PutTwoDigits(iso, year >= 69 ? 19 : 20);
  PutTwoDigits(iso + 2, year);
  iso[4] = '-';
  PutTwoDigits(iso + 5, month);
  iso[7] = '-';
  PutTwoDigits(iso + 8, day);
  iso[10] = 'T';
  PutTwoDigits(iso + 11, hour);
  iso[13] = ':';
  PutTwoDigits(iso + 14, minute);
  out->append(iso, sizeof iso);
}

void AppendCsvField(std::string* out, std::string_view value) {
  if (value.find_first_of(",\"\r\n") == std::string_view::npos) {
    out->append(value);
    return;
  }
  out->push_back('"');
  for (char c : value) {
    if (c == '"') out->push_back('"');
    out->push_back(c);
  }
  out->push_back('"');
}

void AppendJsonValue(std::string* out, std::string_view value) {
  if (value.empty()) {
    out->append("null");
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out->push_back('"');
  for (char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(c);
    } else if (byte < 0x20) {
      out->append("\\u00");
      out->push_back(kHex[byte >> 4]);
      out->push_back(kHex[byte & 0x0F]);
    } else {
      out->push_back(c);
    }
  }
  out->push_back('"');
}

size_t HostPrintSource::ReadBlock(uint32_t number, uint8_t* buffer) {
  if (failure_ != HostStatus::kOk) return 0;
  const uint64_t offset = static_cast<uint64_t>(number) * kBlockSize;
  if (!window_valid_ || offset < window_offset_ || offset >= window_offset_ + kWindowBytes) {
    window_offset_ = offset - offset % kWindowBytes;
    size_t got = 0;
    const HostStatus status = host_.ReadFile(file_, window_offset_, window_.get(), kWindowBytes,
                                             &got);
    if (status != HostStatus::kOk) {
      failure_ = status;
      window_valid_ = false;
      return 0;
    }
    window_bytes_ = got;
    window_valid_ = true;
  }
  const uint64_t within = offset - window_offset_;
  if (within >= window_bytes_) return 0;
  const size_t count = std::min<size_t>(kBlockSize, window_bytes_ - within);
  std::memcpy(buffer, window_.get() + within, count);
  return count;
}

}  // namespace planx
