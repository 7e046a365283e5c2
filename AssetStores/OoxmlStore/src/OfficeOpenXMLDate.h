// The dates of core document properties ("2009-11-04T10:20:30Z") as the
// system's date-time values.

#ifndef OFFICE_OPEN_XML_DATE_H
#define OFFICE_OPEN_XML_DATE_H

class CXString;

// Reads year-month-day with the universal date reader, then the 8
// characters after the first "T" (the text's first 8 without one) as
// hours:minutes:seconds with the universal time reader. A zone designator
// after the time (fractional seconds may stand between), "Z" or "+hh:mm" /
// "-hh:mm", makes it that instant; without one it is local time. 1 with
// *seconds set, or 0 (*seconds unchanged) when a reader fails or the
// instant lies outside 1970 to 2106.
int stringToDate(const CXString& text, unsigned* seconds);

#endif  // OFFICE_OPEN_XML_DATE_H
