// CShowDuration: a stopwatch for debugging that prints elapsed times to
// standard output. Meant for one thread.

#ifndef CSHOW_DURATION_H
#define CSHOW_DURATION_H

#include "CXString.h"

class CShowDuration {
 public:
  // Starts the watch; with `showStart` prints "<name>::Start". With
  // `showTotal` the destructor prints the time since the start as "TOTAL".
  // The fourth argument has no effect.
  CShowDuration(const CXString& name, int showStart, int showTotal, int unused = 0);
  // Prints the seconds since the last mark as "<name> <label>: 1.2345 sec"
  // (without a label "<name>: 1.2345 sec"); with `restart` the mark moves
  // to now.
  void showDuration(const char* label, int restart);
  ~CShowDuration();
  CShowDuration(const CShowDuration&) = delete;
  CShowDuration& operator=(const CShowDuration&) = delete;

 private:
  const char* nameText() const;

  CXString m_name;
  double m_start;
  double m_last;
  int m_showTotal;
};

#endif  // CSHOW_DURATION_H
