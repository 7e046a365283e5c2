// The run statistics of a backup job (CBackupJobStatistics.h).

#include "CBackupJobStatistics.h"

#include <ctime>
#include <new>

#include "CBackupJobSet.h"
#include "FourCharCode.h"
#include "oiuTime.h"
#include "uerErrors.h"
#include "uiuDateTime.h"

namespace {

constexpr unsigned kNextStart = "Strt"_4cc;
constexpr unsigned kStartDay = "StDy"_4cc;
constexpr unsigned kStatus = "Stat"_4cc;
constexpr unsigned kErrorMessage = "EMsg"_4cc;
constexpr unsigned kInteger64 = "Lo64"_4cc;
constexpr unsigned long long kMillisecondsPerSecond = 1000;

// Today in the local time zone, as a date-only value.
unsigned today() {
  tm local = {};
  unsigned date = 0;
  oiuTimeToTM(oiuCurrentTime(), &local);
  uiuMakeDateOnly(local.tm_year + 1900, unsigned(local.tm_mon + 1), unsigned(local.tm_mday), &date);
  return date;
}

}  // namespace

CBackupJobStatistics::CBackupJobStatistics() : CObjectHeap("BackupJobStatistics"), CBasePrefs("BackupJobStatistics") {}

int CBackupJobStatistics::createBackupJobStatistics(CVelmoraSession* session, int childReference, int serverSet,
                                                    const CXString& setName, IPack* statistics,
                                                    CBackupJobStatistics** out) {
  return handOutInitialized(new (std::nothrow) CBackupJobStatistics, out, session, childReference, serverSet,
                            setName, statistics);
}

int CBackupJobStatistics::initialize(CVelmoraSession* session, int childReference, int serverSet,
                                     const CXString& setName, IPack* statistics) {
  return CBasePrefs::initialize(session, childReference) && setIPack(statistics) &&
         CBackupJobSet::getPartOptionPath(session, serverSet, setName, "Stat", &m_path);
}

int CBackupJobStatistics::changed(tResultCode put) {
  if (comFailed(put)) return 0;
  m_changed = 1;
  return 1;
}

int CBackupJobStatistics::getStartDay(unsigned* dateOnly) {
  int stored = 0;
  *dateOnly = getLongItem(pack(), kStartDay, &stored) ? unsigned(stored) : today();
  return 1;
}

int CBackupJobStatistics::setStartDay(unsigned dateOnly) {
  return pack() && changed(pack()->putLong(kStartDay, int(dateOnly)));
}

int CBackupJobStatistics::getNextStartTimeUTC(unsigned* seconds) {
  unsigned type = 0;
  unsigned size = 0;
  unsigned long long milliseconds = 0;
  CuerSilentScope silent;
  const int read = pack() && !comFailed(pack()->getItemInfo(kNextStart, &type, &size)) && type == kInteger64 &&
                   !comFailed(pack()->getUInt64(kNextStart, &milliseconds));
  *seconds = read ? unsigned(milliseconds / kMillisecondsPerSecond) : 0;
  return 1;
}

int CBackupJobStatistics::setNextStartTimeUTC(unsigned seconds) {
  return pack() && changed(pack()->putUInt64(kNextStart, seconds * kMillisecondsPerSecond));
}

int CBackupJobStatistics::getStatus(tBackupStatus* status) {
  int stored = kNeverRun;
  getLongItem(pack(), kStatus, &stored);
  *status = tBackupStatus(stored);
  return 1;
}

int CBackupJobStatistics::setStatus(tBackupStatus status) { return pack() && changed(pack()->putLong(kStatus, status)); }

int CBackupJobStatistics::getErrorMessage(CXString* message) {
  *message = CXString();
  getStringItem(pack(), kErrorMessage, message);
  return 1;
}

int CBackupJobStatistics::setErrorMessage(const CXString& message) {
  return pack() && changed(pack()->putString(kErrorMessage, message));
}

int CBackupJobStatistics::save() {
  if (!m_changed) return 1;
  const int stored = CBackupJobSet::savePart(peekVelmoraSession(), m_path, pack());
  m_changed = 0;
  return stored;
}
