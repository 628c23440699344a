// The status record: 121 bytes that preset the header line and the screen
// colours. It is read once at start-up and is the live store of these
// settings for the whole run; the program never writes the file.
#pragma once

#include <cstdint>

namespace planx {

constexpr int kStatusRecordSize = 121;
constexpr int kHeaderLineLength = 78;

struct StatusRecord {
  uint8_t bytes[kStatusRecordSize];

  StatusRecord();  // the built-in record

  uint8_t* HeaderLine() { return bytes + 24; }
  const uint8_t* HeaderLine() const { return bytes + 24; }
  uint8_t& DateTimeColour() { return bytes[110]; }
  uint8_t& FormatColour() { return bytes[112]; }
  uint8_t& DataBaseColour() { return bytes[114]; }
  uint8_t& CommandsColour() { return bytes[116]; }
  uint8_t& MessageColour() { return bytes[117]; }
  uint8_t& HelpColour() { return bytes[118]; }
  uint8_t& KeyboardColour() { return bytes[119]; }
};

// Fills the record from what a read of the file returned: `got` bytes of
// `data`. An empty read leaves the record as it was; a short one replaces the
// start of the record and zeroes the rest.
void LoadStatusRecord(StatusRecord* record, const uint8_t* data, int got);

}  // namespace planx
