/*
 * Checks how a status record is filled from the bytes of a file and where its header line and
 * colours lie in it. Each test loads bytes, or none, into a fresh built-in record and reads the
 * result back through the accessors.
 */
#include "settings/status_file.h"

#include <gtest/gtest.h>

#include <string>

namespace planx {
namespace {

std::string Header(const StatusRecord& r) {
  // The length is given because the line has no terminator of its own and may hold zero bytes,
  // which the short-file test looks for.
  return std::string(reinterpret_cast<const char*>(r.HeaderLine()), kHeaderLineLength);
}

TEST(StatusRecordTest, BuiltInRecordHasHeaderAndColours) {
  StatusRecord r;
  EXPECT_EQ(Header(r).substr(26, 22), "VELDT Schedule Systems");
  EXPECT_EQ(Header(r).find_first_not_of(' '), 26u);
  EXPECT_EQ(Header(r).find_last_not_of(' '), 47u);
  EXPECT_EQ(r.DateTimeColour(), 3);
  EXPECT_EQ(r.FormatColour(), 7);
  EXPECT_EQ(r.DataBaseColour(), 6);
  EXPECT_EQ(r.CommandsColour(), 15);
  EXPECT_EQ(r.MessageColour(), 15);
  EXPECT_EQ(r.HelpColour(), 12);
  EXPECT_EQ(r.KeyboardColour(), 15);
}

TEST(StatusRecordTest, EmptyReadLeavesBuiltInRecord) {
  StatusRecord r;
  LoadStatusRecord(&r, nullptr, 0);
  EXPECT_EQ(r.DataBaseColour(), 6);
  EXPECT_EQ(Header(r).substr(26, 5), "VELDT");
}

// The header line starts at file byte 24, so 50 bytes give it 50 - 24 = 26 characters; the rest is
// zero, not the built-in text or colours.
TEST(StatusRecordTest, ShortFileFillsTheRestWithZeros) {
  std::string file(50, 'Q');
  StatusRecord r;
  LoadStatusRecord(&r, reinterpret_cast<const uint8_t*>(file.data()), 50);
  EXPECT_EQ(Header(r).substr(0, 26), std::string(26, 'Q'));
  EXPECT_EQ(Header(r)[26], '\0');
  EXPECT_EQ(r.DateTimeColour(), 0);
  EXPECT_EQ(r.MessageColour(), 0);
}

TEST(StatusRecordTest, FullRecordIsTakenAsItStands) {
  // Nine bytes more than the record holds: bytes 0 to 120 are taken.
  uint8_t file[130];
  for (int i = 0; i < 130; ++i) file[i] = static_cast<uint8_t>(i);
  StatusRecord r;
  LoadStatusRecord(&r, file, 130);
  EXPECT_EQ(r.HeaderLine()[0], 24);
  EXPECT_EQ(r.DateTimeColour(), 110);
  EXPECT_EQ(r.KeyboardColour(), 119);
  EXPECT_EQ(r.bytes[120], 120);
}

// A file whose every byte is its offset: each field reads its own byte of
// the file's layout, and the header line its 78 bytes from 24 on.
TEST(StatusRecordTest, EachFieldReadsItsPlaceInTheFile) {
  uint8_t file[kStatusRecordSize];
  for (int i = 0; i < kStatusRecordSize; ++i) file[i] = static_cast<uint8_t>(i);
  StatusRecord r;
  LoadStatusRecord(&r, file, kStatusRecordSize);
  const struct {
    const char* field;
    uint8_t& (StatusRecord::*colour)();
    int offset;
  } cases[] = {
      {"DATE/TIME", &StatusRecord::DateTimeColour, 110},
      {"FORMAT", &StatusRecord::FormatColour, 112},
      {"DATA BASE", &StatusRecord::DataBaseColour, 114},
      {"COMMANDS", &StatusRecord::CommandsColour, 116},
      {"message", &StatusRecord::MessageColour, 117},
      {"HELP", &StatusRecord::HelpColour, 118},
      {"KEYBOARD", &StatusRecord::KeyboardColour, 119},
  };
  // The accessor is called through its member pointer; the inner parentheses are needed because a
  // call binds tighter than .* does.
  for (const auto& c : cases) EXPECT_EQ((r.*c.colour)(), c.offset) << c.field;
  EXPECT_EQ(r.HeaderLine()[0], 24);
  EXPECT_EQ(r.HeaderLine()[kHeaderLineLength - 1], 101);
  EXPECT_EQ(kStatusRecordSize, 121);
}

}  // namespace
}  // namespace planx
