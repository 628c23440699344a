/*
 * Checks KeyDecoder by feeding it raw terminal bytes and comparing the key bytes, mouse events and
 * pending state that come back. Most tests walk a table of byte strings with their expected
 * results, and the two big tables are shared: the key table is decoded whole, cut short at each
 * length and joined into one stream, while the mouse table is decoded whole and cut short. Each
 * row must therefore be one complete sequence that leaves nothing pending, or it would run into
 * the row after it in the joined stream. The remaining tests cover the Esc key, dropped input, the
 * order of keys and events, and random bytes.
 */
#include "host/key_decoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace planx {
namespace {

using Keys = std::vector<uint8_t>;

// The two bytes an extended key adds to the output, so Ext(0x3B) is {0, 0x3B}, the F1 key.
Keys Ext(uint8_t scan_code) { return {0, scan_code}; }

// Feeds `bytes` and, when `pause` is set, signals a pause afterwards.
Keys Decode(const std::string& bytes, bool pause = true) {
  // A fresh decoder for each call, so no half-read sequence carries over from one case to the
  // next. Mouse events returned by Feed are ignored here; the mouse tests call Feed themselves.
  KeyDecoder decoder;
  Keys out;
  for (char c : bytes) decoder.Feed(static_cast<uint8_t>(c), &out);
  // Without this call a trailing ESC stays held and yields nothing, which is how callers passing
  // false can see what the bytes alone produce.
  if (pause) decoder.TimeOut(&out);
  return out;
}

// One row of the key table: the bytes of a single key press and the key bytes they must give.
struct KeyCase {
  // Only a label for failure messages; the decoder is not told which terminal the bytes come from.
  const char* terminal;
  // A \x escape takes in every hex digit that follows it, so ESC before a digit or a letter from a
  // to f needs a split literal: "\x1b" "1" is two bytes, while "\x1b1" would be a single escape.
  // The string is built from a plain literal and would end at a 00h byte.
  std::string bytes;
  // Empty when the input is read but gives no key, as for a character that code page 437 lacks.
  Keys keys;
};

// What terminals send for single key presses.
// clang-format off
const KeyCase kKeyCases[] = {
    // xterm and VTE (gnome-terminal and friends).
    {"xterm F1", "\x1bOP", Ext(0x3B)},
    {"xterm F2", "\x1bOQ", Ext(0x3C)},
    {"xterm F3", "\x1bOR", Ext(0x3D)},
    {"xterm F4", "\x1bOS", Ext(0x3E)},
    {"xterm F5", "\x1b[15~", Ext(0x3F)},
    {"xterm F6", "\x1b[17~", Ext(0x40)},
    {"xterm F7", "\x1b[18~", Ext(0x41)},
    {"xterm F8", "\x1b[19~", Ext(0x42)},
    {"xterm F9", "\x1b[20~", Ext(0x43)},
    {"xterm F10", "\x1b[21~", Ext(0x44)},
    {"xterm F11", "\x1b[23~", Ext(0x85)},
    {"xterm Shift-F1", "\x1b[1;2P", Ext(0x54)},
    {"xterm Shift-F4", "\x1b[1;2S", Ext(0x57)},
    {"xterm Shift-F5", "\x1b[15;2~", Ext(0x58)},
    {"xterm Shift-F10", "\x1b[21;2~", Ext(0x5D)},
    {"xterm Ctrl-F1", "\x1b[1;5P", Ext(0x5E)},
    {"xterm Ctrl-F10", "\x1b[21;5~", Ext(0x67)},
    {"xterm Alt-F1", "\x1b[1;3P", Ext(0x68)},
    {"xterm Alt-F10", "\x1b[21;3~", Ext(0x71)},
    {"xterm Ctrl-Shift-F3", "\x1b[1;6R", Ext(0x60)},
    {"xterm Ctrl-Alt-F2", "\x1b[1;7Q", Ext(0x69)},
    {"xterm Meta-F6", "\x1b[17;9~", Ext(0x6D)},
    {"xterm Shift-F12", "\x1b[24;2~", Ext(0x88)},
    {"xterm Up", "\x1b[A", Ext(0x48)},
    {"xterm Down", "\x1b[B", Ext(0x50)},
    {"xterm Right", "\x1b[C", Ext(0x4D)},
    {"xterm Left", "\x1b[D", Ext(0x4B)},
    {"xterm Up (cursor keys mode)", "\x1bOA", Ext(0x48)},
    {"xterm Left (cursor keys mode)", "\x1bOD", Ext(0x4B)},
    {"xterm Home", "\x1b[H", Ext(0x47)},
    {"xterm End", "\x1b[F", Ext(0x4F)},
    {"xterm Home (cursor keys mode)", "\x1bOH", Ext(0x47)},
    {"xterm End (cursor keys mode)", "\x1bOF", Ext(0x4F)},
    {"xterm Ins", "\x1b[2~", Ext(0x52)},
    {"xterm Del", "\x1b[3~", Ext(0x53)},
    {"xterm PgUp", "\x1b[5~", Ext(0x49)},
    {"xterm PgDn", "\x1b[6~", Ext(0x51)},
    {"xterm Shift-Tab", "\x1b[Z", Ext(0x0F)},
    {"xterm Ctrl-Left", "\x1b[1;5D", Ext(0x73)},
    {"xterm Ctrl-Right", "\x1b[1;5C", Ext(0x74)},
    {"xterm Ctrl-Home", "\x1b[1;5H", Ext(0x77)},
    {"xterm Ctrl-End", "\x1b[1;5F", Ext(0x75)},
    {"xterm Ctrl-PgUp", "\x1b[5;5~", Ext(0x84)},
    {"xterm Ctrl-PgDn", "\x1b[6;5~", Ext(0x76)},
    {"xterm Shift-Up", "\x1b[1;2A", Ext(0x48)},
    {"xterm Ctrl-Up", "\x1b[1;5A", Ext(0x8D)},
    {"xterm Alt-Down", "\x1b[1;3B", Ext(0xA0)},
    {"xterm Ctrl-Del", "\x1b[3;5~", Ext(0x93)},
    {"VTE (old) Shift-F1", "\x1bO1;2P", Ext(0x54)},
    {"konsole (old) Shift-F2", "\x1bO2Q", Ext(0x55)},
    {"konsole (old) Ctrl-F1", "\x1bO5P", Ext(0x5E)},
    // VT220 keyboards (and PuTTY's default).
    {"vt220 F1", "\x1b[11~", Ext(0x3B)},
    {"vt220 F2", "\x1b[12~", Ext(0x3C)},
    {"vt220 F3", "\x1b[13~", Ext(0x3D)},
    {"vt220 F4", "\x1b[14~", Ext(0x3E)},
    {"vt220 Home", "\x1b[1~", Ext(0x47)},
    {"vt220 End", "\x1b[4~", Ext(0x4F)},
    // rxvt and urxvt.
    {"rxvt Home", "\x1b[7~", Ext(0x47)},
    {"rxvt End", "\x1b[8~", Ext(0x4F)},
    {"rxvt Shift-F3", "\x1b[25~", Ext(0x56)},
    {"rxvt Shift-F4", "\x1b[26~", Ext(0x57)},
    {"rxvt Shift-F5", "\x1b[28~", Ext(0x58)},
    {"rxvt Shift-F6", "\x1b[29~", Ext(0x59)},
    {"rxvt Shift-F7", "\x1b[31~", Ext(0x5A)},
    {"rxvt Shift-F10", "\x1b[34~", Ext(0x5D)},
    {"rxvt Ctrl-F1", "\x1b[11^", Ext(0x5E)},
    {"rxvt Ctrl-F5", "\x1b[15^", Ext(0x62)},
    {"rxvt Ctrl-F10", "\x1b[21^", Ext(0x67)},
    {"rxvt Ctrl-Shift-F3", "\x1b[25^", Ext(0x60)},
    {"rxvt Shift-F11", "\x1b[23$", Ext(0x87)},
    {"rxvt Ctrl-Shift-F12", "\x1b[24@", Ext(0x8A)},
    {"rxvt Shift-Ins", "\x1b[2$", Ext(0x52)},
    {"rxvt Ctrl-Home", "\x1b[7^", Ext(0x77)},
    {"rxvt Ctrl-End", "\x1b[8^", Ext(0x75)},
    {"rxvt Ctrl-PgUp", "\x1b[5^", Ext(0x84)},
    {"rxvt Ctrl-PgDn", "\x1b[6^", Ext(0x76)},
    {"rxvt Ctrl-Left", "\x1bOd", Ext(0x73)},
    {"rxvt Ctrl-Right", "\x1bOc", Ext(0x74)},
    {"rxvt Ctrl-Up", "\x1bOa", Ext(0x8D)},
    {"rxvt Shift-Left", "\x1b[d", Ext(0x4B)},
    {"rxvt Shift-Down", "\x1b[b", Ext(0x50)},
    // tmux and screen (TERM=screen).
    {"tmux F1", "\x1bOP", Ext(0x3B)},
    {"tmux F5", "\x1b[15~", Ext(0x3F)},
    {"tmux Home", "\x1b[1~", Ext(0x47)},
    {"tmux End", "\x1b[4~", Ext(0x4F)},
    {"tmux Up", "\x1bOA", Ext(0x48)},
    {"tmux Ctrl-Left", "\x1b[1;5D", Ext(0x73)},
    {"tmux Ctrl-Right", "\x1b[1;5C", Ext(0x74)},
    {"tmux Shift-F1", "\x1b[1;2P", Ext(0x54)},
    {"tmux Alt-F5", "\x1b[15;3~", Ext(0x6C)},
    {"tmux Ctrl-PgDn", "\x1b[6;5~", Ext(0x76)},
    // The Linux console.
    {"linux F1", "\x1b[[A", Ext(0x3B)},
    {"linux F2", "\x1b[[B", Ext(0x3C)},
    {"linux F3", "\x1b[[C", Ext(0x3D)},
    {"linux F4", "\x1b[[D", Ext(0x3E)},
    {"linux F5", "\x1b[[E", Ext(0x3F)},
    {"linux F6", "\x1b[17~", Ext(0x40)},
    {"linux Shift-F3", "\x1b[25~", Ext(0x56)},
    {"linux Ins", "\x1b[2~", Ext(0x52)},
    // Alt+digit for terminals that keep the function keys to themselves.
    {"Alt+1", "\x1b" "1", Ext(0x3B)},
    {"Alt+5", "\x1b" "5", Ext(0x3F)},
    {"Alt+9", "\x1b" "9", Ext(0x43)},
    {"Alt+0", "\x1b" "0", Ext(0x44)},
    // Ordinary keys.
    {"letter", "a", {'a'}},
    {"Tab", "\t", {0x09}},
    {"Ctrl-C", "\x03", {0x03}},
    {"Backspace DEL", "\x7f", {0x08}},
    {"Backspace BS", "\x08", {0x08}},
    {"Enter CR", "\r", {0x0D}},
    {"Enter LF", "\n", {0x0D}},
    {"UTF-8 e acute", "\xC3\xA9", {0x82}},
    {"UTF-8 sharp s", "\xC3\x9F", {0xE1}},
    {"UTF-8 box line", "\xE2\x94\x82", {0xB3}},
    {"UTF-8 pound", "\xC2\xA3", {0x9C}},
    {"UTF-8 euro (not in the code page)", "\xE2\x82\xAC", {}},
    {"UTF-8 emoji (not in the code page)", "\xF0\x9F\x98\x80", {}},
    {"UTF-8 left arrow (would be Esc)", "\xE2\x86\x90", {}},
};
// clang-format on

TEST(KeyDecoderTest, TerminalSequences) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.terminal);
    KeyDecoder decoder;
    Keys out;
    for (size_t i = 0; i < c.bytes.size(); ++i) {
      decoder.Feed(static_cast<uint8_t>(c.bytes[i]), &out);
      if (i + 1 < c.bytes.size()) {
        // Holds because each row is one key press: output may appear only with the last byte. For
        // ESC [ A, both ESC and [ must leave the output empty.
        EXPECT_TRUE(out.empty()) << "key given before the last byte " << i;
        // The host starts its escape delay only while Pending() is true, so a decoder that held
        // bytes without reporting them would never be timed out.
        EXPECT_TRUE(decoder.Pending()) << "after byte " << i;
      }
    }
    // A complete key needs no time-out.
    EXPECT_FALSE(decoder.Pending());
    EXPECT_EQ(out, c.keys);
  }
}

// Cuts each row after every length short of the whole and then pauses. Rows of one byte have no
// such prefix and are skipped by the inner loop.
TEST(KeyDecoderTest, CutOffByPauseIsDroppedNeverEsc) {
  for (const KeyCase& c : kKeyCases) {
    for (size_t length = 1; length < c.bytes.size(); ++length) {
      const std::string prefix = c.bytes.substr(0, length);
      // Only the prefix that is exactly one ESC becomes Esc. ESC [ A is tried as ESC, which gives
      // 1Bh, and as ESC [, which gives nothing.
      const Keys expected = prefix == "\x1b" ? Keys{0x1B} : Keys{};
      EXPECT_EQ(Decode(prefix), expected) << c.terminal << ", first " << length << " bytes";
    }
  }
}

TEST(KeyDecoderTest, SameKeysHoweverTheBytesAreSplit) {
  std::string stream;
  Keys expected;
  for (const KeyCase& c : kKeyCases) {
    stream += c.bytes;
    expected.insert(expected.end(), c.keys.begin(), c.keys.end());
  }
  // No pause is signalled here, so each row has to finish on its own last byte before the next row
  // begins.
  EXPECT_EQ(Decode(stream, false), expected);
  for (size_t split = 1; split < stream.size(); ++split) {
    KeyDecoder decoder;
    Keys out;
    for (size_t i = 0; i < split; ++i) decoder.Feed(static_cast<uint8_t>(stream[i]), &out);
    // A copy, because out keeps growing while the rest of the stream is fed.
    const Keys first_read = out;
    for (size_t i = split; i < stream.size(); ++i)
      decoder.Feed(static_cast<uint8_t>(stream[i]), &out);
    // This must come before the prefix check: std::equal reads as many elements of expected as
    // first_read holds, and only matching output shows that expected is long enough. Being an
    // ASSERT, it also stops at the first bad split instead of reporting nearly every later one.
    ASSERT_EQ(out, expected) << "split at " << split;
    // What the first read gave is final: a prefix of the whole.
    ASSERT_TRUE(std::equal(first_read.begin(), first_read.end(), expected.begin()));
  }
}

TEST(KeyDecoderTest, EscapeKey) {
  struct Case {
    const char* name;
    std::string bytes;
    // False shows what the bytes give on their own, true what they give once the input has paused.
    bool pause;
    Keys keys;
  };
  // The second ESC settles the first and is itself held as a possible start. ESC ESC [ A thus
  // gives 1Bh at once and then 0, 48h for the arrow, while ESC ESC needs the pause to release its
  // second 1Bh.
  const Case kCases[] = {
      {"lone ESC waits for the pause", "\x1b", false, {}},
      {"lone ESC then a pause", "\x1b", true, {0x1B}},
      {"ESC ESC: the first is Esc at once", "\x1b\x1b", false, {0x1B}},
      {"ESC ESC then a pause", "\x1b\x1b", true, {0x1B, 0x1B}},
      {"Esc then an arrow in one burst", "\x1b\x1b[A", false, {0x1B, 0, 0x48}},
      {"Alt and a letter is no key", "\x1bx", true, {}},
      {"Alt and Enter is no key", "\x1b\r", true, {}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Decode(c.bytes, c.pause), c.keys) << c.name;
  }
}

TEST(KeyDecoderTest, PauseResolvesEscBeforeLaterBytes) {
  KeyDecoder decoder;
  Keys out;
  decoder.Feed(0x1B, &out);
  EXPECT_TRUE(decoder.Pending());
  // The pause splits what would otherwise be one arrow key: ESC [ A without it gives 0, 48h. After
  // it the decoder has forgotten the ESC, so [ and A are ordinary characters.
  decoder.TimeOut(&out);
  EXPECT_FALSE(decoder.Pending());
  decoder.Feed('[', &out);
  decoder.Feed('A', &out);
  EXPECT_EQ(out, (Keys{0x1B, '[', 'A'}));
}

// No pause is signalled, so each sequence must end by itself; if one were still open, it would
// swallow the z. The two bodies of 40 bytes exceed the decoder's kMaxBody of 16 and must still be
// read through to their final byte. ESC O $ ends at the $, although 24h lies below the usual range
// of final bytes, just as $ ends the rxvt Shift keys.
TEST(KeyDecoderTest, UnknownSequencesAreDroppedWhole) {
  // clang-format off
  const std::string kUnknown[] = {
      "\x1b[99~",          "\x1b[?1;2c",        "\x1b[1;5X",    "\x1b[200~",
      "\x1b[1:5A",         "\x1b[[Z",           "\x1b[1;99A",   "\x1bOZ",
      "\x1b[1;2;3;4;5~",   "\x1b[~",            "\x1b[1 q",     "\x1bO$",
      "\x1b[" + std::string(40, '1') + "~",     "\x1b[" + std::string(40, ';') + "A",
  };
  // clang-format on
  for (const std::string& bytes : kUnknown) {
    // The byte after the sequence must come through untouched.
    EXPECT_EQ(Decode(bytes + "z", false), Keys{'z'}) << bytes.substr(1);
  }
}

// Covers the byte that breaks a sequence, which must be handled as if it had arrived with nothing
// pending. It can be a plain key, as in ESC [ 1 Enter giving only 0Dh, or the start of something
// longer, as in ESC [ C3h A9h giving 82h.
TEST(KeyDecoderTest, ByteThatCannotContinueCutsOffAndIsReadAsItself) {
  struct Case {
    const char* name;
    std::string bytes;
    Keys keys;
  };
  // clang-format off
  const Case kCases[] = {
      {"Enter inside ESC [", "\x1b[1\r", {0x0D}},
      {"ESC inside ESC [", "\x1b[1\x1bOP", Ext(0x3B)},
      {"ESC inside ESC O", "\x1bO\x1b[B", Ext(0x50)},
      {"digit after ESC [ [", "\x1b[[1", {'1'}},
      {"letter inside UTF-8", "\xC3" "a", {'a'}},
      {"ESC inside UTF-8", "\xE2\x94\x1b[A", Ext(0x48)},
      {"UTF-8 lead inside ESC [", "\x1b[\xC3\xA9", {0x82}},
  };
  // clang-format on
  for (const Case& c : kCases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << c.name;
  }
}

TEST(KeyDecoderTest, MalformedUtf8IsDropped) {
  const std::string kMalformed[] = {
      "\xC0\x80",          // overlong NUL
      "\xC1\xBF",          // overlong DEL
      "\xE0\x80\x80",      // overlong
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
      "\xF5\x80\x80\x80",  // invalid lead
      "\x80",              // stray continuation
      "\xFF",
  };
  for (const std::string& bytes : kMalformed) {
    // The z shows that the decoder has recovered: it must come through alone, neither absorbed by
    // the bad bytes nor preceded by output from them. The message gives a length because the bytes
    // are not valid text.
    EXPECT_EQ(Decode(bytes + "z"), Keys{'z'}) << "bytes of length " << bytes.size();
  }
}

using Kind = MouseEvent::Kind;

// What terminals send for the mouse, in the SGR form (mode 1006) and the
// older one (ESC [ M and three bytes of value plus 32).
const struct MouseCase {
  const char* name;
  // In the older form each value is its byte minus 32. For "\x1b[Ma\x70\x39" that is 97 - 32 = 65,
  // wheel down, then column 112 - 32 = 80 and row 57 - 32 = 25.
  std::string bytes;
  // Reports give the column first and count from 1, whereas MouseEvent holds the row first and
  // counts from 0: ESC [ < 0 ; 10 ; 5 M becomes row 4, column 9. Modifier keys add to the button
  // number without changing the event, so 81 is 65 plus 16 for Ctrl and is still wheel down. An
  // empty value marks a report that is read and dropped.
  std::optional<MouseEvent> event;
} kMouseCases[] = {
    {"SGR left press", "\x1b[<0;10;5M", MouseEvent{Kind::kLeftPress, 4, 9}},
    {"SGR left release", "\x1b[<0;10;5m", std::nullopt},
    {"SGR wheel up", "\x1b[<64;1;1M", MouseEvent{Kind::kWheelUp, 0, 0}},
    {"SGR wheel down", "\x1b[<65;80;25M", MouseEvent{Kind::kWheelDown, 24, 79}},
    {"SGR Ctrl-wheel down", "\x1b[<81;3;7M", MouseEvent{Kind::kWheelDown, 6, 2}},
    {"SGR Alt-left press", "\x1b[<8;2;3M", MouseEvent{Kind::kLeftPress, 2, 1}},
    {"SGR middle press", "\x1b[<1;10;5M", std::nullopt},
    {"SGR right press", "\x1b[<2;10;5M", std::nullopt},
    {"SGR drag", "\x1b[<32;11;5M", std::nullopt},
    {"SGR wheel sideways", "\x1b[<66;11;5M", std::nullopt},
    {"SGR far right", "\x1b[<0;300;2M", MouseEvent{Kind::kLeftPress, 1, 299}},
    {"SGR column 0", "\x1b[<0;0;5M", std::nullopt},
    {"SGR two numbers", "\x1b[<0;10M", std::nullopt},
    {"SGR four numbers", "\x1b[<0;10;5;1M", std::nullopt},
    {"SGR other final byte", "\x1b[<0;10;5~", std::nullopt},
    {"X10 left press", "\x1b[M *%", MouseEvent{Kind::kLeftPress, 4, 9}},
    {"X10 release", "\x1b[M#*%", std::nullopt},
    {"X10 wheel up", "\x1b[M`!!", MouseEvent{Kind::kWheelUp, 0, 0}},
    {"X10 wheel down", "\x1b[Ma\x70\x39", MouseEvent{Kind::kWheelDown, 24, 79}},
    {"X10 bytes that look like ESC and keys", "\x1b[M\x1b\x1b[", std::nullopt},
};

TEST(KeyDecoderTest, MouseReportsBecomeEventsNeverKeys) {
  for (const MouseCase& c : kMouseCases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder;
    Keys out;
    std::optional<MouseEvent> event;
    for (size_t i = 0; i < c.bytes.size(); ++i) {
      const std::optional<MouseEvent> got = decoder.Feed(static_cast<uint8_t>(c.bytes[i]), &out);
      if (i + 1 < c.bytes.size()) {
        EXPECT_FALSE(got) << "event before the last byte " << i;
        // Matters most for the older form, whose three bytes after ESC [ M are counted and not
        // interpreted. In the row ending in ESC ESC [, neither ESC may start a sequence or give a
        // key.
        EXPECT_TRUE(decoder.Pending()) << "after byte " << i;
      }
      if (got) event = got;
    }
    EXPECT_FALSE(decoder.Pending());
    EXPECT_EQ(event, c.event);
    EXPECT_TRUE(out.empty());
    // The byte after the report is read as itself.
    decoder.Feed('z', &out);
    // Proves that the report took exactly its own bytes: one byte too many and the z would be
    // missing, one too few and a leftover byte would stand before it.
    EXPECT_EQ(out, Keys{'z'});
  }
}

TEST(KeyDecoderTest, CutOffMouseReportIsDroppedNeverEsc) {
  for (const MouseCase& c : kMouseCases) {
    // Starts at 2 because the one-byte prefix is a lone ESC, which a pause rightly turns into Esc.
    for (size_t length = 2; length < c.bytes.size(); ++length) {
      KeyDecoder decoder;
      Keys out;
      for (size_t i = 0; i < length; ++i) {
        EXPECT_FALSE(decoder.Feed(static_cast<uint8_t>(c.bytes[i]), &out));
      }
      decoder.TimeOut(&out);
      EXPECT_TRUE(out.empty()) << c.name << ", first " << length << " bytes";
    }
  }
}

TEST(KeyDecoderTest, MouseReportsBetweenKeysKeepTheirPlace) {
  KeyDecoder decoder;
  Keys out;
  std::vector<size_t> event_at;  // the number of key bytes before each event
  const std::string stream = "a\x1b[<64;5;5M\x1b[A\x1b[M`!!b\x1b[<0;1;2M\x1bOP";
  for (char c : stream) {
    // Feed returns the event with the byte that completes it, so the size of out at that moment
    // places the event among the keys.
    if (decoder.Feed(static_cast<uint8_t>(c), &out)) event_at.push_back(out.size());
  }
  EXPECT_EQ(out, (Keys{'a', 0, 0x48, 'b', 0, 0x3B}));
  // The first wheel turn follows a, one byte. The arrow adds two, so the second comes at 3; b
  // makes it 4 for the left press. The final F1 brings the output to six bytes with no further
  // event.
  EXPECT_EQ(event_at, (std::vector<size_t>{1, 3, 4}));
}

// Random input, rich in the bytes that steer the decoder, with random pauses:
// the output must always be whole keys (every 0 followed by a scan code).
TEST(KeyDecoderTest, RandomInputGivesWholeKeys) {
  const uint8_t kAlphabet[] = {0x1B, '[',  'O',  '1',  '5',  ';',  '~',  '$',  '^',  'A', 'P', 'z',
                               0x00, 0xC3, 0xA9, 0xE2, 0x94, 0xF0, 0x9F, 0xFF, '\r', '<', 'M', 'm'};
  // The fixed seed gives the same sequence on every run, so a failure can be repeated.
  std::mt19937 random(1987);
  KeyDecoder decoder;
  Keys out;
  for (int i = 0; i < 200000; ++i) {
    // About one byte in eight is drawn from all 256 values, to reach bytes that the alphabet
    // leaves out.
    if (random() % 8 == 0) {
      decoder.Feed(static_cast<uint8_t>(random()), &out);
    } else {
      decoder.Feed(kAlphabet[random() % sizeof(kAlphabet)], &out);
    }
    if (random() % 16 == 0) {
      decoder.TimeOut(&out);
      // A pause must settle whatever was held, in whichever state the random bytes left the
      // decoder.
      ASSERT_FALSE(decoder.Pending());
    }
  }
  decoder.TimeOut(&out);
  size_t extended = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    // In the output a 0 may only open an extended key. The input contains 00h bytes, so a 0 passed
    // through as a character would be caught here once another 0 followed it or the output ended.
    if (out[i] == 0) {
      // An ASSERT, since the next check reads out[i + 1] and must not run past the end.
      ASSERT_LT(i + 1, out.size()) << "a 0 without its scan code at the end";
      ASSERT_NE(out[i + 1], 0) << "at " << i;
      // Steps over the scan code, so that the loop always resumes at the start of a key.
      ++i;
      ++extended;
    }
  }
  // Keeps the test from passing on output that is empty or has no extended keys, where the checks
  // in the loop would never run.
  EXPECT_GT(extended, 0u);
}

}  // namespace
}  // namespace planx
