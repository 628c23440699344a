#include "host/document_printer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace planx {
namespace {

// The folder of `path` and its file name.
void SplitPath(const std::string& path, std::string* folder, std::string* name) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    *folder = ".";
    *name = path;
    return;
  }
  *folder = slash == 0 ? "/" : path.substr(0, slash);
  *name = path.substr(slash + 1);
}

// What stands at `path` that a document may not replace: a folder, a
// device, a pipe. Empty when nothing is there or a regular file is.
std::string OccupiedBy(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  return S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
}

// Creates a file of its own beside `path` for the document to be written
// into, and names it in `*temporary`; -1 with errno set (and no name) when
// that cannot be done.
int CreateBeside(const std::string& path, std::string* temporary) {
  std::string folder, name;
  SplitPath(path, &folder, &name);
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temporary =
        folder + "/." + name + ".planx-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    int fd;
    do {
      fd = open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  // The name is not this printer's to remove.
  const int error = errno;
  temporary->clear();
  errno = error;
  return -1;
}

}  // namespace

std::string JobDocumentPath(const std::string& path, int job) {
  if (job <= 1) return path;
  const size_t name_start = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
  const size_t dot = path.rfind('.');
  const std::string number = "-" + std::to_string(job);
  // A dot that starts the file name (".pdf") begins no extension.
  if (dot == std::string::npos || dot <= name_start) return path + number;
  return path.substr(0, dot) + number + path.substr(dot);
}

std::string DocumentPathProblem(const std::string& path) {
  if (path.empty()) return "no file name is given";
  if (path.back() == '/') return "it names a folder, not a file";
  const std::string occupied = OccupiedBy(path);
  if (!occupied.empty()) return occupied;
  std::string folder, name;
  SplitPath(path, &folder, &name);
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) return "folder " + folder + ": " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
  // The document is written beside its file and then put in its place.
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    return "folder " + folder + " cannot be written: " + std::strerror(errno);
  }
  return {};
}

DocumentPrinter::DocumentPrinter(std::string path, Paper paper, DocumentWriterMaker make)
    : path_(std::move(path)), paper_kind_(paper), make_(std::move(make)) {}

DocumentPrinter::~DocumentPrinter() { DropJob(); }

void DocumentPrinter::Take(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) paper_.Take(bytes[i]);
  PassPages();
}

void DocumentPrinter::PassPages() {
  std::vector<PrintedPage>& pages = paper_.pages();
  if (pages.empty()) return;
  if (!started_) StartDocument();
  for (const PrintedPage& page : pages) {
    if (failed_ || writer_->AddPage(page)) continue;
    failed_ = true;
    error_ = writer_->error();
  }
  pages.clear();
}

void DocumentPrinter::StartDocument() {
  started_ = true;
  if (path_.empty()) {
    fd_ = memfd_create("planx-print-job", MFD_CLOEXEC);
  } else {
    document_path_ = JobDocumentPath(path_, ++jobs_);
    fd_ = CreateBeside(document_path_, &temporary_);
  }
  if (fd_ < 0) {
    failed_ = true;
    error_ = errno;
    return;
  }
  writer_ = make_(paper_kind_, fd_);
  if (writer_ == nullptr) failed_ = true;
}

DocumentPrinter::JobDocument DocumentPrinter::EndJob() {
  paper_.EndJob();
  PassPages();
  JobDocument document;
  if (!started_) return document;
  document.made = true;
  if (!failed_ && !writer_->Finish()) {
    failed_ = true;
    error_ = writer_->error();
  }
  writer_.reset();
  std::string reason;
  if (path_.empty()) {
    if (!failed_ && lseek(fd_, 0, SEEK_SET) == 0) std::swap(document.memory, fd_);
  } else if (fd_ >= 0) {
    if (close(fd_) != 0 && !failed_) {
      failed_ = true;
      error_ = errno;
    }
    fd_ = -1;
    // What came to stand at the file's place since the start is not
    // replaced.
    reason = failed_ ? std::string() : OccupiedBy(document_path_);
    if (!failed_ && reason.empty() && rename(temporary_.c_str(), document_path_.c_str()) != 0) {
      failed_ = true;
      error_ = errno;
    }
    if (!reason.empty()) failed_ = true;
    if (failed_) unlink(temporary_.c_str());
  }
  document.written = !failed_;
  document.error = error_;
  if (failed_ && !path_.empty()) Note(reason);
  CloseOutput();
  return document;
}

void DocumentPrinter::DropJob() {
  paper_.EndJob();
  paper_.pages().clear();
  writer_.reset();
  if (!temporary_.empty()) unlink(temporary_.c_str());
  CloseOutput();
}

void DocumentPrinter::CloseOutput() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  temporary_.clear();
  started_ = false;
  failed_ = false;
  error_ = 0;
}

void DocumentPrinter::Note(const std::string& reason) {
  if (notes_.size() >= kMaxNotes) {
    ++notes_left_out_;
    return;
  }
  std::string why = reason;
  if (why.empty()) {
    why = error_ != 0 ? std::strerror(error_)
                      : "cairo could not make the document (is libcairo2 installed?)";
  }
  notes_.push_back("planx: " + document_path_ + " was not written: " + why + "\n");
}

std::string DocumentPrinter::FailureNotes() const {
  std::string text;
  for (const std::string& note : notes_) text += note;
  if (notes_left_out_ > 0) {
    text += "planx: " + std::to_string(notes_left_out_) + " more documents were not written\n";
  }
  return text;
}

}  // namespace planx
