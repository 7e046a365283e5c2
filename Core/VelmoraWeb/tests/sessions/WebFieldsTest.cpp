// Dates as the JSON API writes and reads them: ISO 8601 in UTC.

#include <gtest/gtest.h>

#include <string>

#include "sessions/WebFields.h"

namespace {

// Checks CWebFields on fixed pairs of seconds since 1970 and text, first writing with isoDate,
// then reading with readIsoDate. A missing Z or time of day is accepted: 2020-02-02 reads as
// midnight, 1580601600, and 01:07 adds 4020 to give 1580605620.
TEST(WebFields, DatesAreISOTextsInUTCBothWays) {
  EXPECT_EQ("1970-01-01T00:00:00Z", CWebFields::isoDate(0));
  EXPECT_EQ("2020-02-02T01:07:00Z", CWebFields::isoDate(1580605620));
  // The largest 32-bit value, which signed 32-bit seconds could not hold.
  EXPECT_EQ("2106-02-07T06:28:15Z", CWebFields::isoDate(0xFFFFFFFFu));
  const struct {
    const char* text;
    bool read;
    unsigned seconds;
  } cases[] = {
      {"2020-02-02T01:07:00Z", true, 1580605620},
      {"2020-02-02T01:07:00", true, 1580605620},
      {"2020-02-02", true, 1580601600},
      {"2024-02-29T00:00:00Z", true, 1709164800},
      {"2023-02-29T00:00:00Z", false, 0},
      {"2020-13-01T00:00:00Z", false, 0},
      {"2020-02-02T24:00:00Z", false, 0},
      {"2020-02-02T01:07:00+02:00", false, 0},
      {"1969-12-31T23:59:59Z", false, 0},
      {"02/02/2020", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    unsigned seconds = 0;
    EXPECT_EQ(c.read, CWebFields::readIsoDate(c.text, &seconds)) << c.text;
    // A refused text promises nothing about seconds.
    if (c.read) {
      EXPECT_EQ(c.seconds, seconds) << c.text;
    }
  }
}

}  // namespace
