/*
 * Drives the key loop of field entry with scripted keys on a fake host and checks the edited text,
 * the ending key, the outcome and the offsets. Plain cases are rows of one table; the page key
 * repeat, the brackets, the colour and the exit path have tests of their own. Where Enter is used,
 * it puts text, state and keys in place before the entry starts. The rows of the table share one
 * fixture, so state left by one row reaches the next unless the loop clears it.
 */
#include "console/field_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/fake_host.h"
#include "host/keys.h"
#include "shell/planx.h"
#include "shell/transfers.h"

namespace planx {
namespace {

// Builds the two bytes of an extended key: a zero byte, then the scan code. The zero is made by
// count because a string built from a literal would stop at it.
std::string X(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

struct EntryCase {
  const char* name;
  const char* text;
  uint8_t mode;
  int start_offset;
  // A std::string, because extended keys put zero bytes in the middle.
  std::string keys;
  const char* expected_text;
  int expected_key;
  EntryOutcome expected_outcome;
  int expected_offset;
  // What the entry leaves in the shared state for the next field. Left at offset 0 leaves 80,
  // which a shorter field takes as its last character, as the first row shows.
  int expected_start_offset;
};

class FieldEntryTest : public ::testing::Test {
 protected:
  FieldEntryTest() : host_("/tmp/"), planx_(host_) {}

  // Reads only the text, mode, start offset and keys of the case; the expected values are for the
  // caller to check, so tests that call it directly may fill them with anything. The entry edits
  // the caller's string in place.
  FieldResult Enter(const EntryCase& c, std::string* text) {
    *text = c.text;
    planx_.entry.entry_mode = c.mode;
    planx_.entry.start_offset = c.start_offset;
    host_.Type(c.keys);
    auto* bytes = reinterpret_cast<uint8_t*>(text->data());
    // Field entry works on a field that already lies on the screen, so the text goes there first,
    // at the same row and column as in the call below.
    WriteText(planx_.screen, 0x07, bytes, static_cast<int>(text->size()), CellNumber(5, 10));
    return FieldEntry(planx_, bytes, 5, 10, static_cast<int>(text->size()));
  }

  // Must be declared before planx_, which is constructed with it.
  FakeHost host_;
  Planx planx_;
};

constexpr uint8_t kPlain = entry_mode::kPlain;
constexpr uint8_t kNumeric = 0x11;  // digits with braces
constexpr uint8_t kUpper = entry_mode::kUpperCase;
constexpr uint8_t kRaw = entry_mode::kRaw | entry_mode::kBracketed;
using O = EntryOutcome;

// In the numeric rows the cursor steps over separators. Backspace at offset 3 of "12:30" passes
// the colon at 2 and blanks offset 1, giving "1 :30"; Right from 1 lands on 3, so the 9 replaces
// the 3 and the offset becomes 4.
const EntryCase kCases[] = {
    {"start offset past the end takes the last character", "ABC", kPlain, 80, "x", "ABx", 'x',
     O::kCompleted, 3, 0},
    {"typing into the last position completes", "ABC", kPlain, 0, "xyz", "xyz", 'z', O::kCompleted,
     3, 0},
    {"left at offset 0 ends backward with left", "ABC", kPlain, 0, X(key::kLeft), "ABC", 0x4B,
     O::kBackward, 0, 80},
    {"shift-tab at offset 0 ends backward with shift-tab", "ABC", kPlain, 2,
     X(key::kShiftTab) + X(key::kShiftTab), "ABC", 0x0F, O::kBackward, 0, 0},
    {"tab completes with start offset 0", "ABC", kPlain, 1, "\t", "ABC", 9, O::kCompleted, 1, 0},
    {"enter is forward", "ABC", kPlain, 1, "\r", "ABC", 0x0D, O::kForward, 1, 0},
    {"down keeps the offset for the next field", "ABC", kPlain, 0, "q" + X(key::kDown), "qBC", 0x50,
     O::kForward, 1, 1},
    {"up is backward", "ABC", kPlain, 2, X(key::kUp), "ABC", 0x48, O::kBackward, 2, 2},
    {"right past the end completes", "AB", kPlain, 0, X(key::kRight) + X(key::kRight), "AB", 0x4D,
     O::kCompleted, 2, 0},
    {"home moves to 0, then ends", "ABC", kPlain, 2, X(key::kHome) + X(key::kHome), "ABC", 0x47,
     O::kBackward, 0, 0},
    {"end moves to the last character", "ABC", kPlain, 0, X(key::kEnd) + "z", "ABz", 'z',
     O::kCompleted, 3, 0},
    {"numeric right steps over the colon", "12:30", kNumeric, 1, X(key::kRight) + "9\r", "12:90",
     0x0D, O::kForward, 4, 0},
    {"numeric backspace from 3 blanks offset 1", "12:30", kNumeric, 3, "\b\r", "1 :30", 0x0D,
     O::kForward, 1, 0},
    {"numeric refuses letters", "12", kNumeric, 0, "a5\r", "52", 0x0D, O::kForward, 1, 0},
    {"numeric typing skips the slash", "1/2", kNumeric, 0, "78", "7/8", '8', O::kCompleted, 3, 0},
    {"insert pushes the rest right", "ABC", kPlain, 0, X(key::kIns) + "X\r", "XAB", 0x0D,
     O::kForward, 1, 0},
    {"delete pulls the rest left", "ABC", kPlain, 0, X(key::kDel) + "\r", "BC ", 0x0D, O::kForward,
     0, 0},
    {"backspace at 0 only beeps", "ABC", kPlain, 0, "\b\r", "ABC", 0x0D, O::kForward, 0, 0},
    {"upper case turns letters into capitals", "....", kUpper, 0, "ab1\r", "AB1.", 0x0D,
     O::kForward, 3, 0},
    {"raw stores enter, tab, backspace and esc", "....", kRaw, 0, "\r\t\b\x1b", "\r\t\b\x1b", 0x1B,
     O::kCompleted, 4, 0},
    {"an ignored extended key leaves the field", "AB", kPlain, 0, X(0x73) + "\r", "AB", 0x0D,
     O::kForward, 0, 0},
};

TEST_F(FieldEntryTest, KeysAgainstFieldOutcomeAndOffsets) {
  for (const EntryCase& c : kCases) {
    // Insert mode is part of the shared state, and the row that presses Ins must not change how
    // later rows type.
    planx_.entry.insert_mode = false;
    std::string text;
    FieldResult result = Enter(c, &text);
    EXPECT_EQ(text, c.expected_text) << c.name;
    EXPECT_EQ(result.key, c.expected_key) << c.name;
    EXPECT_EQ(result.outcome, c.expected_outcome) << c.name;
    EXPECT_EQ(result.offset, c.expected_offset) << c.name;
    EXPECT_EQ(planx_.entry.start_offset, c.expected_start_offset) << c.name;
    EXPECT_TRUE(planx_.entry.field_touched) << c.name;
    // The entry must have read exactly the keys of its row; a key left over would be read by the
    // next one.
    EXPECT_EQ(host_.KeysLeft(), 0u) << c.name;
    // A repeat still pending would end the next entry before it read a key.
    planx_.entry.page_up_repeat = planx_.entry.page_down_repeat = 0;
  }
}

TEST_F(FieldEntryTest, PageUpRepeatsElevenTimesWithoutReadingKeys) {
  std::string text;
  FieldResult first =
      Enter({"", "AB", kPlain, 0, X(key::kPgUp), "AB", 0, O::kBackward, 0, 0}, &text);
  EXPECT_EQ(first.key, key::kPgUp);
  // No keys are typed for these calls. An entry that tried to read one would take the exit path
  // and throw, as the last test shows, so the eleven results can only come from the repeat
  // counter.
  for (int i = 0; i < 11; ++i) {
    FieldResult again = FieldEntry(planx_, reinterpret_cast<uint8_t*>(text.data()), 5, 10, 2);
    EXPECT_EQ(again.key, key::kPgUp);
    EXPECT_EQ(again.outcome, O::kBackward);
  }
  EXPECT_EQ(planx_.entry.page_up_repeat, 0);
  // With the counter back at 0 the keyboard is read again, so Enter ends this entry.
  host_.Type("\r");
  EXPECT_EQ(FieldEntry(planx_, reinterpret_cast<uint8_t*>(text.data()), 5, 10, 2).key, 0x0D);
}

TEST_F(FieldEntryTest, BracketsShowDuringEntryAndAreRestoredAfter) {
  // The field covers columns 10 and 11, so the brackets take columns 9 and 12. The cells there get
  // their own characters and colour first, to tell a restored cell from a blank one.
  WriteText(planx_.screen, 0x21, "<", 5, 9);
  WriteText(planx_.screen, 0x21, ">", 5, 12);
  std::string text;
  planx_.entry.entry_mode = entry_mode::kBracketed;
  planx_.entry.start_offset = 0;
  host_.Type("\r");
  Enter({"", "AB", entry_mode::kBracketed, 0, "", "AB", 0, O::kForward, 0, 0}, &text);
  EXPECT_EQ(ReadCell(planx_.screen, CellNumber(5, 9)).ch, '<');
  EXPECT_EQ(ReadCell(planx_.screen, CellNumber(5, 9)).attr, 0x21);
  EXPECT_EQ(ReadCell(planx_.screen, CellNumber(5, 12)).ch, '>');
}

TEST_F(FieldEntryTest, TypedCharactersTakeTheKeyboardColour) {
  std::string text;
  Enter({"", "AB", kPlain, 0, "x\r", "xB", 0, O::kForward, 0, 0}, &text);
  // Enter laid the text down in colour 0x07, so the keyboard colour on this cell comes from the
  // typed x.
  EXPECT_EQ(ReadCell(planx_.screen, CellNumber(5, 10)).attr, planx_.KeyboardColour());
}

TEST_F(FieldEntryTest, UsedUpKeysTakeTheExitPath) {
  std::string text = "AB";
  planx_.entry.entry_mode = kPlain;
  // Nothing was typed, so the key wait finds the keys used up. The exit path does not return; here
  // it leaves the entry by an exception.
  EXPECT_THROW(FieldEntry(planx_, reinterpret_cast<uint8_t*>(text.data()), 5, 10, 2), ProgramEnd);
  EXPECT_TRUE(host_.input_ended);
}

}  // namespace
}  // namespace planx
