// The cataloged folder of many kinds (MixedFolder.h).

#include "MixedFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> splitAt(const std::string& line, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(line);
  while (std::getline(in, part, separator)) parts.push_back(part);
  if (!line.empty() && line.back() == separator) parts.emplace_back();
  return parts;
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
  return text;
}

}  // namespace

CMixedFolder::CMixedFolder(const ServedInstance& instance) : m_instance(instance), m_path(instance.root() + "/mixed") {
  std::error_code error;
  fs::create_directories(m_path, error);
  EXPECT_FALSE(error) << m_path << ": " << error.message();
}

bool CMixedFolder::add(const std::string& name, const std::string& source) const {
  std::error_code error;
  const fs::path target = fs::path(m_path) / name;
  fs::create_directories(target.parent_path(), error);
  return !error && fs::copy_file(source, target, fs::copy_options::overwrite_existing, error) && !error;
}

bool CMixedFolder::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(fs::path(m_path) / name, std::ios::binary);
  out << bytes;
  return bool(out);
}

bool CMixedFolder::run(const std::string& command) const {
  return runProgram("/bin/sh", {"-c", "cd \"$0\" && " + command, m_path}).status == 0;
}

tToolRun CMixedFolder::catalog() const { return m_instance.runTool({"-catalog", m_path}); }

std::map<std::string, tRecordFields> CMixedFolder::records(const std::vector<std::string>& fields) const {
  std::vector<std::string> asked = {"Record name", "Folder name"};
  asked.insert(asked.end(), fields.begin(), fields.end());
  const tToolRun found =
      m_instance.runProgram("VelmoraSearch", {"-server", m_instance.address(), "-user", ServedInstance::kAdministrator,
                                              "-catname", ServedInstance::kCatalog, "-fields", joined(asked, ","),
                                              "\"Asset data size\" >= 0"});
  EXPECT_EQ(0, found.status) << found.err;
  std::map<std::string, tRecordFields> records;
  std::istringstream lines(found.out);
  std::string line;
  std::getline(lines, line);  // the column names
  while (std::getline(lines, line)) {
    const std::vector<std::string> values = splitAt(line, '\t');
    tRecordFields record;
    for (size_t i = 0; i < asked.size() && i < values.size(); ++i) record[asked[i]] = values[i];
    std::string folder = record["Folder name"];
    if (folder.rfind(m_path, 0) == 0) folder = folder.substr(std::min(folder.size(), m_path.size() + 1));
    records[folder.empty() ? record["Record name"] : folder + "/" + record["Record name"]] = record;
  }
  return records;
}

std::string firstLineOf(const std::string& command) {
  const tToolRun run = runProgram("/bin/sh", {"-c", command});
  return run.out.substr(0, run.out.find('\n'));
}

std::map<std::string, std::string> warningsOf(const tToolRun& run) {
  std::map<std::string, std::string> warnings;
  std::istringstream lines(run.out + run.err);
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> parts = splitAt(line, '\t');
    if (parts.size() < 3 || parts[0] != "W") continue;
    std::string& problems = warnings[parts[1]];
    problems += (problems.empty() ? "" : "\n") + parts[2];
  }
  return warnings;
}
