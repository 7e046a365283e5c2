// What a command-line tool prints, for tests that compare with an outside
// program reading the same file.

#ifndef ORVANLIB_TESTS_COMMAND_OUTPUT_H
#define ORVANLIB_TESTS_COMMAND_OUTPUT_H

#include <cstdio>
#include <string>

// The standard output of `command` run through the shell, and in *status
// (when given) its exit status as pclose gives it (-1 when it could not
// run).
inline std::string commandOutput(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* const pipe = popen(command.c_str(), "r");
  if (status) *status = -1;
  if (!pipe) return output;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  const int ended = pclose(pipe);
  if (status) *status = ended;
  return output;
}

#endif  // ORVANLIB_TESTS_COMMAND_OUTPUT_H
