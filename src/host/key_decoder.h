// Turns the bytes a terminal sends for key presses into PC key bytes: an
// ordinary key is its character byte in code page 437, an extended key is a
// 0 followed by its PC scan code.
//
// The decoder is fed one byte at a time and told when the input paused. It
// keeps no clock of its own: the host calls TimeOut() when its escape delay
// has passed without a byte while Pending() is true. The same
// bytes give the same keys however they are split across reads, as long as
// TimeOut() is only called for real pauses.
//
// Rules: ESC is the Esc key (1Bh) when nothing follows within the time-out
// or when another ESC follows. ESC [ and ESC O sequences run to their final
// byte (40h to 7Eh) and become extended keys; one that is not known, or is
// cut off by a pause or by a byte that cannot continue it, is dropped and
// never read as Esc. A byte that cuts a sequence off is then read as itself.
// ESC and a digit in one burst (Alt+1 to Alt+0) give F1 to F10. Typed UTF-8
// characters become their code page 437 byte or are dropped.
//
// Mouse reports are read whole and never give keys: the SGR form
// ESC [ < button ; column ; row M (press) or m (release), and the older
// ESC [ M with three bytes of button, column and row, each plus 32. Wheel
// turns and presses of the left button come out as MouseEvents; the other
// buttons, releases and moves are read and dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace planx {

struct MouseEvent {
  enum class Kind { kWheelUp, kWheelDown, kLeftPress };
  Kind kind;
  int row;     // from 0 at the top of the window
  int column;  // from 0 at the left
  bool operator==(const MouseEvent&) const = default;
};

class KeyDecoder {
 public:
  // Decodes one byte; any keys it completes are appended to `*out`. Returns
  // the mouse event that the byte completes, if any.
  std::optional<MouseEvent> Feed(uint8_t byte, std::vector<uint8_t>* out);

  // The input paused: a lone ESC becomes Esc, anything else half-read is
  // dropped.
  void TimeOut(std::vector<uint8_t>* out);

  // True while bytes are held that a time-out would resolve.
  bool Pending() const { return state_ != State::kGround; }

 private:
  enum class State { kGround, kEscape, kCsi, kSs3, kLinuxFunction, kUtf8, kX10Mouse };
  static constexpr int kMaxBody = 16;

  void FeedGround(uint8_t byte, std::vector<uint8_t>* out);
  void FeedSequence(uint8_t byte, std::vector<uint8_t>* out);
  void FeedUtf8(uint8_t byte, std::vector<uint8_t>* out);
  void StartSequence(State state);
  void FinishSequence(uint8_t final_byte, std::vector<uint8_t>* out);
  std::optional<MouseEvent> FeedX10Mouse(uint8_t byte);

  State state_ = State::kGround;
  // Parameter and intermediate bytes of an ESC [ or ESC O sequence.
  uint8_t body_[kMaxBody] = {};
  int body_length_ = 0;
  bool body_overflow_ = false;
  // A UTF-8 character being read.
  char32_t utf8_value_ = 0;
  char32_t utf8_minimum_ = 0;
  int utf8_remaining_ = 0;
  // The bytes of an ESC [ M report read so far.
  uint8_t x10_[3] = {};
  int x10_length_ = 0;
  // The mouse event that the last sequence finished with.
  std::optional<MouseEvent> mouse_;
};

}  // namespace planx
