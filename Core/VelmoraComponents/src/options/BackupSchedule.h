// The schedule rule of a backup job, apart from the option sets that hold
// its values: on which days of the week it runs, every how many weeks
// counted from its start day, and at which time of the local day.
//
// Days are counted by number, day 0 being 1970-01-01 (a Thursday), in the
// Gregorian calendar. A job's next run is the first selected day that is
// not before the first day still open (today while its start time lies
// ahead, else tomorrow) and lies a whole number of periods after one of the
// seven days from the start day on; the time is local midnight of that day,
// as the time-zone rules place it, plus the start time's whole seconds.
// Without any selected weekday the job falls back to the first open day
// plus one week plus one period.

#ifndef BACKUP_SCHEDULE_H
#define BACKUP_SCHEDULE_H

#include "OrvanTypes.h"

struct tBackupSchedule {
  // Date-only value (uiuDateTime.h) of the day the periods count from.
  unsigned startDay = 0;
  // Bit 0 Sunday to bit 6 Saturday.
  u8 daysOfWeek = 127;
  // Milliseconds after local midnight.
  unsigned startTimeOfDay = 0;
  // The period in weeks; 0 counts as 1, so that a period exists.
  unsigned weeksRecurring = 1;
};

// The day number of a date-only value.
unsigned getDayFromDateOnly(unsigned dateOnly);

// The next run time (seconds since 1970 UTC) of `schedule` as seen at
// `now`: 1, or 0 when `now` cannot be read as a local time.
int calculateScheduledRunTime(const tBackupSchedule& schedule, unsigned now, unsigned* next);

#endif  // BACKUP_SCHEDULE_H
