// What the printer programs (a |COMMAND target, the spooler) write on their
// standard error, for the end of the run: only the last kKeptBytes of it
// are kept, whatever the programs write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace planx {

class PrinterMessages {
 public:
  static constexpr size_t kKeptBytes = 64 * 1024;

  void Take(const char* bytes, size_t count);

  // The kept bytes, safe to write to a terminal: control bytes but line
  // feed and tab shown as ^X (^? for DEL), bytes that are no UTF-8 and the
  // C1 controls as \xNN; ends with a line feed. When bytes were left out, a
  // line first says how many, and the text starts at the first whole line.
  // Empty when the programs said nothing.
  std::string Text() const;

 private:
  // The last bytes taken, up to twice kKeptBytes between two trims.
  std::string kept_;
  uint64_t left_out_ = 0;  // bytes taken before those of kept_
};

// `bytes` with the control bytes and what is no UTF-8 made visible, as
// PrinterMessages::Text shows them.
std::string VisibleText(const std::string& bytes);

}  // namespace planx
