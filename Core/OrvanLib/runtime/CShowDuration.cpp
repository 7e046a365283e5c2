// CShowDuration: elapsed times printed to standard output.

#include "CShowDuration.h"

#include <cstdio>

#include "oiuTime.h"

// Both marks start at the same instant: m_last moves with a restart, while m_start stays put for
// the total.
CShowDuration::CShowDuration(const CXString& name, int showStart, int showTotal, int)
    : m_name(name), m_start(oiuCurrentPreciseTime()), m_last(m_start), m_showTotal(showTotal) {
  if (showStart) printf("%s::Start\n", nameText());
}

void CShowDuration::showDuration(const char* label, int restart) {
  const double now = oiuCurrentPreciseTime();
  if (label) {
    printf("%s %s: %.4f sec\n", nameText(), label, now - m_last);
  } else {
    printf("%s: %.4f sec\n", nameText(), now - m_last);
  }
  // Without restart, later calls keep measuring from the same mark.
  if (restart) m_last = now;
}

const char* CShowDuration::nameText() const {
  const char* text = m_name.getCharBuf();
  return text ? text : "";
}

CShowDuration::~CShowDuration() {
  if (m_showTotal) {
    // Moving the mark back to the start makes the lap printed next the whole lifetime.
    m_last = m_start;
    showDuration("TOTAL", 1);
  }
  fflush(stdout);
}
