// What the printer port tests share: a folder for their targets, and the
// port without a host (so SIGPIPE is ignored here, as the host ignores it
// for the whole program).
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>
#include <string>

#include "host/printer_port.h"
#include "temp_dir.h"

namespace planx {

class PrinterPortFixture : public ::testing::Test {
 protected:
  explicit PrinterPortFixture(const std::string& prefix) : temp_(prefix) {}
  void SetUp() override { signal(SIGPIPE, SIG_IGN); }

  std::string Path(const std::string& name) const { return temp_ / name; }

  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }

  static PrinterTarget Command(const std::string& command) {
    return ParsePrinterTarget("|" + command, 0, false);
  }

  TempDir temp_;
};

}  // namespace planx
