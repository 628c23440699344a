// The code behind the fuzz targets of fuzz/ and their regression test: each
// Check function runs one input through the whole program (or through the
// key decoder) and returns an empty string when every invariant held, or a
// line that says which one broke. A crash, a sanitizer report or a hang is a
// finding as well; the fuzzer notices those by itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "fuzz_hosts.h"
#include "temp_dir.h"

namespace planx::fuzz {

// The project folder that the runs share, in memory (MemoryFolder), with a
// temporary folder on disk for the fake host's own use.
class Workspace {
 public:
  const std::string& directory() const { return directory_.path(); }
  MemoryFolder& folder() { return folder_; }
  // Makes the folder hold exactly `files`, so that a run finds only what
  // they say: the files a run made are gone, a file the runs share and the
  // last run left alone stays as it was (settled).
  void Hold(std::initializer_list<WorkspaceFile> files) { folder_.Hold(files); }

 private:
  TempDir directory_{"planx-fuzz"};
  MemoryFolder folder_;
};

// The number of key scripts of CheckCharts.
constexpr int kChartScriptCount = 25;

// The print file: the first byte picks one of the key scripts (modulo
// kChartScriptCount), the rest is DEMO.PRT. Each script enters a frame and
// drives it with a few keys (scrolls, moves, rescales, edits, prints);
// together they visit every frame. The program must use up every key and
// end with return code 0.
std::string CheckCharts(Workspace& workspace, const uint8_t* data, size_t size);

// The command file: the input is DEMO.GKB, replayed over a small print file
// at a terminal where the user presses Esc at every kEscEvery-th use of the
// keyboard (a poll or a flush) while the replay runs, on a machine whose
// clock runs on by kReadMs with every file read, so that a loop meets a new
// second, and polls, as it would at a terminal. Esc typed during the replay
// must end its loops, whether a flush, a wait or a poll meets it. Nothing
// is typed once the replay is over; the program must then end with return
// code 0.
std::string CheckCommandFile(Workspace& workspace, const uint8_t* data, size_t size);
constexpr int kEscEvery = 8;
constexpr int kReadMs = 10;

// The status file: the input is DEMO.STA; a key script draws the frames in
// its colours, passes through the colour item of the configuration frame
// and ends on the summary chart, whose row 0 must show the header line of
// the record in the converted FORMAT colour.
std::string CheckStatusFile(Workspace& workspace, const uint8_t* data, size_t size);

// The number of key scripts of CheckPrinter.
constexpr int kPrinterScriptCount = 4;

// Printer port 0 behaves as the input says. Byte 0 picks one of the key
// scripts (modulo kPrinterScriptCount), which print from the charts, with
// and without paging, and eject and set the page length in the
// configuration frame. Byte 1, when not 0, makes a termination signal
// arrive at printer call 4 x byte 1 (SIGTERM when odd, SIGHUP when even);
// the printer is busy for good from then on. Every further byte answers one
// printer call: the status byte of a status or a print; for the end of a
// job 80h to FFh "still running", 00h "ended well", 01h to 3Fh that exit
// status, 40h to 7Fh signal (byte - 40h). Once the bytes are used up the
// printer is ready and jobs end well. The driver must print only after a
// status that allows it, sleep between two questions after a busy answer,
// show a failed job's message in row 24 when it next waits for a key, and
// end on the signal with 128 + its number; without a signal the run ends
// as the keys run out, with return code 0.
std::string CheckPrinter(Workspace& workspace, const uint8_t* data, size_t size);

// Terminal bytes for the key decoder; the byte FFh stands for a pause of the
// input (a time-out). Each byte fed yields at most one whole PC key, a
// time-out at most an Esc, and a decoder with nothing pending behaves as a
// new one.
std::string CheckKeyDecoder(const uint8_t* data, size_t size);

// The byte that marks a pause in the input of CheckKeyDecoder.
constexpr uint8_t kPauseByte = 0xFF;

// The print file that CheckCommandFile, CheckStatusFile and CheckPrinter
// run over.
const std::string& SmallPrintFile();

}  // namespace planx::fuzz

namespace planx::fuzz {

// The span scans of the charts in pieces against one plain reading from the
// start: the input is the print file; the first line is read once as the
// first line of the file and once after a form feed. Both scans of the
// resource pages and of the lines must find the same span and leave the
// reader at the same place, with the same line, cut into 2 pieces and into
// 3 to 9 (by the size of the input); the line scan must find what the
// reader's rules applied one byte at a time find; and the search for the
// first page heading that begins with the file's first byte, from the
// second page on, in pieces and with the part after the first piece kept,
// cut the same ways, must find the page the plain page-by-page search
// finds. The pieces run without threads. The same again for the file with
// Unix line ends (every CR an LF).
//
// With kOneBySize, a fuzzer's run, the input is read in one of those forms
// only: as it is or with Unix line ends, from the first line or after a
// form feed, chosen by its size, so that an input costs a quarter of the
// scans and half of the other readings, and inputs of nearby sizes try
// every form.
enum class PieceScanForms { kEvery, kOneBySize };
std::string CheckPieceScans(const uint8_t* data, size_t size,
                            PieceScanForms forms = PieceScanForms::kEvery);

}  // namespace planx::fuzz
