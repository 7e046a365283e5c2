// The bucket rules of the number kinds of field statistics of the
// in-process multi-catalog collection (SuperCollectionLocal.h): integers,
// data sizes, real numbers and booleans. Each lays out buckets over the
// requested interval, clipped to the values the members hold, and lets the
// bucket counter (SuperCollectionStatistics.cpp) count them; the number
// kinds zoom in by themselves while a single bucket holds every item and
// can still be split, so that one answer shows a useful spread.
//
// Integer and data-size bounds are worked out in 128 bits: the steps and
// the rounded ends of a 64-bit interval reach past the 64-bit range.

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

#include "CFieldDefinition.h"
#include "CLocaleDescriptor.h"
#include "CStringUtils.h"
#include "ModuleIdentity.h"
#include "Preferences.h"
#include "multicatalog/StatisticsBuckets.h"
#include "multicatalog/SuperCollectionLocal.h"

namespace {

using tWide = __int128;

constexpr unsigned kMaxPasses = 1000;
constexpr unsigned kDataSizeInterpretation = 4;
constexpr unsigned kResolutionInterpretation = 2;
constexpr unsigned kLengthInterpretation = 3;
constexpr unsigned kMaxRealBuckets = 20;
constexpr unsigned kTrueLabel = 1115, kFalseLabel = 1116;
// Measurement units of the view preferences; points are laid out as
// inches.
constexpr int kInches = 0, kPoints = 4;

// Saturates instead of wrapping, because rounded bucket ends can lie outside the 64-bit range
// while the bucket fields hold 64 bits. LLONG_MAX + 5 becomes LLONG_MAX.
long long narrowed(tWide value) {
  return static_cast<long long>(std::clamp<tWide>(value, LLONG_MIN, LLONG_MAX));
}

CXString decimal(tWide value) { return CXString(narrowed(value)); }

// `minimum`, then "..." and `maximum` when they differ.
CXString rangeLabel(const CXString& minimum, const CXString& maximum, bool differ) {
  CXString label = minimum;
  if (differ) {
    label.append(CXString("..."));
    label.append(maximum);
  }
  return label;
}

// A double as a 32-bit integer, saturated where the cast would not be
// defined.
int toInt32(double value) {
  // NaN has to be caught first: std::clamp hands it back unchanged, and casting it to int is
  // undefined. Infinities do occur, since a zero span gives log10(0), and are cut to the int
  // limits.
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp(value, double(INT_MIN), double(INT_MAX)));
}

CXString realText(double value) {
  CXString text;
  text.floatToString(value, 4);
  return text;
}

// How many buckets hold items, and the first of them.
struct tCounted {
  unsigned nonEmpty = 0;
  // Points into the buckets that were counted and stays null when all of them are empty. The zoom
  // loops copy its bounds while that pass's buckets still exist; the loop condition, evaluated
  // after they are gone, reads nonEmpty alone.
  const tItemFieldStatisticsEntry* first = nullptr;
};

tCounted countedOf(const tStatisticsBuckets& buckets) {
  tCounted counted;
  for (const tItemFieldStatisticsEntry& bucket : buckets) {
    if (!bucket.itemCount) continue;
    if (!counted.nonEmpty++) counted.first = &bucket;
  }
  return counted;
}

// ---- Data-size steps: decimal steps up to 100, then binary kilo-, mega-,
// giga- and terabytes and their tens and hundreds.

bool isHundredOfUnit(tWide step) {
  // The steps from which the climb goes to the next binary unit instead of ten times further: 100
  // / 100 * 1024 is 1024, and 102400 / 100 * 1024 is 1048576. isBinaryUnit serves the way down,
  // where 1024 goes to 100.
  return step == 100 || step == 102400 || step == 104857600 || step == 107374182400LL;
}

bool isBinaryUnit(tWide step) { return step == 1024 || step == 1048576 || step == 1073741824; }

// With step 100, 1234 gives 1200 here and 1300 from roundedUp, while 1200 stays 1200 in both.
// Division truncates toward zero, so a negative value moves up: -15 with step 10 gives -10.
tWide roundedDown(tWide value, tWide step) { return value / step * step; }
tWide roundedUp(tWide value, tWide step) { return (value + step - 1) / step * step; }

// The units of a real-number field: a suffix of the labels, and the factor
// that turns stored values into displayed ones.
struct tRealUnits {
  CXString suffix;
  double factor = 1.0;
  bool scaled = false;
};

// An interpretation that is neither resolution nor length keeps the defaults, no suffix and factor
// 1. Returns 0 when the view preferences or the unit name cannot be had.
int realUnitsOf(unsigned valueInterpretation, tRealUnits* units) {
  if (valueInterpretation == kResolutionInterpretation) {
    units->suffix = CXString(" dpi");
    return 1;
  }
  if (valueInterpretation != kLengthInterpretation) return 1;
  int unit = kInches;
  if (!getApplicationViewPreferences(&unit)) return 0;
  if (unit == kPoints) unit = kInches;
  switch (unit) {
    case 1:  // centimetres
      units->factor = 2.54;
      break;
    case 2:  // millimetres
      units->factor = 25.4;
      break;
    case 3:  // points
      units->factor = 72.0;
      break;
    case 5:  // picas
      units->factor = 6.0;
      break;
    default:
      break;
  }
  units->scaled = unit != kInches;
  CXString name;
  if (!CStringUtils::getLengthUnitString(nullptr, static_cast<unsigned char>(unit), &name)) return 0;
  units->suffix = CXString(" ");
  units->suffix.append(name);
  return 1;
}

}  // namespace

// ---- Integers

int CSuperCollectionLocal::getItemIntFieldStatistics(const _GUID& field, const CXString& locale, long long min,
                                                     long long max, unsigned level, CStdPtrVector<IPack*>* results) {
  unsigned type = 0, count = 0;
  tItemFieldStatisticsEntry range;
  if (!prepareItemFieldStatistics(field, &type, nullptr, nullptr, &count, &range)) return 0;
  const long long rangeMin = range.numericMinimum.integer, rangeMax = range.numericMaximum.integer;
  // No items, or no overlap with the members' range, is a success without buckets. Past this line
  // min <= max holds, so width is at least 1 and the modulo below cannot divide by zero.
  if (!count || min > rangeMax || min > max || rangeMin > max) return 1;
  tWide low = min, high = max, start = min;
  // With an open upper end width is LLONG_MAX, which ends in 7. No zeros can be stripped from it,
  // so such a request takes the branch that uses the members' range.
  tWide width = max == LLONG_MAX ? high : high - low + 1;
  tWide power = 1000000000000000000LL;
  tWide bucketWidth = 1;
  tCounted counted;
  unsigned passes = kMaxPasses;
  do {
    // Tests whether the interval starts on a multiple of its width. If so, trailing zeros are
    // stripped, and a power of ten ends as 1, which marks a decimal interval: for 200 to 299,
    // width 100 divides 200 and becomes 1.
    if (static_cast<unsigned long long>(narrowed(low)) % static_cast<unsigned long long>(width) == 0) {
      while (width % 10 == 0) width /= 10;
    }
    tWide step = 0, lo = 0, top = 0, limit = 0;
    if (width == 1) {
      // Cuts the interval into at most ten parts. 0 to 99 gives 109 / 10 = 10 and ten buckets; 200
      // to 250 gives 60 / 10 = 6 and nine buckets, the last being 248...250.
      step = (high - low + 10) / 10;
      lo = low;
      top = high;
      limit = high;
    } else {
      const tWide lo0 = std::max<tWide>(low, rangeMin), hi = std::min<tWide>(high, rangeMax);
      start = lo0;
      limit = hi;
      // Looks for the largest power of ten that fits the clipped span. Members from 3 to 250 span
      // 248 values, so step is 100, lo 0 and top 299, which gives 3...99, 100...199 and 200...250.
      step = power;
      while (step > hi - lo0 + 1 && step > 9) step /= 10;
      lo = roundedDown(lo0, step);
      const tWide t = roundedUp(hi, step);
      top = hi < t ? t - 1 : t;
      // A span that fills exactly one step would come out as a single bucket, so 100 to 199 is cut
      // by 10 instead of 100. The inner loops then drop steps in front of lo0 and past hi.
      while (step > 9 && top - lo + 1 == step) {
        step /= 10;
        while (lo + step <= lo0) lo += step;
        while (top - step >= hi) top -= step;
      }
    }
    bucketWidth = lo == top ? 1 : step;
    tStatisticsBuckets buckets;
    if (!newStatisticsBuckets(size_t((bucketWidth + top - lo) / bucketWidth), &buckets)) return 0;
    for (size_t i = 0; i < buckets.size(); ++i) {
      tItemFieldStatisticsEntry& bucket = buckets[i];
      const tWide first = i == 0 ? start : lo + tWide(i) * bucketWidth;
      const tWide last = std::min(lo + tWide(i + 1) * bucketWidth - 1, limit);
      bucket.numericMinimum.integer = narrowed(first);
      bucket.numericMaximum.integer = narrowed(last);
      bucket.displayText = rangeLabel(decimal(first), decimal(last), first != last);
      bucket.flag = bucketWidth > 9;
    }
    if (!getItemFieldStatistics(field, type, 0, locale, 0, buckets.data(), unsigned(buckets.size()), level,
                                results)) {
      return 0;
    }
    counted = countedOf(buckets);
    if (counted.first) {
      // The filled bucket becomes the interval of the next pass. A full one such as 100...199 is
      // again decimal and splits into ten; a clipped one such as 3...99 is not aligned, as 3 % 100
      // is not 0, and takes the other branch.
      low = start = counted.first->numericMinimum.integer;
      high = counted.first->numericMaximum.integer;
      width = bucketWidth;
    }
    power /= 10;
  } while (bucketWidth > 1 && counted.nonEmpty == 1 && --passes);
  return 1;
}

// ---- Data sizes

int CSuperCollectionLocal::getItemDataSizeFieldStatistics(const _GUID& field, const CXString& locale, long long min,
                                                          long long max, unsigned level,
                                                          CStdPtrVector<IPack*>* results) {
  unsigned type = 0, count = 0;
  tItemFieldStatisticsEntry range;
  if (!prepareItemFieldStatistics(field, &type, nullptr, nullptr, &count, &range)) return 0;
  if (!count) return 1;
  tWide lo0 = std::max<long long>(min, range.numericMinimum.integer);
  tWide hi = std::min<long long>(max, range.numericMaximum.integer);
  if (lo0 > hi) return 1;
  CInterfacePtr<CLocaleDescriptor> descriptor;
  if (!CLocaleDescriptor::newObject(locale, &descriptor)) return 0;
  auto formatted = [&](tWide bytes, CXString* text) {
    return CStringUtils::formatDataSize(descriptor, static_cast<unsigned long long>(narrowed(bytes)), text);
  };
  tWide step = 1;
  tCounted counted;
  unsigned passes = kMaxPasses;
  do {
    // Climbs to the first step above hi, through 10, 100, 1024, 10240 and so on; hi = 5000 ends at
    // 10240. The loop below then refines it.
    step = 10;
    while (step <= hi) step = isHundredOfUnit(step) ? step / 100 * 1024 : step * 10;
    tWide lo = roundedDown(lo0, step), top = roundedUp(hi, step);
    // Refines until the span covers more than two steps or the step is down to single bytes. For
    // 2000 to 5000, step 10240 spans 0 to 10240, just one step; step 1024 trims this to 1024 to
    // 5120, four steps, and refinement stops.
    while ((top - lo == step || top - lo == 2 * step) && step > 9) {
      if (isBinaryUnit(step)) {
        // 1024 is no multiple of 100, so both ends have to be rounded afresh. A step divided
        // exactly by ten leaves them multiples.
        step = step / 1024 * 100;
        lo = roundedDown(lo0, step);
        top = roundedUp(hi, step);
      } else {
        step /= 10;
      }
      while (lo + step <= lo0) lo += step;
      while (top - step >= hi) top -= step;
    }
    // One multiple is left, as for lo0 = hi = 20. Step 1 then yields one bucket of one value and
    // ends the zoom.
    if (top == lo) step = 1;
    tStatisticsBuckets buckets;
    if (!newStatisticsBuckets(size_t((top - lo) / step + 1), &buckets)) return 0;
    size_t built = 0;
    // The array may be one bucket too long, since its size counts top as a start of its own. The
    // loop stops once lo passes hi, and resize drops the rest.
    for (; built < buckets.size() && lo <= hi; ++built) {
      tItemFieldStatisticsEntry& bucket = buckets[built];
      const tWide first = lo;
      lo += step;
      const tWide last = std::min(lo - 1, hi);
      CXString from, to;
      if (!formatted(first, &from) || (first != last && !formatted(last, &to))) return 0;
      bucket.numericMinimum.integer = narrowed(first);
      bucket.numericMaximum.integer = narrowed(last);
      bucket.displayText = rangeLabel(from, to, first != last);
      bucket.flag = step > 9;
    }
    buckets.resize(built);
    if (!getItemFieldStatistics(field, type, kDataSizeInterpretation, locale, 0, buckets.data(),
                                unsigned(buckets.size()), level, results)) {
      return 0;
    }
    counted = countedOf(buckets);
    if (counted.first) {
      lo0 = counted.first->numericMinimum.integer;
      hi = counted.first->numericMaximum.integer;
    }
  } while (step > 1 && counted.nonEmpty == 1 && --passes);
  return 1;
}

// ---- Real numbers

int CSuperCollectionLocal::getItemFloat64FieldStatistics(const _GUID& field, const CXString& locale, double min,
                                                         double max, unsigned level,
                                                         CStdPtrVector<IPack*>* results) {
  unsigned interpretation = 0, count = 0;
  tItemFieldStatisticsEntry range;
  if (!prepareItemFieldStatistics(field, nullptr, &interpretation, nullptr, &count, &range)) return 0;
  tRealUnits units;
  if (!realUnitsOf(interpretation, &units)) return 0;
  double rangeMin = range.numericMinimum.real, rangeMax = range.numericMaximum.real;
  // From here on the bounds are in displayed units, so that buckets get round limits in the unit
  // shown; a stored 1 is 2.54 in centimetres. The buckets get them divided back.
  if (units.scaled) {
    rangeMin *= units.factor;
    rangeMax *= units.factor;
    min *= units.factor;
    max *= units.factor;
  }
  if (!count || min > rangeMax || rangeMin > max) return 1;
  int expandable = 0;
  tCounted counted;
  unsigned passes = kMaxPasses;
  do {
    double span = max - min;
    // max - min would overflow to infinity for bounds such as -DBL_MAX and DBL_MAX, so the span
    // becomes the largest finite double.
    if (std::log10(std::fabs(min)) > 307 && std::log10(std::fabs(max)) > 307) span = DBL_MAX;
    const double e = std::log10(span);
    int k = toInt32(std::floor(e + 0.5));
    const int q = toInt32(std::floor(min / span + 0.5));
    double width = 0;
    // Accepts a span that is a power of ten and a min that is a multiple of it. The tolerances
    // matter because a zoomed bucket ends one double below its round limit: for 20 to just under
    // 30, k is 1, q is 2 and width becomes 1.
    if (std::fabs(e - k) < 1e-9 && std::fabs(min - q * span) <= std::fabs(min / 1e6)) {
      width = std::pow(10.0, k - 1);
      // Zooming goes on while the width exceeds a millionth of the members' range: above 0.001 for
      // a range of 1000.
      expandable = 1e6 * width > rangeMax - rangeMin;
    } else {
      const double lo = std::max(min, rangeMin), hi = std::min(max, rangeMax);
      const double a = lo == 0 ? -306 : std::floor(std::log10(std::fabs(lo)));
      const double b = hi == 0 ? -306 : std::ceil(std::log10(std::fabs(hi)));
      k = toInt32(std::max(a, b));
      const bool straddlesZero = lo < 0 && 0 < hi;
      // Members from 3 to 250 give a = 0, b = 3 and width 1000 starting at 0, so one bucket holds
      // them all. The next pass finds that bucket aligned and splits it by 100.
      const int widthExponent = std::fabs(b - a) < 1 ? k - 1 : k;
      const double big = std::pow(10.0, widthExponent + 1);
      // With values on both sides of zero the width equals big, so a border falls on 0 and ten
      // widths reach past hi. For -5 to 20, min is -1000 and width 1000; a width of 100 would end
      // at 0.
      width = std::pow(10.0, straddlesZero ? widthExponent + 1 : widthExponent);
      expandable = lo == hi ? 0 : 1e6 * width > rangeMax - rangeMin;
      min = big * toInt32(std::floor(lo / big));
      max = min + 10 * width;
    }
    tStatisticsBuckets buckets;
    std::vector<double> starts, ends;
    if (!newStatisticsBuckets(kMaxRealBuckets, &buckets)) return 0;
    size_t built = 0;
    for (double first = min; built < kMaxRealBuckets && first <= max; ++built, first += width) {
      // A bucket ends at the double just below the next start, so no value belongs to two buckets.
      // The twentieth, if reached, takes max as its limit.
      const double last = std::nextafter(built + 1 == kMaxRealBuckets ? max : first + width, -DBL_MAX);
      tItemFieldStatisticsEntry& bucket = buckets[built];
      const CXString from = realText(first), to = realText(last);
      bucket.displayText = rangeLabel(from, to, expandable || from != to);
      bucket.displayText.append(units.suffix);
      bucket.flag = unsigned(expandable);
      bucket.numericMinimum.real = units.scaled ? first / units.factor : first;
      bucket.numericMaximum.real = units.scaled ? last / units.factor : last;
      starts.push_back(first);
      ends.push_back(last);
    }
    buckets.resize(built);
    if (!getItemFieldStatistics(field, kFieldTypeReal, interpretation, locale, 0, buckets.data(),
                                unsigned(buckets.size()), level, results)) {
      return 0;
    }
    counted = countedOf(buckets);
    if (counted.first) {
      // The vectors hold displayed units, the buckets stored ones. Taking the next bounds from the
      // vectors avoids converting back, where rounding could disturb the alignment test.
      const size_t index = size_t(counted.first - buckets.data());
      min = starts[index];
      max = ends[index];
    }
  } while (expandable && counted.nonEmpty == 1 && --passes);
  return 1;
}

// ---- Booleans

int CSuperCollectionLocal::getItemBoolFieldStatistics(const _GUID& field, const CXString& locale, int min, int max,
                                                      unsigned level, CStdPtrVector<IPack*>* results) {
  unsigned count = 0;
  if (!prepareItemFieldStatistics(field, nullptr, nullptr, nullptr, &count, nullptr)) return 0;
  if (!count) return 1;
  std::vector<int> values;
  // Equal bounds ask for one value; any others lay out both. There is no zoom, so a single count
  // answers the request.
  if (min == max) {
    values.push_back(min);
  } else {
    values = {0, 1};
  }
  tStatisticsBuckets buckets;
  if (!newStatisticsBuckets(values.size(), &buckets)) return 0;
  for (size_t i = 0; i < values.size(); ++i) {
    buckets[i].numericMinimum.integer = buckets[i].numericMaximum.integer = values[i];
    buckets[i].displayText.loadRsrc(getModuleRsrcFile(), values[i] ? kTrueLabel : kFalseLabel,
                                    getModuleDefaultLanguage());
  }
  return getItemFieldStatistics(field, kFieldTypeBoolean, 0, locale, 0, buckets.data(), unsigned(buckets.size()),
                                level, results);
}
