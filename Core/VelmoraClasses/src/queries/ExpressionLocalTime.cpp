// The local time of formulas: the machine's bias, the client's bias (the
// user on whose behalf the thread works, from the session context) and the
// conversions between dates and the client's calendar day and time of day.
//
// The base library breaks dates down in the machine's time zone, so a date
// is first shifted by (client bias - machine bias) and the result of the
// inverse conversion shifted back.

#include <climits>
#include <ctime>

#include "ExpressionParser.h"
#include "queries/ExpressionSupport.h"
#include "IUserInfo.h"
#include "oiuTime.h"
#include "scSessionContext.h"
#include "uerErrors.h"
#include "uiuDateTime.h"

namespace {

int machineBiasNow() {
  const unsigned now = oiuCurrentTime();
  int local = 0;
  oiuConvertDateToLocal(now, &local);
  return int(unsigned(local) - now);
}

int clientBiasNow() {
  IUserInfo* user = nullptr;
  int bias = 0;
  bool told = false;
  {
    // A thread without user information is no failure here.
    CuerSilentScope silent;
    if (scGetCurrentUserInfo(&user) && user) {
      told = user->getLocalTimeBias(&bias) == kcomSuccess;
      user->Release();
    }
  }
  return told ? bias : machineBiasNow();
}

// (client bias - machine bias): what takes a UTC date to the client's local
// clock as the machine's zone breaks it down.
unsigned clientShift(const CExpressionParser* evaluator) {
  return unsigned(getClientLocalTimeBias(evaluator)) - unsigned(getMyLocalTimeBias(evaluator));
}

}  // namespace

int getMyLocalTimeBias(const CExpressionParser* evaluator) {
  return evaluator ? evaluator->getMyLocalTimeBias() : machineBiasNow();
}

int getClientLocalTimeBias(const CExpressionParser* evaluator) {
  return evaluator ? evaluator->getClientLocalTimeBias() : clientBiasNow();
}

int dateToDateTime(unsigned date, unsigned* dateOnly, unsigned* timeOnly, const CExpressionParser* evaluator) {
  tm local = {};
  if (!oiuTimeToTM(date + clientShift(evaluator), &local)) return 0;
  uiuMakeDateOnly(local.tm_year + 1900, unsigned(local.tm_mon + 1), unsigned(local.tm_mday), dateOnly);
  uiuMakeTimeOnly(local.tm_hour, local.tm_min, local.tm_sec, 0, timeOnly);
  return 1;
}

int dateTimeToDate(unsigned dateOnly, unsigned timeOnly, unsigned* date, const CExpressionParser* evaluator) {
  tm local = {};
  local.tm_year = uiuGetDateOnlyYear(dateOnly) - 1900;
  local.tm_mon = int(uiuGetDateOnlyMonth(dateOnly)) - 1;
  local.tm_mday = int(uiuGetDateOnlyDay(dateOnly));
  local.tm_hour = int(uiuGetTimeOnlyHour(timeOnly));
  local.tm_min = int(uiuGetTimeOnlyMinute(timeOnly));
  local.tm_sec = int(uiuGetTimeOnlySecond(timeOnly));
  *date = oiuTMToTime(&local) - clientShift(evaluator);
  return 1;
}

unsigned addTimeSpanToDate(unsigned date, int64 count, CExpressionValue::tTimeSpanUnit unit,
                           const CExpressionParser* evaluator) {
  if (unit != CExpressionValue::kMonths && unit != CExpressionValue::kYears) {
    const u64 seconds = u64(expression::secondsPerUnit(unit));
    return date + unsigned(u64(count) * seconds);
  }
  unsigned day = 0, time = 0;
  if (count < INT_MIN || count > INT_MAX || !dateToDateTime(date, &day, &time, evaluator)) return date;
  const int steps = int(count);
  if (!uiuDateOnlyAdd(&day, unit == CExpressionValue::kYears ? steps : 0, unit == CExpressionValue::kMonths ? steps : 0,
                      0)) {
    return date;
  }
  unsigned moved = 0;
  dateTimeToDate(day, time, &moved, evaluator);
  return moved;
}
