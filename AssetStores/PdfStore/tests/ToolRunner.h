// Running the Debian tools the PDF tests check their files with (qpdf,
// pdfinfo): whether a tool was found at configure time, and its output.

#ifndef PDF_STORE_TESTS_TOOL_RUNNER_H
#define PDF_STORE_TESTS_TOOL_RUNNER_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Whether the program that CMake found at `path` exists; in CI a missing
// one fails the test instead of skipping it.
inline bool haveProgram(const std::string& path) {
  if (!path.empty() && path.find("NOTFOUND") == std::string::npos) return true;
  if (std::getenv("CI")) ADD_FAILURE() << "missing program; scripts/install-deps installs qpdf and poppler-utils";
  return false;
}

// The output (standard output and error) of a shell command; *status gets
// its exit status as pclose gives it.
inline std::string run(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return "<no pipe>";
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  *status = pclose(pipe);
  return output;
}

#endif  // PDF_STORE_TESTS_TOOL_RUNNER_H
