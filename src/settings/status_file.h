// The status record: 121 bytes (status_layout::kSize) that preset the header line and the screen
// colours. It is read once at start-up and is the live store of these
// settings for the whole run; the program never writes the file.
#pragma once

#include <cstdint>

namespace planx {

// The layout of the record, as byte offsets from its start. Every other
// byte (0 to 23, 102 to 109, 111, 113, 115, 120) is kept but not read.
namespace status_layout {
constexpr int kHeaderLine = 24;  // kHeaderLineLength characters
constexpr int kDateTimeColour = 110;
constexpr int kFormatColour = 112;
constexpr int kDataBaseColour = 114;
constexpr int kCommandsColour = 116;
constexpr int kMessageColour = 117;
constexpr int kHelpColour = 118;
constexpr int kKeyboardColour = 119;
constexpr int kSize = 121;
}  // namespace status_layout

constexpr int kStatusRecordSize = status_layout::kSize;
constexpr int kHeaderLineLength = 78;

static_assert(status_layout::kHeaderLine + kHeaderLineLength <= status_layout::kDateTimeColour,
              "the header line ends before the colours");
static_assert(status_layout::kDateTimeColour < status_layout::kFormatColour &&
                  status_layout::kFormatColour < status_layout::kDataBaseColour &&
                  status_layout::kDataBaseColour < status_layout::kCommandsColour &&
                  status_layout::kCommandsColour < status_layout::kMessageColour &&
                  status_layout::kMessageColour < status_layout::kHelpColour &&
                  status_layout::kHelpColour < status_layout::kKeyboardColour,
              "the colours are single bytes in this order");
static_assert(status_layout::kKeyboardColour < kStatusRecordSize,
              "the last colour lies inside the record");

struct StatusRecord {
  uint8_t bytes[kStatusRecordSize];

  StatusRecord();  // the built-in record

  uint8_t* HeaderLine() { return bytes + status_layout::kHeaderLine; }
  const uint8_t* HeaderLine() const { return bytes + status_layout::kHeaderLine; }
  uint8_t& DateTimeColour() { return bytes[status_layout::kDateTimeColour]; }
  uint8_t& FormatColour() { return bytes[status_layout::kFormatColour]; }
  uint8_t& DataBaseColour() { return bytes[status_layout::kDataBaseColour]; }
  uint8_t& CommandsColour() { return bytes[status_layout::kCommandsColour]; }
  uint8_t& MessageColour() { return bytes[status_layout::kMessageColour]; }
  uint8_t& HelpColour() { return bytes[status_layout::kHelpColour]; }
  uint8_t& KeyboardColour() { return bytes[status_layout::kKeyboardColour]; }
};

static_assert(sizeof(StatusRecord) == kStatusRecordSize, "the record is its bytes alone");

// Fills the record from what a read of the file returned: `got` bytes of
// `data`. An empty read leaves the record as it was; a short one replaces the
// start of the record and zeroes the rest.
void LoadStatusRecord(StatusRecord* record, const uint8_t* data, int got);

}  // namespace planx
