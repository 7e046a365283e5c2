// CCmdLineProgress: the tool's progress (IProgress.h) on standard output:
// the texts of the phases on lines of their own, and the advance as a line
// of dots with the percentage at every tenth ("........10.........20",
// up to "100" and a line feed). It never reports a cancellation.

#ifndef VELMORA_TOOL_CMD_LINE_PROGRESS_H
#define VELMORA_TOOL_CMD_LINE_PROGRESS_H

#include <cstdio>

#include "COrvanTarget.h"
#include "CXString.h"
#include "IProgress.h"

class CCmdLineProgress final : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // Writes to `out` (standard output unless a test gives another file).
  explicit CCmdLineProgress(FILE* out = stdout) : m_out(out) {}

  // Keeps the title; it is never printed.
  int init(const CXString& title, int canCancel, int option);
  // Starts the dots again from 0; prints nothing.
  int setMaxValue(unsigned long long maximum);
  // Prints a line feed, the text and a line feed, unless the text is the
  // one printed last.
  int setString(const CXString& text);
  // Prints the marks up to the value's percentage of the maximum (a value
  // above it counts as the maximum); nothing before a maximum is set or
  // while the value stays below what was printed.
  int setValue(unsigned long long value);
  int addValue(unsigned long long amount);
  int getCanceled(int* canceled);

  ORVAN_BEGIN_INTERFACE_PART(IProgress, IProgress)
  tResultCode init(const CXString& text, int canCancel, int option) override;
  tResultCode setMaxValue(unsigned long long maximum) override;
  tResultCode setString(const CXString& text) override;
  tResultCode setValue(unsigned long long value) override;
  tResultCode addValue(unsigned long long amount) override;
  tResultCode getCanceled(int* canceled) override;
  ORVAN_END_INTERFACE_PART(IProgress)

 private:
  // Writes `text` and flushes.
  void writeString(const char* text);

  FILE* m_out;
  CXString m_title;
  CXString m_text;
  bool m_hasText = false;
  unsigned long long m_maximum = 0;
  unsigned long long m_value = 0;
  int m_printedPercent = 0;
};

#endif  // VELMORA_TOOL_CMD_LINE_PROGRESS_H
