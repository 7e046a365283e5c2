// CProblemLog: a text file in the logs folder that gets one line for each
// operation that ran out of its time limit ("Queries.log" for searches,
// "SortProblems.log" for sorts). A line is tab-separated: the date and
// time, the thread's user, the milliseconds the operation took, then the
// operation's own fields; tabs and line breaks inside a field are escaped,
// so that every line keeps its columns. Lines of several threads never mix.

#ifndef PROBLEM_LOG_H
#define PROBLEM_LOG_H

#include <initializer_list>
#include <string>

#include "CCthSimpleLock.h"
#include "CXString.h"

class CProblemLog {
 public:
  // `fileName` in `folder`; no folder: the logs folder, asked on the first
  // line written.
  explicit CProblemLog(const char* fileName, const char* folder = nullptr);
  CProblemLog(const CProblemLog&) = delete;
  CProblemLog& operator=(const CProblemLog&) = delete;

  // The line of an operation that started at `start` (seconds of
  // oiuCurrentPreciseTime) with its own `fields`.
  static CXString line(double start, std::initializer_list<CXString> fields);
  // Appends `line` and a line feed. A missing folder is made (mode 0700)
  // on the way; a line that cannot be written is lost, and the first such
  // loss of the log is reported in the system log (event 286).
  void append(const CXString& line);

 private:
  CCthSimpleLock lock_;
  const char* fileName_;
  std::string folder_;
  std::string path_;
  bool reported_ = false;
};

#endif  // PROBLEM_LOG_H
