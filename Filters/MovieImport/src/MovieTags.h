// The forms of the container tags the movie filter takes apart: a date or
// a year ("2019", "2019-05-03"), a track or disc number ("3", "3/12"), and
// the creation time FFmpeg gives in ISO 8601 ("2021-05-03T10:20:30.000000Z").
#ifndef MOVIE_TAGS_H
#define MOVIE_TAGS_H

#include <string>

#include "OrvanTypes.h"

// The year of a date tag: its first four characters when they are digits,
// else the text as it stands.
std::string yearOfDate(const std::string& date);

// The number before a "/" (or the whole text); false when it is no number
// from 1 to 2^31 - 1.
bool numberOfPosition(const std::string& text, int* number);

// Seconds since 1970 of an ISO 8601 date and time, in UTC unless it names
// an offset; false when it is none, or lies outside what a date field holds
// (1970 to 2106).
bool secondsOfISODateTime(const std::string& text, u32* seconds);

#endif  // MOVIE_TAGS_H
