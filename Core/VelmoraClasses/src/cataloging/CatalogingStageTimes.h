// CCatalogingStageTimes: the time cataloging runs spend in each stage of
// their pipeline, summed over all their threads, for the cataloging
// benchmark's cost split. Off unless a program switches it on; off, a stage
// costs one relaxed atomic load. Stages nest, and a stage entered inside
// another counts for the inner one alone, so that the figures of the stages
// never count the same time twice.

#ifndef CATALOGING_STAGE_TIMES_H
#define CATALOGING_STAGE_TIMES_H

#include <atomic>

#include "OrvanTypes.h"

enum tCatalogingStage : unsigned {
  // The search for records that already hold the asset, before it is read.
  kCatalogingStageDuplicateLookup,
  // The asset stores and the metadata bridges reading into the record.
  kCatalogingStageStoreReads,
  // The filters reading the asset, their decoding included.
  kCatalogingStageFilterRead,
  // A picture a filter hands over, made into the record's thumbnail or
  // picture field.
  kCatalogingStageThumbnail,
  // The MD5 digest of the asset's content.
  kCatalogingStageContentMD5,
  // A cataloging thread waiting for room in the item queue.
  kCatalogingStageQueueWait,
  // Storing a queued record on the run's calling thread, its last
  // duplicate check included.
  kCatalogingStageSave,
  kCatalogingStageCount
};

class CCatalogingStageTimes {
 public:
  CCatalogingStageTimes() = delete;

  // Sets every stage's time to zero and starts counting.
  // REQUIRES: no cataloging run is in progress.
  static void start();

  // Stops counting; the times counted stay until the next start. A stage
  // entered before the stop still counts when it ends.
  static void stop();

  static bool isOn() { return s_on.load(std::memory_order_relaxed); }

  // The nanoseconds counted in `stage` since the last start.
  static u64 getNanoseconds(tCatalogingStage stage);

 private:
  friend class CCatalogingStageScope;
  static void add(tCatalogingStage stage, u64 nanoseconds);

  static std::atomic<bool> s_on;
};

// Counts the time from its construction to its destruction in `stage` when
// counting was on at its construction, less the time of stages entered
// inside it on the same thread.
class CCatalogingStageScope {
 public:
  explicit CCatalogingStageScope(tCatalogingStage stage) {
    if (CCatalogingStageTimes::isOn()) enter(stage);
  }
  ~CCatalogingStageScope() {
    if (m_counting) leave();
  }
  CCatalogingStageScope(const CCatalogingStageScope&) = delete;
  CCatalogingStageScope& operator=(const CCatalogingStageScope&) = delete;

 private:
  void enter(tCatalogingStage stage);
  void leave();
  // Counts the time since `m_since` and restarts it at `now`.
  void countUntil(int64 now);

  bool m_counting = false;
  tCatalogingStage m_stage = kCatalogingStageCount;
  int64 m_since = 0;
  CCatalogingStageScope* m_outer = nullptr;
};

#endif  // CATALOGING_STAGE_TIMES_H
