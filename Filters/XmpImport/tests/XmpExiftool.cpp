#include "XmpExiftool.h"

#include <gtest/gtest.h>

#include <sstream>

#include "CommandOutput.h"
#include "TestPaths.h"

namespace {

std::string output(const std::string& command) {
  int status = 0;
  const std::string text = commandOutput(command, &status);
  EXPECT_EQ(0, status) << command;
  return text;
}

}  // namespace

tExiftoolValues exiftoolValues(const std::string& target) {
  tExiftoolValues files;
  std::istringstream lines(
      output(std::string(EXIFTOOL_PROGRAM) + " -ext xmp -args -G1 -n -sep '\\r' '" + target + "'"));
  std::map<std::string, std::string>* values = nullptr;
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (line.size() < 2 || line[0] != '-' || equals == std::string::npos) continue;
    const std::string tag = line.substr(1, equals - 1);
    std::string value = line.substr(equals + 1);
    for (size_t at; (at = value.find("\\r")) != std::string::npos;) value.replace(at, 2, "\r");
    if (tag == "System:FileName") values = &files[value];
    if (values) (*values)[tag] = value;
  }
  return files;
}

std::map<std::string, std::string> exiftoolValuesOf(const std::string& path) {
  const tExiftoolValues files = exiftoolValues(path);
  EXPECT_EQ(1u, files.size()) << path;
  return files.empty() ? std::map<std::string, std::string>() : files.begin()->second;
}

void exiftoolRun(const std::string& argumentFile) {
  output(std::string(EXIFTOOL_PROGRAM) + " -@ '" + argumentFile + "'");
}
