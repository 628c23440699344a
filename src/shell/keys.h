// Key codes: an ordinary key is its character code, an extended key its PC
// scan code.
#pragma once

namespace planx::key {

constexpr int kTab = 0x09;
constexpr int kEnter = 0x0D;
constexpr int kBackspace = 0x08;
constexpr int kEsc = 0x1B;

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
constexpr int kLeftAtStart = 0x4A;  // returned by field entry for Left at offset 0
constexpr int kLeft = 0x4B;
constexpr int kRight = 0x4D;
constexpr int kEnd = 0x4F;
constexpr int kDown = 0x50;
constexpr int kPgDn = 0x51;
constexpr int kIns = 0x52;
constexpr int kDel = 0x53;

}  // namespace planx::key
