/*
 * Splits a serial into its whole days, which become a calendar date or weekday, and its fraction,
 * which becomes a time of day. Names are looked up by adding a month or weekday number to the
 * first id of a string table. The date and name routines check their input themselves, while the
 * elapsed counts and getWeekdayNumber cast straight away and rely on the caller's check.
 */
#include "MSExcelDates.h"

#include <cmath>

#include "ModuleIdentity.h"

namespace {

constexpr double kLastSerial = 2958465;  // 31 December 9999
// Days from 1 January 1900 (serial 1) to 1 January 1904 (serial 0 of the
// 1904 system).
constexpr unsigned long long k1904Offset = 1462;
constexpr unsigned kMsPerDay = 86400000;

// The first ids of the name tables: months January first, weekdays Monday
// first.
constexpr unsigned kShortMonthNames = 414;
constexpr unsigned kFullMonthNames = 426;
constexpr unsigned kFullDayNames = 438;
constexpr unsigned kShortDayNames = 445;

// Borrowed, not owned: the record must outlive its use here.
const tRsrcFileRec* g_namesFile = nullptr;

int loadName(unsigned id, CXString* out) {
  out->loadRsrc(g_namesFile ? g_namesFile : getModuleRsrcFile(), id, 0);
  return 1;
}

int monthName(unsigned table, unsigned month, CXString* out) {
  return month >= 1 && month <= 12 && loadName(table + month - 1, out);
}

// The check comes first because getWeekdayNumber casts the serial to an integer.
int dayName(unsigned table, int is1904, double serial, CXString* out) {
  return isExcelDateSerial(serial) && loadName(table + getWeekdayNumber(is1904, serial), out);
}

}  // namespace

// NaN fails both comparisons, so it needs no test of its own.
int isExcelDateSerial(double serial) { return serial >= 0 && serial <= kLastSerial; }

int excelDateToDate(int is1904, double serial, unsigned* day, unsigned* month, unsigned* year) {
  if (!isExcelDateSerial(serial)) return 0;
  unsigned long long n = static_cast<unsigned long long>(serial);
  if (is1904) n += k1904Offset;
  // The conversion below follows the real calendar and cannot yield this day. Earlier serials move
  // up one to close the gap: 59 becomes 60, 28 February, while 61 is already 1 March. 1904 serials
  // start at 1462 and skip both branches.
  if (n == 60) {
    *day = 29, *month = 2, *year = 1900;
    return 1;
  }
  if (n < 60) ++n;
  // The Fliegel-Van Flandern conversion of the Julian day number n +
  // 2415019.
  long long l = static_cast<long long>(n) + 2483588;
  const long long a = 4 * l / 146097;
  l -= (146097 * a + 3) / 4;
  const long long b = 4000 * (l + 1) / 1461001;
  l = l - 1461 * b / 4 + 31;
  const long long c = 80 * l / 2447;
  // Months are counted from March here, so e is 1 for January and February and carries them into
  // the next year: c = 11 gives month 11 + 2 - 12 = 1.
  const long long e = c / 11;
  *day = unsigned(l - 2447 * c / 80);
  *month = unsigned(c + 2 - 12 * e);
  *year = unsigned(100 * (a - 49) + b + e);
  return 1;
}

void excelDateToTime(double serial, unsigned* hours, unsigned* minutes, unsigned* seconds, unsigned* milliseconds) {
  const double fraction = std::isfinite(serial) ? serial - std::trunc(serial) : 0;
  // Rounding precedes the split so that carries reach the larger units: 0.99999 is 86399136 ms,
  // which rounds to 1440 minutes, hour 24 and minute 0.
  unsigned long long t = static_cast<unsigned long long>(std::fabs(fraction) * kMsPerDay);
  if (milliseconds) {
    t = (t + 50) / 100 * 100;
  } else if (seconds) {
    t = (t + 500) / 1000 * 1000;
  } else {
    t = (t + 30000) / 60000 * 60000;
  }
  if (hours) *hours = unsigned(t / 3600000);
  if (minutes) *minutes = unsigned(t % 3600000 / 60000);
  if (seconds) *seconds = unsigned(t % 60000 / 1000);
  if (milliseconds) *milliseconds = unsigned(t % 1000);
}

long long excelDateToHours(double serial) { return static_cast<long long>(serial * 24); }
long long excelDateToMinutes(double serial) { return static_cast<long long>(serial * 1440); }
long long excelDateToSecs(double serial) { return static_cast<long long>(serial * 86400); }
long long excelDateToMSecs(double serial) { return static_cast<long long>(serial * kMsPerDay); }

// The 1904 shift is (1462 + 5) % 7 = 4. Serial 61 of the 1900 system gives 66 % 7 = 3, Thursday.
unsigned getWeekdayNumber(int is1904, double serial) {
  return unsigned((static_cast<unsigned long long>(serial) + (is1904 ? 4 : 5)) % 7);
}

int getShortcutOfMonth(unsigned month, CXString* out) { return monthName(kShortMonthNames, month, out); }
int getFullnameOfMonth(unsigned month, CXString* out) { return monthName(kFullMonthNames, month, out); }

int getFirstLetterOfMonth(unsigned month, CXString* out) {
  CXString name;
  if (!getFullnameOfMonth(month, &name)) return 0;
  u32 count = 0;
  const unsigned short* units = name.getUCharPtrReadOnly(&count);
  out->setUChars(units, count ? 1 : 0, 0);
  return 1;
}

int getShortcutOfDay(int is1904, double serial, CXString* out) { return dayName(kShortDayNames, is1904, serial, out); }
int getFullnameOfDay(int is1904, double serial, CXString* out) { return dayName(kFullDayNames, is1904, serial, out); }

void setExcelNamesResourceFile(const tRsrcFileRec* file) { g_namesFile = file; }
