// CReportClock: paces the progress reports of long engine operations
// (record-file passes, backups), so that reporting costs little beside the
// work: at most one report every half second.

#ifndef CREPORT_CLOCK_H
#define CREPORT_CLOCK_H

#include <chrono>

class CReportClock {
 public:
  static constexpr auto kInterval = std::chrono::milliseconds(500);

  // Whether the interval passed since the last time this answered yes; the
  // first question is answered yes, so that a pass reports at once.
  bool due() {
    const auto now = std::chrono::steady_clock::now();
    if (now - m_last < kInterval) return false;
    m_last = now;
    return true;
  }

 private:
  std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now() - kInterval;
};

#endif  // CREPORT_CLOCK_H
