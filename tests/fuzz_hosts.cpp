#include "fuzz_hosts.h"

#include <cstdio>
#include <cstring>

namespace planx::fuzz {

namespace {

bool Busy(uint8_t status) {
  const uint8_t refused = printer_status::kTimeOut | printer_status::kIoError;
  return (status & refused) == 0 && (status & printer_status::kSelected) != 0 &&
         (status & printer_status::kNotBusy) == 0;
}

// The status lets the driver print: not busy, selected, no time-out, no
// I/O error, no acknowledge.
bool Printable(uint8_t status) {
  const uint8_t refused =
      printer_status::kTimeOut | printer_status::kIoError | printer_status::kAcknowledge;
  return (status & refused) == 0 && (status & printer_status::kSelected) != 0 &&
         (status & printer_status::kNotBusy) != 0;
}

}  // namespace

LastScreenHost::LastScreenHost(const std::string& directory) : FakeHost(directory) {
  last_screen_only = true;
}

PrinterHost::PrinterHost(const std::string& directory, const uint8_t* data, size_t size)
    : LastScreenHost(directory), data_(data), size_(size) {
  if (size_ > 1 && data_[1] != 0) {
    signal_at_ = 4 * data_[1];
    signal = data_[1] % 2 ? 15 : 1;
  }
  next_ = size_ < 2 ? size_ : 2;
}

uint8_t PrinterHost::PrinterStatus(int port) {
  Call("a status");
  last_status_ = Answer(0x90, 0x10);
  status_asked_ = true;
  busy_ = Busy(last_status_);
  return last_status_;
}

uint8_t PrinterHost::PrinterWrite(int port, uint8_t byte) {
  if (!status_asked_ || !Printable(last_status_)) {
    char text[80];
    std::snprintf(text, sizeof text, "a byte printed after the status %02X", last_status_);
    Fail(text);
  }
  Call("a print");
  status_asked_ = false;
  const uint8_t status = Answer(0x90, 0x10);
  busy_ = false;
  return status;
}

PrintJobEnd PrinterHost::PrinterJobEnd(int port) {
  Call("the end of a job");
  status_asked_ = false;
  const uint8_t answer = Answer(0x00, 0x80);
  PrintJobEnd end;
  if (answer & 0x80) {
    end.running = true;
  } else if (answer & 0x40) {
    end.signal = answer & 0x3F;
  } else {
    end.exit_status = answer & 0x3F;
  }
  busy_ = end.running;
  if (end.Failed()) {
    std::snprintf(failed_job_, sizeof failed_job_, "PRINTER JOB FAILED (%s %d)",
                  end.signal ? "SIGNAL" : "EXIT", end.signal ? end.signal : end.exit_status);
  }
  return end;
}

void PrinterHost::Pause(int ms) {
  paused_ = true;
  LastScreenHost::Pause(ms);
}

int PrinterHost::ReadKeyByte() {
  if (failed_job_[0] != '\0' && screen != nullptr) {
    std::string row;
    for (int i = 0; i < 34; ++i) row.push_back(static_cast<char>(screen->cells[24 * 80 + i].ch));
    if (row.compare(0, std::strlen(failed_job_), failed_job_) != 0)
      Fail(std::string("a key is read with row 24 \"") + row + "\" after " + failed_job_);
    failed_job_[0] = '\0';
  }
  return LastScreenHost::ReadKeyByte();
}

void PrinterHost::Fail(const std::string& what) {
  if (error.empty()) error = what;
}

// Every printer call: no question again after a busy answer without a
// sleep in between; the signal arrives at its call.
void PrinterHost::Call(const char* what) {
  if (busy_ && !paused_) Fail(std::string(what) + " asked for again at once after a busy answer");
  paused_ = false;
  ++calls_;
  if (signal != 0 && calls_ >= signal_at_) signalled_ = true;
  if (signalled_ && calls_ - signal_at_ > kCallsAfterSignal) Fail("the signal is not noticed");
}

// The next byte of the input, `ready` once it is used up, `busy` after
// the signal (ready again when the signal is not noticed, so the run ends).
uint8_t PrinterHost::Answer(uint8_t ready, uint8_t busy) {
  if (signalled_ && error.empty()) return busy;
  if (next_ < size_) return data_[next_++];
  return ready;
}

}  // namespace planx::fuzz
