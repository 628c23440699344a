/*
 * Provides the built-in status record and lays the bytes read from the file over it.
 */
#include "settings/status_file.h"

#include <cstring>

namespace planx {

StatusRecord::StatusRecord() {
  std::memset(bytes, 0, sizeof bytes);
  std::memset(HeaderLine(), ' ', kHeaderLineLength);
  std::memcpy(HeaderLine() + 26, "VELDT Schedule Systems", 22);
  DateTimeColour() = 3;
  FormatColour() = 7;
  DataBaseColour() = 6;
  CommandsColour() = 15;
  MessageColour() = 15;
  HelpColour() = 12;
  KeyboardColour() = 15;
}

void LoadStatusRecord(StatusRecord* record, const uint8_t* data, int got) {
  if (got <= 0) return;
  if (got > kStatusRecordSize) got = kStatusRecordSize;
  // The built-in values go too: a read of 100 bytes ends before the colours, so they all become 0.
  std::memset(record->bytes, 0, sizeof record->bytes);
  std::memcpy(record->bytes, data, got);
}

}  // namespace planx
