/*
 * Drives the whole program from a test, against a fake host whose files lie in a temporary folder.
 * The first call for the host builds it from the drives mapped by then, so drives come first. A
 * run builds a new program on that same host, lets the test adjust it, runs it and closes the
 * host's files; both objects stay, so screen and state can be read afterwards. The free functions
 * and the size limit act on the real process.
 */
#include "scenario.h"

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace planx {

Scenario::Scenario() = default;

// The program and the host go before the folder that holds their files.
Scenario::~Scenario() {
  program_.reset();
  host_.reset();
}

std::string Scenario::MakeDirectory(const std::string& name) {
  std::string path = directory() + "/" + name;
  mkdir(path.c_str(), 0755);
  return path;
}

void Scenario::WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(directory() + "/" + name, std::ios::binary);
  out << bytes;
}

std::string Scenario::ReadFile(const std::string& name) const {
  // The file as it would be once the program waits.
  if (host_) host_->WriteOutFiles();
  std::ifstream in(directory() + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Scenario::Exists(const std::string& name) const {
  return std::filesystem::exists(directory() + "/" + name);
}

void Scenario::MapDrive(char letter, const std::string& directory) {
  // Keys count from 0 at 'A', so 'B' is 1; the letter must be upper case, as 'b' would give 33.
  drives_[letter - 'A'] = directory;
}

FakeHost& Scenario::host() {
  if (!host_) host_ = std::make_unique<FakeHost>(directory() + "/", drives_);
  return *host_;
}

int Scenario::Run(const std::string& project, const std::function<void(Planx&)>& prepare) {
  FakeHost& fake = host();
  program_ = std::make_unique<Planx>(fake);
  if (prepare) prepare(*program_);
  int code = program_->Run(project);
  fake.CloseAll();
  return code;
}

bool HeldOpen(const std::string& path) {
  std::error_code error;
  // The links under /proc/self/fd hold resolved paths, so `path` is resolved first; a file that
  // does not exist counts as not open.
  const std::filesystem::path file = std::filesystem::canonical(path, error);
  if (error) return false;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    std::error_code ignored;
    if (std::filesystem::read_symlink(entry.path(), ignored) == file) return true;
  }
  return false;
}

CommandResult RunCommand(const std::string& command) {
  CommandResult result{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
  int status = pclose(pipe);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

namespace {
constexpr int kNobody = 65534;
}  // namespace

std::string RunAsNobody(const std::function<std::string()>& body) {
  if (geteuid() != 0) return body();
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    close(pipe_ends[0]);
    std::string result = "could not become nobody";
    // Groups and gid go first: once the uid is dropped, the process may no longer change them.
    if (setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0) {
      result = body();
    }
    for (size_t done = 0; done < result.size();) {
      const ssize_t n = write(pipe_ends[1], result.data() + done, result.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  // While the parent held a write end too, its read below would never see the end of the data.
  close(pipe_ends[1]);
  std::string result;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipe_ends[0], buffer, sizeof buffer)) > 0) result.append(buffer, n);
  close(pipe_ends[0]);
  int status = 0;
  // Waits only after reading to the end: a child with more output than the pipe holds would
  // otherwise block for good.
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    result += "\n(the child did not end normally)";
  return result;
}

std::string AsNobody() {
  return geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
}

FileSizeLimit::FileSizeLimit(uint64_t bytes) {
  struct rlimit limit;
  getrlimit(RLIMIT_FSIZE, &limit);
  saved_limit_ = limit.rlim_cur;
  // Only the soft limit changes, so the destructor can raise it again without root.
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
  saved_handler_ = signal(SIGXFSZ, SIG_IGN);
}

FileSizeLimit::~FileSizeLimit() {
  struct rlimit limit;
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = saved_limit_;
  setrlimit(RLIMIT_FSIZE, &limit);
  signal(SIGXFSZ, saved_handler_);
}

}  // namespace planx
