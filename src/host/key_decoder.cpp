#include "host/key_decoder.h"

#include <optional>

#include "host/cp437.h"
#include "host/keys.h"

namespace planx {
namespace {

// The scan codes of a key that arrives as a sequence, plain, with Shift,
// with Ctrl and with Alt. When several modifiers are held, Alt wins over
// Ctrl and Ctrl over Shift, as in the PC keyboard's own translation.
struct ScanCodes {
  uint8_t plain, shift, ctrl, alt;
};

constexpr ScanCodes Codes(int plain, int shift, int ctrl, int alt) {
  return ScanCodes{static_cast<uint8_t>(plain), static_cast<uint8_t>(shift),
                   static_cast<uint8_t>(ctrl), static_cast<uint8_t>(alt)};
}
// F1 to F10 by number.
constexpr ScanCodes FunctionCodes(int n) {
  return Codes(key::FunctionKey(n), key::ShiftFunctionKey(n), key::CtrlFunctionKey(n),
               key::AltFunctionKey(n));
}

constexpr ScanCodes kUpCodes = Codes(key::kUp, key::kUp, key::kCtrlUp, key::kAltUp);
constexpr ScanCodes kDownCodes = Codes(key::kDown, key::kDown, key::kCtrlDown, key::kAltDown);
constexpr ScanCodes kLeftCodes = Codes(key::kLeft, key::kLeft, key::kCtrlLeft, key::kAltLeft);
constexpr ScanCodes kRightCodes = Codes(key::kRight, key::kRight, key::kCtrlRight, key::kAltRight);
constexpr ScanCodes kHomeCodes = Codes(key::kHome, key::kHome, key::kCtrlHome, key::kAltHome);
constexpr ScanCodes kEndCodes = Codes(key::kEnd, key::kEnd, key::kCtrlEnd, key::kAltEnd);
constexpr ScanCodes kPgUpCodes = Codes(key::kPgUp, key::kPgUp, key::kCtrlPgUp, key::kAltPgUp);
constexpr ScanCodes kPgDnCodes = Codes(key::kPgDn, key::kPgDn, key::kCtrlPgDn, key::kAltPgDn);
constexpr ScanCodes kInsCodes = Codes(key::kIns, key::kIns, key::kCtrlIns, key::kAltIns);
constexpr ScanCodes kDelCodes = Codes(key::kDel, key::kDel, key::kCtrlDel, key::kAltDel);
constexpr ScanCodes kF11Codes = Codes(key::kF11, key::kShiftF11, key::kCtrlF11, key::kAltF11);
constexpr ScanCodes kF12Codes = Codes(key::kF12, key::kShiftF12, key::kCtrlF12, key::kAltF12);

// Modifier bits as xterm numbers them: its parameter is 1 plus these.
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kMeta = 8;

uint8_t ScanCode(const ScanCodes& codes, int modifiers) {
  if (modifiers & (kAlt | kMeta)) return codes.alt;
  if (modifiers & kCtrl) return codes.ctrl;
  if (modifiers & kShift) return codes.shift;
  return codes.plain;
}

// ESC [ number ~ (xterm, VT220, rxvt, Linux console). rxvt and the Linux
// console send Shift-F3 to Shift-F10 as the VT220's F13 to F20; 23 and 24
// are F11 and F12 as nearly every terminal sends them.
struct NumberedKey {
  int number;
  ScanCodes codes;
  int modifiers;
};
constexpr NumberedKey kNumberedKeys[] = {
    {1, kHomeCodes, 0},
    {2, kInsCodes, 0},
    {3, kDelCodes, 0},
    {4, kEndCodes, 0},
    {5, kPgUpCodes, 0},
    {6, kPgDnCodes, 0},
    {7, kHomeCodes, 0},
    {8, kEndCodes, 0},
    {11, FunctionCodes(1), 0},
    {12, FunctionCodes(2), 0},
    {13, FunctionCodes(3), 0},
    {14, FunctionCodes(4), 0},
    {15, FunctionCodes(5), 0},
    {17, FunctionCodes(6), 0},
    {18, FunctionCodes(7), 0},
    {19, FunctionCodes(8), 0},
    {20, FunctionCodes(9), 0},
    {21, FunctionCodes(10), 0},
    {23, kF11Codes, 0},
    {24, kF12Codes, 0},
    {25, FunctionCodes(3), kShift},
    {26, FunctionCodes(4), kShift},
    {28, FunctionCodes(5), kShift},
    {29, FunctionCodes(6), kShift},
    {31, FunctionCodes(7), kShift},
    {32, FunctionCodes(8), kShift},
    {33, FunctionCodes(9), kShift},
    {34, FunctionCodes(10), kShift},
};

// ESC [ letter and ESC O letter.
struct LetterKey {
  uint8_t letter;
  ScanCodes codes;
};
constexpr LetterKey kLetterKeys[] = {
    {'A', kUpCodes},         {'B', kDownCodes},       {'C', kRightCodes},
    {'D', kLeftCodes},       {'H', kHomeCodes},       {'F', kEndCodes},
    {'P', FunctionCodes(1)}, {'Q', FunctionCodes(2)}, {'R', FunctionCodes(3)},
    {'S', FunctionCodes(4)},
};
// rxvt: Shift-arrows as ESC [ a to d, Ctrl-arrows as ESC O a to d.
constexpr LetterKey kRxvtArrows[] = {
    {'a', kUpCodes}, {'b', kDownCodes}, {'c', kRightCodes}, {'d', kLeftCodes}};

struct Parameters {
  static constexpr int kMax = 4;
  int value[kMax] = {};
  int count = 0;
};

// Reads "n;n;..." from a sequence body. False for anything else (private
// markers, sub-parameters, intermediates, too many numbers).
bool ParseParameters(const uint8_t* body, int length, Parameters* parameters) {
  if (length == 0) return true;
  parameters->count = 1;
  for (int i = 0; i < length; ++i) {
    const uint8_t byte = body[i];
    if (byte == ';') {
      if (parameters->count == Parameters::kMax) return false;
      ++parameters->count;
    } else if (byte >= '0' && byte <= '9') {
      int& value = parameters->value[parameters->count - 1];
      if (value < 1000) value = value * 10 + (byte - '0');
    } else {
      return false;
    }
  }
  return true;
}

// The modifier bits of an xterm modifier parameter (2 = Shift, 3 = Alt,
// 5 = Ctrl, ...); -1 when it cannot be one.
int XtermModifiers(int parameter) {
  if (parameter <= 1) return 0;
  if (parameter > 16) return -1;
  return parameter - 1;
}

std::optional<uint8_t> DecodeNumbered(const Parameters& parameters, uint8_t final_byte) {
  int modifiers = 0;
  switch (final_byte) {
    case '~':
      if (parameters.count < 1 || parameters.count > 2) return std::nullopt;
      modifiers = parameters.count == 2 ? XtermModifiers(parameters.value[1]) : 0;
      break;
    // rxvt's forms for Shift, Ctrl and Ctrl-Shift.
    case '$': modifiers = kShift; break;
    case '^': modifiers = kCtrl; break;
    case '@': modifiers = kCtrl | kShift; break;
    default: return std::nullopt;
  }
  if (modifiers < 0 || parameters.count < 1) return std::nullopt;
  if (final_byte != '~' && parameters.count != 1) return std::nullopt;
  for (const NumberedKey& entry : kNumberedKeys) {
    if (entry.number == parameters.value[0]) {
      return ScanCode(entry.codes, modifiers | entry.modifiers);
    }
  }
  return std::nullopt;
}

std::optional<uint8_t> DecodeLetter(bool csi, const Parameters& parameters, uint8_t final_byte) {
  if (csi && final_byte == 'Z') return key::kShiftTab;
  // The modifier is the second number (ESC [ 1 ; 5 D) or, in older forms,
  // the only one (ESC O 5 P).
  int modifiers = 0;
  if (parameters.count == 1) modifiers = XtermModifiers(parameters.value[0]);
  if (parameters.count == 2) modifiers = XtermModifiers(parameters.value[1]);
  if (modifiers < 0 || parameters.count > 2) return std::nullopt;
  for (const LetterKey& entry : kLetterKeys) {
    if (entry.letter == final_byte) return ScanCode(entry.codes, modifiers);
  }
  for (const LetterKey& entry : kRxvtArrows) {
    if (entry.letter == final_byte)
      return ScanCode(entry.codes, modifiers | (csi ? kShift : kCtrl));
  }
  return std::nullopt;
}

void PutExtended(int scan_code, std::vector<uint8_t>* out) {
  out->push_back(0);
  out->push_back(static_cast<uint8_t>(scan_code));
}

// Mouse button numbers as the reports give them: the low bits name the
// button, 64 and 65 the wheel; 4, 8 and 16 are Shift, Meta and Ctrl, 32 a
// move with the button held.
constexpr int kMouseModifiers = 4 | 8 | 16;
constexpr int kMouseMotion = 32;
constexpr int kWheelUpButton = 64;
constexpr int kWheelDownButton = 65;

// The event of a press or release of `button` at the 1-based `column` and
// `row`; nothing for what the program does not use.
std::optional<MouseEvent> MouseReport(int button, int column, int row, bool press) {
  if (column < 1 || row < 1 || !press || (button & kMouseMotion) != 0) return std::nullopt;
  button &= ~kMouseModifiers;
  MouseEvent event{MouseEvent::Kind::kLeftPress, row - 1, column - 1};
  switch (button) {
    case 0: return event;
    case kWheelUpButton: event.kind = MouseEvent::Kind::kWheelUp; return event;
    case kWheelDownButton: event.kind = MouseEvent::Kind::kWheelDown; return event;
    default: return std::nullopt;  // the middle and right buttons, the wheel sideways
  }
}

}  // namespace

std::optional<MouseEvent> KeyDecoder::Feed(uint8_t byte, std::vector<uint8_t>* out) {
  mouse_.reset();
  switch (state_) {
    case State::kGround: FeedGround(byte, out); break;
    case State::kEscape:
      if (byte == key::kEsc) {
        out->push_back(key::kEsc);  // the first ESC was the Esc key; the second waits
      } else if (byte == '[') {
        StartSequence(State::kCsi);
      } else if (byte == 'O') {
        StartSequence(State::kSs3);
      } else if (byte >= '0' && byte <= '9') {
        state_ = State::kGround;
        PutExtended(key::FunctionKey(byte == '0' ? 10 : byte - '0'), out);
      } else {
        state_ = State::kGround;  // Alt and another key: not a PC key
      }
      break;
    case State::kCsi:
    case State::kSs3: FeedSequence(byte, out); break;
    case State::kLinuxFunction:
      state_ = State::kGround;
      if (byte >= 'A' && byte <= 'E') {
        PutExtended(key::FunctionKey(1 + byte - 'A'), out);
      } else if (byte < 0x40 || byte > 0x7E) {
        FeedGround(byte, out);
      }
      break;
    case State::kUtf8: FeedUtf8(byte, out); break;
    case State::kX10Mouse: return FeedX10Mouse(byte);
  }
  return mouse_;
}

void KeyDecoder::TimeOut(std::vector<uint8_t>* out) {
  if (state_ == State::kEscape) out->push_back(key::kEsc);
  state_ = State::kGround;
}

void KeyDecoder::FeedGround(uint8_t byte, std::vector<uint8_t>* out) {
  if (byte == key::kEsc) {
    state_ = State::kEscape;
  } else if (byte == 0x7F || byte == 0x08) {
    out->push_back(key::kBackspace);  // whichever the terminal sends
  } else if (byte == '\r' || byte == '\n') {
    out->push_back(key::kEnter);
  } else if (byte == 0) {
    // Ctrl-Space: no key of its own here, and a 0 would start an extended key.
  } else if (byte < 0x80) {
    out->push_back(byte);
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    state_ = State::kUtf8;
    utf8_value_ = byte & 0x1F;
    utf8_minimum_ = 0x80;
    utf8_remaining_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    state_ = State::kUtf8;
    utf8_value_ = byte & 0x0F;
    utf8_minimum_ = 0x800;
    utf8_remaining_ = 2;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    state_ = State::kUtf8;
    utf8_value_ = byte & 0x07;
    utf8_minimum_ = 0x10000;
    utf8_remaining_ = 3;
  }
  // Other bytes (stray continuation bytes, C0h, C1h, F5h to FFh) are dropped.
}

void KeyDecoder::StartSequence(State state) {
  state_ = state;
  body_length_ = 0;
  body_overflow_ = false;
}

void KeyDecoder::FeedSequence(uint8_t byte, std::vector<uint8_t>* out) {
  if (state_ == State::kCsi && body_length_ == 0 && !body_overflow_ && byte == '[') {
    state_ = State::kLinuxFunction;  // the Linux console's F1 to F5: ESC [ [ A to E
  } else if (byte >= 0x20 && byte <= 0x3F && byte != '$') {
    if (body_length_ < kMaxBody) {
      body_[body_length_++] = byte;
    } else {
      body_overflow_ = true;  // read on to the final byte, then drop it all
    }
  } else if ((byte >= 0x40 && byte <= 0x7E) || byte == '$') {
    FinishSequence(byte, out);
  } else {
    state_ = State::kGround;  // cut off
    FeedGround(byte, out);
  }
}

void KeyDecoder::FinishSequence(uint8_t final_byte, std::vector<uint8_t>* out) {
  const bool csi = state_ == State::kCsi;
  state_ = State::kGround;
  if (csi && final_byte == 'M' && body_length_ == 0 && !body_overflow_) {
    state_ = State::kX10Mouse;  // three bytes follow, whatever they are
    x10_length_ = 0;
    return;
  }
  Parameters parameters;
  if (csi && body_length_ > 0 && body_[0] == '<') {
    // SGR mouse report: ESC [ < button ; column ; row, M or m.
    if (body_overflow_ || (final_byte != 'M' && final_byte != 'm')) return;
    if (!ParseParameters(body_ + 1, body_length_ - 1, &parameters) || parameters.count != 3) return;
    mouse_ = MouseReport(parameters.value[0], parameters.value[1], parameters.value[2],
                         final_byte == 'M');
    return;
  }
  if (body_overflow_ || !ParseParameters(body_, body_length_, &parameters)) return;
  std::optional<uint8_t> scan_code = csi ? DecodeNumbered(parameters, final_byte) : std::nullopt;
  if (!scan_code) scan_code = DecodeLetter(csi, parameters, final_byte);
  if (scan_code) PutExtended(*scan_code, out);
}

std::optional<MouseEvent> KeyDecoder::FeedX10Mouse(uint8_t byte) {
  x10_[x10_length_++] = byte;
  if (x10_length_ < 3) return std::nullopt;
  state_ = State::kGround;
  // Button 3 is the release of any button.
  const int button = x10_[0] - 32;
  return MouseReport(button, x10_[1] - 32, x10_[2] - 32, (button & 3) != 3);
}

void KeyDecoder::FeedUtf8(uint8_t byte, std::vector<uint8_t>* out) {
  if (byte < 0x80 || byte > 0xBF) {
    state_ = State::kGround;  // cut off
    FeedGround(byte, out);
    return;
  }
  utf8_value_ = (utf8_value_ << 6) | (byte & 0x3F);
  if (--utf8_remaining_ > 0) return;
  state_ = State::kGround;
  const char32_t c = utf8_value_;
  if (c < utf8_minimum_ || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return;
  const std::optional<uint8_t> byte_437 = UnicodeToCp437(c);
  // The glyphs of 01h to 1Fh cannot be typed: their bytes are control keys
  // here (a typed arrow would be Esc, a note Enter).
  if (byte_437 && *byte_437 >= 0x20) out->push_back(*byte_437);
}

}  // namespace planx
