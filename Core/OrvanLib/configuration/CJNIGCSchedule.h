// When native code asks the virtual machine to collect garbage: the counts
// of Java objects made from native code, the threshold, the request, the
// interval and the next collection time, under one lock (the counter lock).
//
// A collection is due when forced, or when requested and the clock has
// reached the next collection time. Counting more objects than the
// threshold (not 0) since the last collection sets the request. An
// interval of kNeverByTime keeps collections from becoming due by time
// alone.
//
// The clock is injected (seconds as a double) so that tests can move it.
// Not exported: the Java host (jniJavaHost.h) keeps one schedule.

#ifndef CJNI_GC_SCHEDULE_H
#define CJNI_GC_SCHEDULE_H

#include "CCthSimpleLock.h"

class CJNIGCSchedule {
 public:
  typedef double (*tClock)();
  static constexpr int kNeverByTime = 2147483647;
  static constexpr int kDefaultThreshold = 10000;
  static constexpr int kDefaultInterval = 60;

  // The next collection time is the clock's now plus the default interval.
  explicit CJNIGCSchedule(tClock clock);
  CJNIGCSchedule(const CJNIGCSchedule&) = delete;
  CJNIGCSchedule& operator=(const CJNIGCSchedule&) = delete;

  // Counts one object made.
  void countObject();
  void setThreshold(int threshold);
  void request();
  // The last collection is taken as now when the interval was kNeverByTime,
  // else as the next time minus the interval; the next time is the last
  // plus the new interval (0 gives kNeverByTime).
  void setInterval(int seconds);
  // Whether a collection is due now (or `force`); a due collection clears
  // the request and the count since the last one and moves the next time
  // to now plus the interval. False when the lock cannot be taken.
  bool takeDueCollection(int force);
  // After a collection ran: the next time is now plus the interval.
  void collectionDone();

  // For inspection.
  unsigned int totalObjects();
  unsigned int objectsSinceCollection();
  bool isRequested();
  double nextCollectionTime();

 private:
  tClock m_clock;
  CCthSimpleLock m_lock;
  unsigned int m_total = 0;
  unsigned int m_sinceCollection = 0;
  int m_threshold = kDefaultThreshold;
  bool m_requested = false;
  int m_interval = kDefaultInterval;
  double m_next;
};

#endif  // CJNI_GC_SCHEDULE_H
