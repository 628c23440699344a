// The key codes of the program, as the PC keyboard gives them: an ordinary
// key is its character byte, an extended key a 0 followed by its scan code.
// The key decoder turns terminal input into these codes; field entry, the
// command file and the frames read them. Every name here is a real key; how
// a field entry ended is told apart in its result (console/field_entry.h).
#pragma once

namespace planx::key {

// Character keys.
constexpr int kBackspace = 0x08;
constexpr int kTab = 0x09;
constexpr int kEnter = 0x0D;
constexpr int kEsc = 0x1B;

// Scan codes of the extended keys.
constexpr int kShiftTab = 0x0F;
constexpr int kF1 = 0x3B;
constexpr int kF2 = 0x3C;
constexpr int kF3 = 0x3D;
constexpr int kF4 = 0x3E;
constexpr int kF5 = 0x3F;
constexpr int kF6 = 0x40;
constexpr int kF7 = 0x41;
constexpr int kF8 = 0x42;
constexpr int kF9 = 0x43;
constexpr int kF10 = 0x44;
constexpr int kHome = 0x47;
constexpr int kUp = 0x48;
constexpr int kPgUp = 0x49;
constexpr int kLeft = 0x4B;
constexpr int kRight = 0x4D;
constexpr int kEnd = 0x4F;
constexpr int kDown = 0x50;
constexpr int kPgDn = 0x51;
constexpr int kIns = 0x52;
constexpr int kDel = 0x53;
// F1 to F10 with Shift, with Ctrl and with Alt: each ten codes in a row.
constexpr int kShiftF1 = 0x54;
constexpr int kCtrlF1 = 0x5E;
constexpr int kAltF1 = 0x68;
constexpr int kCtrlLeft = 0x73;
constexpr int kCtrlRight = 0x74;
constexpr int kCtrlEnd = 0x75;
constexpr int kCtrlPgDn = 0x76;
constexpr int kCtrlHome = 0x77;
constexpr int kCtrlPgUp = 0x84;
constexpr int kF11 = 0x85;
constexpr int kF12 = 0x86;
constexpr int kShiftF11 = 0x87;
constexpr int kShiftF12 = 0x88;
constexpr int kCtrlF11 = 0x89;
constexpr int kCtrlF12 = 0x8A;
constexpr int kAltF11 = 0x8B;
constexpr int kAltF12 = 0x8C;
constexpr int kCtrlUp = 0x8D;
constexpr int kCtrlDown = 0x91;
constexpr int kCtrlIns = 0x92;
constexpr int kCtrlDel = 0x93;
constexpr int kAltHome = 0x97;
constexpr int kAltUp = 0x98;
constexpr int kAltPgUp = 0x99;
constexpr int kAltLeft = 0x9B;
constexpr int kAltRight = 0x9D;
constexpr int kAltEnd = 0x9F;
constexpr int kAltDown = 0xA0;
constexpr int kAltPgDn = 0xA1;
constexpr int kAltIns = 0xA2;
constexpr int kAltDel = 0xA3;

// F1 to F10 by number (1 to 10), plain and with a modifier.
constexpr int FunctionKey(int n) { return kF1 + n - 1; }
constexpr int ShiftFunctionKey(int n) { return kShiftF1 + n - 1; }
constexpr int CtrlFunctionKey(int n) { return kCtrlF1 + n - 1; }
constexpr int AltFunctionKey(int n) { return kAltF1 + n - 1; }

}  // namespace planx::key
