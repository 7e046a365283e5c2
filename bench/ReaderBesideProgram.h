// A document reader beside a program of the field reading the same corpus:
// the reader over every file, then the program run once over all of them,
// in turns for a number of rounds. Each side's rate is the median of its
// rounds in files per second.

#ifndef BENCH_READER_BESIDE_PROGRAM_H
#define BENCH_READER_BESIDE_PROGRAM_H

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "BenchMedian.h"
#include "CommandOutput.h"

struct tReaderBesideProgram {
  double reader = 0, program = 0;  // files per second
  std::string problem;             // empty when both read the whole corpus
};

// `read` gives the characters of one file's text (0 when it fails);
// `program` is the command that reads all the files. Each side must give
// at least `least` characters for the corpus in every round.
inline tReaderBesideProgram readerBesideProgram(const std::vector<std::string>& files,
                                                const std::function<size_t(const std::string&)>& read,
                                                const std::string& program, size_t least, int rounds) {
  const auto seconds = [](std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
  };
  std::string command = program;
  for (const std::string& file : files) command += " '" + file + "'";
  command += " 2>&1";
  std::vector<double> ours, theirs;
  tReaderBesideProgram result;
  for (int round = 0; round < rounds; ++round) {
    auto start = std::chrono::steady_clock::now();
    size_t characters = 0;
    for (const std::string& file : files) characters += read(file);
    ours.push_back(double(files.size()) / seconds(start));
    if (characters < least) {
      result.problem = "the reader missed text";
      return result;
    }
    start = std::chrono::steady_clock::now();
    const std::string printed = commandOutput(command);
    theirs.push_back(double(files.size()) / seconds(start));
    if (printed.size() < least) {
      result.problem = program + " missed text: " + printed.substr(0, 200);
      return result;
    }
  }
  result.reader = median(ours);
  result.program = median(theirs);
  return result;
}

#endif  // BENCH_READER_BESIDE_PROGRAM_H
