// The date and time datasets of IIM records: dates as eight digits
// CCYYMMDD, times as HHMMSS followed by a zone, +HHMM or -HHMM. Field dates
// are the system's unsigned seconds since 1970 (uiuDateTime.h).

#ifndef IPTC_DATE_TIME_H
#define IPTC_DATE_TIME_H

#include <string>

#include "CXString.h"

// The value of a date dataset: 12:00 local time of the day. Blanks (space,
// tab, CR, LF) count as '0'. False unless the data are eight digits with a
// month from 1 to 12 and a day from 1 to 31 of a year the field's value
// can hold.
bool iptcDateValue(const std::string& data, unsigned* seconds);
// The eight digits of the local day of `seconds`.
bool iptcDateDigits(unsigned seconds, std::string* digits);
// The time of day of a time dataset as the base library's time text: the
// six digits read as local time, moved by the zone that follows them.
// Blanks count as '0'. False unless the data are eleven bytes with '+' or
// '-' after the sixth.
bool iptcTimeText(const std::string& data, CXString* text);
// The dataset of a time text of hours, minutes and seconds joined by ':'
// or '-' (a trailing PM adds 12 to an hour below 12): the six digits
// followed by "+0000", so that reading gives back the same time. False for
// a text that does not read as such a time.
bool iptcTimeDigits(const CXString& text, std::string* digits);

#endif  // IPTC_DATE_TIME_H
