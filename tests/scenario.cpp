#include "scenario.h"

#include <sys/stat.h>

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

int Scenario::Run(const std::string& project) {
  FakeHost& fake = host();
  program_ = std::make_unique<Planx>(fake);
  int code = program_->Run(project);
  fake.CloseAll();
  return code;
}

std::string Ext(int scan_code) { return std::string(1, '\0') + static_cast<char>(scan_code); }

}  // namespace planx
