// The calendar kinds of field statistics of the in-process multi-catalog
// collection (SuperCollectionLocal.h): dates with a time (years, months or
// days in the caller's local time), date-only values (centuries, years,
// months or days, with a bucket for an unknown month or day) and time-only
// values (hours, minutes, seconds or milliseconds), each counted through
// the bucket counter (SuperCollectionStatistics.cpp); and the daily counts
// of a date field over every member's whole table.
//
// Date values are unsigned seconds since 1970 UTC; local calendar starts
// are worked out in 64 bits and clipped to that range once the offset is
// taken off again.

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "CCthLockGuard.h"
#include "CFieldDefinition.h"
#include "CLocaleDescriptor.h"
#include "ITable.h"
#include "ModuleIdentity.h"
#include "multicatalog/StatisticsBuckets.h"
#include "multicatalog/SuperCollectionLocal.h"
#include "uiuDateTime.h"

namespace {

using tGuard = CCthLockGuard<CCthRecursiveLock>;

constexpr long long kDaySeconds = 86400;
constexpr long long kMonthSpan = 31 * kDaySeconds;
constexpr long long kYearSpan = 366 * kDaySeconds;
constexpr int kFirstYear = 1970;
constexpr unsigned kDateOnlyInterpretation = 5, kTimeOnlyInterpretation = 6;
constexpr unsigned kUnknownMonthLabel = 1117, kUnknownDayLabel = 1118;
// The granularities of date-only buckets, which their packs carry as level.
constexpr unsigned kCenturies = 0, kYears = 1, kMonths = 2, kDays = 3;
constexpr unsigned kHourMilliseconds = 3600000, kMinuteMilliseconds = 60000, kSecondMilliseconds = 1000;

CXString decimal(long long value) { return CXString(value); }

CXString resourceText(unsigned id) {
  CXString text;
  text.loadRsrc(getModuleRsrcFile(), id, getModuleDefaultLanguage());
  return text;
}

void setBounds(tItemFieldStatisticsEntry* bucket, long long minimum, long long maximum) {
  bucket->numericMinimum.integer = minimum;
  bucket->numericMaximum.integer = maximum;
}

// ---- Dates with a time

// A local calendar second as a stored UTC value, within its range.
long long storedSeconds(long long local, int offset) {
  return std::clamp(local - offset, 0LL, static_cast<long long>(UINT_MAX));
}

long long daysOfYear(int year) { return uiuDaysPerYear(static_cast<unsigned>(year)); }

long long daysOfMonth(int year, unsigned month) { return uiuDaysPerMonth(static_cast<unsigned>(year), month); }

// The year that holds the local second, and the local second its year
// starts at.
void yearHolding(long long local, int* year, long long* start) {
  *year = kFirstYear;
  *start = 0;
  while (*start + daysOfYear(*year) * kDaySeconds <= local) *start += daysOfYear((*year)++) * kDaySeconds;
}

// The month (1 to 12) of `year` starting at `yearStart` that holds the
// local second, and its start.
void monthHolding(long long local, int year, long long yearStart, unsigned* month, long long* start) {
  *month = 1;
  *start = yearStart;
  while (*month < 12 && *start + daysOfMonth(year, *month) * kDaySeconds <= local) {
    *start += daysOfMonth(year, (*month)++) * kDaySeconds;
  }
}

int monthName(CLocaleDescriptor* descriptor, unsigned month, CXString* name) {
  return descriptor->getMonthName(month - 1, name) && !name->isEmpty();
}

// ---- Date-only values

unsigned dateOnly(int year, unsigned month, unsigned day) {
  unsigned value = 0;
  uiuMakeDateOnly(year, month, day, &value);
  return value;
}

// ---- Time-only values

CXString timeText(unsigned milliseconds) {
  CXString text;
  uiuTimeOnlyToUniversalStr(milliseconds, &text);
  return text;
}

}  // namespace

int CSuperCollectionLocal::getItemDateFieldStatistics(const _GUID& field, const CXString& locale,
                                                      int timeZoneOffset, unsigned min, unsigned max, unsigned level,
                                                      CStdPtrVector<IPack*>* results) {
  unsigned count = 0;
  tItemFieldStatisticsEntry range;
  if (!prepareItemFieldStatistics(field, nullptr, nullptr, nullptr, &count, &range)) return 0;
  if (!count) return 1;
  const long long top = UINT_MAX;
  const long long lo = std::min(std::max<long long>(range.numericMinimum.integer, min) + timeZoneOffset, top);
  const long long hi = std::min(std::min<long long>(range.numericMaximum.integer, max) + timeZoneOffset, top);
  const long long span = static_cast<long long>(max) - static_cast<long long>(min);
  int year = 0;
  long long yearStart = 0;
  yearHolding(lo, &year, &yearStart);
  tStatisticsBuckets buckets;
  if (span <= kMonthSpan) {
    unsigned month = 0;
    long long monthStart = 0;
    monthHolding(lo, year, yearStart, &month, &monthStart);
    if (!newStatisticsBuckets(size_t(daysOfMonth(year, month)), &buckets)) return 0;
    for (size_t d = 0; d < buckets.size(); ++d) {
      const long long first = storedSeconds(monthStart + static_cast<long long>(d) * kDaySeconds, timeZoneOffset);
      setBounds(&buckets[d], first, std::min(first + kDaySeconds - 1, top));
      buckets[d].displayText = decimal(static_cast<long long>(d) + 1);
    }
  } else if (span <= kYearSpan) {
    CInterfacePtr<CLocaleDescriptor> descriptor;
    if (!CLocaleDescriptor::newObject(locale, &descriptor) || !newStatisticsBuckets(12, &buckets)) return 0;
    long long start = yearStart;
    for (unsigned month = 1; month <= 12; ++month) {
      tItemFieldStatisticsEntry& bucket = buckets[month - 1];
      const long long next = start + daysOfMonth(year, month) * kDaySeconds;
      setBounds(&bucket, storedSeconds(start, timeZoneOffset), std::min(next - timeZoneOffset - 1, top));
      if (!monthName(descriptor, month, &bucket.displayText)) return 0;
      bucket.flag = 1;
      start = next;
    }
  } else {
    for (long long start = yearStart; start <= hi; start += daysOfYear(year++) * kDaySeconds) {
      tItemFieldStatisticsEntry bucket;
      const long long next = start + daysOfYear(year) * kDaySeconds;
      setBounds(&bucket, storedSeconds(start, timeZoneOffset), std::min(next - timeZoneOffset - 1, top));
      bucket.displayText = decimal(year);
      bucket.flag = 1;
      buckets.push_back(bucket);
    }
  }
  return getItemFieldStatistics(field, kFieldTypeDate, 0, locale, timeZoneOffset, buckets.data(),
                                unsigned(buckets.size()), level, results);
}

int CSuperCollectionLocal::getItemDateOnlyFieldStatistics(const _GUID& field, const CXString& locale, unsigned min,
                                                          unsigned max, unsigned, CStdPtrVector<IPack*>* results) {
  unsigned count = 0;
  tItemFieldStatisticsEntry range;
  if (!prepareItemFieldStatistics(field, nullptr, nullptr, nullptr, &count, &range)) return 0;
  if (!count) return 1;
  const unsigned rangeMin = unsigned(range.numericMinimum.integer), rangeMax = unsigned(range.numericMaximum.integer);
  const int y1 = uiuGetDateOnlyYear(min), y2 = uiuGetDateOnlyYear(max);
  unsigned granularity = kCenturies;
  if (y1 == y2) {
    granularity = uiuGetDateOnlyMonth(min) == uiuGetDateOnlyMonth(max) ? kDays : kMonths;
  } else if (unsigned(y2 - y1) <= 100 || uiuGetDateOnlyYear(rangeMax) - uiuGetDateOnlyYear(rangeMin) <= 100) {
    granularity = kYears;
  }
  const unsigned lo = std::max(rangeMin, min), hi = std::min(rangeMax, max);
  if (lo > hi) return 1;
  const int ly = uiuGetDateOnlyYear(lo), hy = uiuGetDateOnlyYear(hi);
  const unsigned lm = uiuGetDateOnlyMonth(lo);
  tStatisticsBuckets buckets;
  switch (granularity) {
    case kCenturies: {
      const unsigned first = unsigned(ly) / 100 * 100;
      if (!newStatisticsBuckets((unsigned(hy) + 99) / 100 - unsigned(ly) / 100 + 1, &buckets)) return 0;
      for (size_t i = 0; i < buckets.size(); ++i) {
        const int century = int(first + 100 * unsigned(i));
        setBounds(&buckets[i], dateOnly(century, 0, 0), dateOnly(century + 99, 12, 31));
        buckets[i].displayText = decimal(century) + "..." + decimal(century + 99);
        buckets[i].flag = 1;
      }
      break;
    }
    case kYears:
      if (!newStatisticsBuckets(size_t(hy - ly) + 1, &buckets)) return 0;
      for (size_t i = 0; i < buckets.size(); ++i) {
        const int year = ly + int(i);
        setBounds(&buckets[i], dateOnly(year, 0, 0), dateOnly(year, 12, 31));
        buckets[i].displayText = decimal(year);
        buckets[i].flag = 1;
      }
      break;
    case kMonths: {
      CInterfacePtr<CLocaleDescriptor> descriptor;
      if (!CLocaleDescriptor::newObject(locale, &descriptor) || !newStatisticsBuckets(13, &buckets)) return 0;
      setBounds(&buckets[0], dateOnly(ly, 0, 0), dateOnly(ly, 0, 0));
      buckets[0].displayText = resourceText(kUnknownMonthLabel);
      for (unsigned month = 1; month <= 12; ++month) {
        setBounds(&buckets[month], dateOnly(ly, month, 0), dateOnly(ly, month, unsigned(daysOfMonth(ly, month))));
        if (!monthName(descriptor, month, &buckets[month].displayText)) return 0;
        buckets[month].flag = 1;
      }
      break;
    }
    default:
      if (!newStatisticsBuckets(size_t(daysOfMonth(ly, lm)) + 1, &buckets)) return 0;
      for (unsigned day = 0; day < buckets.size(); ++day) {
        setBounds(&buckets[day], dateOnly(ly, lm, day), dateOnly(ly, lm, day));
        buckets[day].displayText = day ? decimal(day) : resourceText(kUnknownDayLabel);
      }
      break;
  }
  return getItemFieldStatistics(field, kFieldTypeInt32, kDateOnlyInterpretation, locale, 0, buckets.data(),
                                unsigned(buckets.size()), granularity, results);
}

int CSuperCollectionLocal::getItemTimeOnlyFieldStatistics(const _GUID& field, const CXString& locale, unsigned min,
                                                          unsigned max, unsigned level,
                                                          CStdPtrVector<IPack*>* results) {
  unsigned count = 0;
  tItemFieldStatisticsEntry range;
  if (!prepareItemFieldStatistics(field, nullptr, nullptr, nullptr, &count, &range)) return 0;
  if (!count) return 1;
  const unsigned lo = std::max(unsigned(range.numericMinimum.integer), min);
  const unsigned hi = std::min(unsigned(range.numericMaximum.integer), max);
  if (lo > hi) return 1;
  const unsigned h1 = uiuGetTimeOnlyHour(lo), m1 = uiuGetTimeOnlyMinute(lo), s1 = uiuGetTimeOnlySecond(lo);
  const unsigned h2 = uiuGetTimeOnlyHour(hi), m2 = uiuGetTimeOnlyMinute(hi), s2 = uiuGetTimeOnlySecond(hi);
  // Buckets of `width` milliseconds from `first` on.
  unsigned first = 0, width = 0, buckets = 0;
  if (h1 == h2 && m1 == m2 && s1 == s2) {
    first = lo - uiuGetTimeOnlyMillisecond(lo);
    width = 1;
    buckets = kSecondMilliseconds;
  } else if (h1 == h2 && m1 == m2) {
    first = h1 * kHourMilliseconds + m1 * kMinuteMilliseconds;
    width = kSecondMilliseconds;
    buckets = 60;
  } else if (h1 == h2) {
    first = h1 * kHourMilliseconds;
    width = kMinuteMilliseconds;
    buckets = 60;
  } else {
    unsigned step = 1;
    while (step * 10 <= h2) step *= 10;
    unsigned low = h1 / step * step, top = (h2 + step - 1) / step * step;
    while (step > 9 && top - low == step) {
      step /= 10;
      while (low + step <= h1) low += step;
      while (top - step >= h2) top -= step;
    }
    first = low * kHourMilliseconds;
    width = step * kHourMilliseconds;
    buckets = (h2 - low) / step + 1;
  }
  tStatisticsBuckets entries;
  if (!newStatisticsBuckets(buckets, &entries)) return 0;
  for (unsigned i = 0; i < buckets; ++i) {
    const unsigned minimum = first + i * width, maximum = minimum + width - 1;
    setBounds(&entries[i], minimum, maximum);
    CXString label = timeText(minimum);
    if (maximum != minimum) {
      label.append(CXString("..."));
      label.append(timeText(maximum));
    }
    entries[i].displayText = label;
    entries[i].flag = maximum != minimum;
  }
  return getItemFieldStatistics(field, kFieldTypeInt32, kTimeOnlyInterpretation, locale, 0, entries.data(),
                                unsigned(entries.size()), level, results);
}

int CSuperCollectionLocal::getDailyStatistics(const _GUID& field, unsigned int start, unsigned int* counts,
                                              unsigned int dayCount) {
  std::vector<unsigned> work;
  try {
    work.assign(dayCount, 0);
  } catch (const std::bad_alloc&) {
    return uerNoError(kgdbErrOutOfMemory);
  }
  tGuard state(m_stateLock);
  if (!state.locked()) return 0;
  std::fill(counts, counts + dayCount, 0u);
  return eachCatalog([&](int32, CCollectionEntry& entry) {
    CInterfacePtr<ITable> table;
    CInterfacePtr<IFieldProperties> properties;
    CInterfacePtr<ITableServer> server;
    unsigned index = 0;
    int found = 0;
    if (!succeeded(entry.database()->getTable(m_tableName, &table)) ||
        !interfaceOf(static_cast<ITable*>(table), IID_IFieldProperties, &properties) ||
        !succeeded(properties->getByGlobalID(field, &index, nullptr, nullptr, nullptr, &found))) {
      return 0;
    }
    if (!found || !interfaceOf(static_cast<ITable*>(table), IID_ITableServer, &server)) return 1;
    if (!succeeded(server->getDailyStatistics(index, start, work.data(), dayCount))) return 0;
    for (unsigned i = 0; i < dayCount; ++i) counts[i] += work[i];
    return 1;
  });
}
