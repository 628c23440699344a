#include "host/document_printer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace planx {
namespace {

TEST(JobDocumentPathTest, LaterJobsNumberTheFileBeforeItsExtension) {
  const struct {
    const char* path;
    int job;
    const char* file;
  } cases[] = {
      {"out.pdf", 1, "out.pdf"},
      {"out.pdf", 2, "out-2.pdf"},
      {"/tmp/a.b/out.pdf", 12, "/tmp/a.b/out-12.pdf"},
      {"notes", 3, "notes-3"},
      {"dir.v1/notes", 2, "dir.v1/notes-2"},
      {".pdf", 2, ".pdf-2"},
      {"a/.hidden.pdf", 2, "a/.hidden-2.pdf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JobDocumentPath(c.path, c.job), c.file) << c.path << " " << c.job;
  }
}

// What a writer was told, written to its descriptor as it comes: a line for
// each page (its first line of text) and one at the end. It fails, as a
// full disk does, at the page numbered `fail_at` (from 1; 0 for never).
struct WriterLog {
  int pages = 0;
  int fail_at = 0;
};

class LoggingWriter : public DocumentWriter {
 public:
  LoggingWriter(WriterLog* log, int fd) : log_(log), fd_(fd) {}
  bool AddPage(const PrintedPage& page) override {
    if (error_ != 0) return false;
    if (++log_->pages == log_->fail_at) {
      error_ = EFBIG;
      return false;
    }
    return Put("page " + (page.lines.empty() ? std::string() : page.lines[0]) + "\n");
  }
  bool Finish() override { return error_ == 0 && Put("end\n"); }
  int error() const override { return error_; }

 private:
  bool Put(const std::string& text) {
    if (write(fd_, text.data(), text.size()) == static_cast<ssize_t>(text.size())) return true;
    error_ = errno;
    return false;
  }
  WriterLog* log_;
  int fd_;
  int error_ = 0;
};

class DocumentPrinterTest : public ::testing::Test {
 protected:
  DocumentWriterMaker Maker() {
    return [this](Paper, int fd) { return std::make_unique<LoggingWriter>(&log_, fd); };
  }
  void Print(DocumentPrinter& printer, const std::string& bytes) {
    printer.Take(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_.path() + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<std::string> Names() const { return NamesIn(dir_.path()); }

  TempDir dir_;
  WriterLog log_;
};

// A page goes to the writer as soon as it is complete, and the job's file
// appears only when the job has ended, under the job's own name.
TEST_F(DocumentPrinterTest, PagesGoOutAsTheyAreMadeAndTheFileAppearsAtTheJobsEnd) {
  DocumentPrinter printer(dir_.path() + "/out.pdf", Paper::kA4, Maker());
  Print(printer, "A\r\n\fB");
  EXPECT_EQ(log_.pages, 1) << "the first page before the end of the job";
  EXPECT_EQ(Names().size(), 1u) << "only the file being written";
  EXPECT_NE(Names()[0], "out.pdf");
  DocumentPrinter::JobDocument job = printer.EndJob();
  EXPECT_TRUE(job.made && job.written);
  EXPECT_EQ(Names(), std::vector<std::string>{"out.pdf"});
  EXPECT_EQ(Read("out.pdf"), "page A\npage B\nend\n");

  // A job that puts nothing on paper makes no file and takes no number.
  Print(printer, "\f");
  job = printer.EndJob();
  EXPECT_FALSE(job.made);
  Print(printer, "C\r\n");
  job = printer.EndJob();
  EXPECT_TRUE(job.made && job.written);
  EXPECT_EQ(Names(), (std::vector<std::string>{"out-2.pdf", "out.pdf"}));
  EXPECT_EQ(Read("out-2.pdf"), "page C\nend\n");
  EXPECT_EQ(printer.FailureNotes(), "");
}

// A document that fails leaves the file it would have replaced as it was,
// no file of its own, and a note; the next job is made as usual.
TEST_F(DocumentPrinterTest, AFailedDocumentLeavesTheFileBeforeAndANote) {
  { std::ofstream(dir_.path() + "/out.pdf") << "the last good one"; }
  DocumentPrinter printer(dir_.path() + "/out.pdf", Paper::kA4, Maker());
  log_.fail_at = 2;
  Print(printer, "A\fB\fC");
  const DocumentPrinter::JobDocument job = printer.EndJob();
  EXPECT_TRUE(job.made);
  EXPECT_FALSE(job.written);
  EXPECT_EQ(job.error, EFBIG);
  EXPECT_EQ(Names(), std::vector<std::string>{"out.pdf"});
  EXPECT_EQ(Read("out.pdf"), "the last good one");
  EXPECT_EQ(printer.FailureNotes(),
            "planx: " + dir_.path() + "/out.pdf was not written: File too large\n");
  Print(printer, "D");
  EXPECT_TRUE(printer.EndJob().written);
  EXPECT_EQ(Read("out-2.pdf"), "page D\nend\n");

  // A folder that has gone since the start.
  DocumentPrinter lost(dir_.path() + "/gone/out.pdf", Paper::kA4, Maker());
  Print(lost, "E");
  const DocumentPrinter::JobDocument none = lost.EndJob();
  EXPECT_TRUE(none.made);
  EXPECT_FALSE(none.written);
  EXPECT_EQ(none.error, ENOENT);
  EXPECT_EQ(lost.FailureNotes(),
            "planx: " + dir_.path() + "/gone/out.pdf was not written: No such file or directory\n");
}

// Without a path the document is a file in memory, handed over from its
// start; a writer that cannot be made fails the job.
TEST_F(DocumentPrinterTest, InMemoryTheDocumentIsHandedOver) {
  DocumentPrinter printer("", Paper::kLetter, Maker());
  Print(printer, "A\r\n");
  DocumentPrinter::JobDocument job = printer.EndJob();
  ASSERT_GE(job.memory, 0);
  char text[64] = {};
  EXPECT_EQ(read(job.memory, text, sizeof text - 1), 11);
  EXPECT_STREQ(text, "page A\nend\n");
  close(job.memory);
  EXPECT_EQ(Names(), std::vector<std::string>{});

  DocumentPrinter without("", Paper::kA4,
                          [](Paper, int) -> std::unique_ptr<DocumentWriter> { return nullptr; });
  Print(without, "A");
  job = without.EndJob();
  EXPECT_TRUE(job.made);
  EXPECT_FALSE(job.written);
  EXPECT_EQ(job.memory, -1);
}

}  // namespace
}  // namespace planx
