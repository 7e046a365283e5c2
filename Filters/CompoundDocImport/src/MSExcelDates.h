// Excel date serials and the names of months and weekdays.
//
// A cell holds a date as a serial: the whole days since the epoch of the
// workbook's date system, with the time of day as the fraction. In the 1900
// system serial 1 is 1 January 1900 and serial 60 the 29 February 1900 that
// the system counts although the year had none; in the 1904 system serial 0
// is 1 January 1904. A serial that is not a number, is negative or lies
// after 31 December 9999 (2958465) is no date: the date operations refuse
// it rather than make a day of an arbitrary double.
//
// The names are string resources 414 to 451 of the module, in the calling
// thread's language.

#ifndef MS_EXCEL_DATES_H
#define MS_EXCEL_DATES_H

#include "CXString.h"

struct tRsrcFileRec;

// 1 when `serial` is a date serial of either system.
int isExcelDateSerial(double serial);

// The day (1-31), month (1-12) and year of `serial`; 0 when it is no date.
int excelDateToDate(int is1904, double serial, unsigned* day, unsigned* month, unsigned* year);
// The time of day of `serial`, rounded to 100 ms when `milliseconds` is
// asked for, else to the second when `seconds` is, else to the minute; the
// pointers left null are not asked for. A time that rounds up to midnight
// is hour 24.
void excelDateToTime(double serial, unsigned* hours, unsigned* minutes, unsigned* seconds, unsigned* milliseconds);
// The whole hours, minutes, seconds and milliseconds of `serial` counted
// from its epoch (truncated). REQUIRES: isExcelDateSerial(serial).
long long excelDateToHours(double serial);
long long excelDateToMinutes(double serial);
long long excelDateToSecs(double serial);
long long excelDateToMSecs(double serial);
// The weekday of `serial`, 0 for Monday to 6 for Sunday. REQUIRES:
// isExcelDateSerial(serial).
unsigned getWeekdayNumber(int is1904, double serial);

// The names of month 1-12 and of the weekday of `serial`; 0 for a month
// out of range or a serial that is no date.
int getShortcutOfMonth(unsigned month, CXString* out);
int getFullnameOfMonth(unsigned month, CXString* out);
int getFirstLetterOfMonth(unsigned month, CXString* out);
int getShortcutOfDay(int is1904, double serial, CXString* out);
int getFullnameOfDay(int is1904, double serial, CXString* out);

// The resource file the names are read from; null restores the module's
// own. For tests, whose program is not the module.
void setExcelNamesResourceFile(const tRsrcFileRec* file);

#endif  // MS_EXCEL_DATES_H
