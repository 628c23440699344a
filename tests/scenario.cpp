#include "scenario.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace planx {

Scenario::Scenario() {
  char pattern[] = "/tmp/planx-test-XXXXXX";
  directory_ = mkdtemp(pattern);
}

Scenario::~Scenario() {
  program_.reset();
  host_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

std::string Scenario::MakeDirectory(const std::string& name) {
  std::string path = directory_ + "/" + name;
  mkdir(path.c_str(), 0755);
  return path;
}

void Scenario::WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(directory_ + "/" + name, std::ios::binary);
  out << bytes;
}

std::string Scenario::ReadFile(const std::string& name) const {
  std::ifstream in(directory_ + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Scenario::Exists(const std::string& name) const {
  return std::filesystem::exists(directory_ + "/" + name);
}

void Scenario::MapDrive(char letter, const std::string& directory) {
  drives_[letter - 'A'] = directory;
}

FakeHost& Scenario::host() {
  if (!host_) host_ = std::make_unique<FakeHost>(directory_ + "/", drives_);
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

std::string Ext(int scan_code) { return std::string(1, '\0') + static_cast<char>(scan_code); }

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

}  // namespace planx
