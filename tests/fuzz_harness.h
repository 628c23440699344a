// The code behind the fuzz targets of fuzz/ and their regression test: each
// Check function runs one input through the whole program (or through the
// key decoder) and returns an empty string when every invariant held, or a
// line that says which one broke. A crash, a sanitizer report or a hang is a
// finding as well; the fuzzer notices those by itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace planx::fuzz {

// A temporary folder that holds the project files of one run after another.
class Workspace {
 public:
  Workspace();
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  const std::string& directory() const { return directory_; }
  // Removes every file, so that a run finds only what it writes.
  void Clear();
  void WriteFile(const std::string& name, const uint8_t* data, size_t size);
  void WriteFile(const std::string& name, const std::string& bytes);

 private:
  std::string directory_;
};

// The number of key scripts of CheckCharts.
constexpr int kChartScriptCount = 6;

// The print file: the first byte picks one of the key scripts (modulo
// kChartScriptCount), the rest is DEMO.PRT. The script visits every chart
// and scrolls, moves and rescales it; the program must use up every key and
// end with return code 0.
std::string CheckCharts(Workspace& workspace, const uint8_t* data, size_t size);

// The command file: the input is DEMO.GKB, replayed over a small print file
// with no key typed. The program must end with return code 0 once the
// replay is over.
std::string CheckCommandFile(Workspace& workspace, const uint8_t* data, size_t size);

// The status file: the input is DEMO.STA; a key script draws the frames in
// its colours, passes through the colour item of the configuration frame
// and ends on the summary chart, whose row 0 must show the header line of
// the record in the converted FORMAT colour.
std::string CheckStatusFile(Workspace& workspace, const uint8_t* data, size_t size);

// Terminal bytes for the key decoder; the byte FFh stands for a pause of the
// input (a time-out). Each byte fed yields at most one whole PC key, a
// time-out at most an Esc, and a decoder with nothing pending behaves as a
// new one.
std::string CheckKeyDecoder(const uint8_t* data, size_t size);

// The byte that marks a pause in the input of CheckKeyDecoder.
constexpr uint8_t kPauseByte = 0xFF;

// The print file that CheckCommandFile and CheckStatusFile run over.
std::string SmallPrintFile();

}  // namespace planx::fuzz

namespace planx::fuzz {

// The span scans of the charts in pieces against one plain reading from the
// start: the input is the print file; the first line is read once as the
// first line of the file and once after a form feed. Both scans of the
// resource pages and of the lines must find the same span and leave the
// reader at the same place, with the same line, for every cut into 2 to 9
// pieces.
std::string CheckPieceScans(const uint8_t* data, size_t size);

}  // namespace planx::fuzz
