// Programs of an application folder run as child processes of a test or a
// benchmark: to their end with their outputs collected, or running, their
// standard output read line by line as they write it, so that the caller
// acts at a given line (kills their server, say). Free of the test
// framework, so that benchmarks run them too.

#ifndef VELMORA_TOOL_TESTS_PROGRAM_RUNS_H
#define VELMORA_TOOL_TESTS_PROGRAM_RUNS_H

#include <sys/types.h>

#include <string>
#include <vector>

struct tToolRun {
  int status = -1;  // the exit status, or -1 when the program did not exit
  std::string out;  // what it wrote on stdout
  std::string err;  // and on stderr
};

// Runs the program at `path` with `arguments` (after the program path), with
// the caller's environment plus `environment` ("NAME=value"; a variable
// given there comes first, so it hides the caller's of the same name), no
// standard input, and waits for it to end.
tToolRun runProgram(const std::string& path, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment = {});

// The text of a file; empty when it cannot be read.
std::string fileText(const std::string& path);

// How often `part` stands in `text`, overlapping ones counted.
size_t occurrencesIn(const std::string& text, const std::string& part);

// A program started as runProgram starts it, still running: its standard
// output comes line by line, its standard error goes to the file `errors`.
class CRunningProgram {
 public:
  CRunningProgram(const std::string& path, const std::vector<std::string>& arguments,
                  const std::vector<std::string>& environment, const std::string& errors);
  // Kills the program when it still runs, and waits for it.
  ~CRunningProgram();
  CRunningProgram(const CRunningProgram&) = delete;
  CRunningProgram& operator=(const CRunningProgram&) = delete;

  bool started() const { return m_pid > 0; }
  // The next line of its standard output, without the line feed; false at
  // the end of the output.
  bool nextLine(std::string* line);
  // Reads the rest of the output and waits for the program: its exit
  // status, or -1 when it did not exit.
  int finish();

 private:
  pid_t m_pid = -1;
  int m_out = -1;
  std::string m_pending;
  bool m_ended = false;
};

// The environment variables of `environment` and of this process, for a
// child: the given ones first.
std::vector<char*> childEnvironment(const std::vector<std::string>& environment);

#endif  // VELMORA_TOOL_TESTS_PROGRAM_RUNS_H
