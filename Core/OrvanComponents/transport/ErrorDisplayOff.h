// CErrorDisplayOff: keeps the calling thread's errors from being shown for
// the scope's life, around transport work whose failures are reported
// otherwise, then restores the display mode it had.

#ifndef ERROR_DISPLAY_OFF_H
#define ERROR_DISPLAY_OFF_H

#include "uerErrors.h"

class CErrorDisplayOff {
 public:
  CErrorDisplayOff() : m_previous(uerSetShow(kuerShowNever)) {}
  ~CErrorDisplayOff() { uerSetShow(m_previous); }
  CErrorDisplayOff(const CErrorDisplayOff&) = delete;
  CErrorDisplayOff& operator=(const CErrorDisplayOff&) = delete;

 private:
  const int m_previous;
};

#endif  // ERROR_DISPLAY_OFF_H
