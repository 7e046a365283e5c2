// The backup scheduling thread (BackupThread.h).

#include "options/BackupThread.h"

#include <algorithm>
#include <atomic>

#include "CBackupJobConfiguration.h"
#include "CBackupJobSet.h"
#include "CBackupJobSets.h"
#include "CBackupJobStatistics.h"
#include "CInterfacePtr.h"
#include "CPreferences.h"
#include "CVelmoraSession.h"
#include "oiuTime.h"
#include "options/BackupJob.h"
#include "uerErrors.h"

namespace {

constexpr char kJobsPath[] = "/SSET/BacJ";
constexpr char kConfigurationEnd[] = "]/Conf";
constexpr unsigned kRetryMilliseconds = 1000;
// The longest wait: beyond about 49.7 days a wait in milliseconds would be
// taken for one without a limit.
constexpr unsigned long long kLongestWaitMilliseconds = 24ull * 3600 * 1000;

std::atomic<CBackupThread::tClock> g_clock{nullptr};

unsigned currentTime() {
  const CBackupThread::tClock clock = g_clock;
  return clock ? clock() : oiuCurrentTime();
}

int backupJobSets(CBackupJobSets** sets) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CPreferences> preferences;
  return CVelmoraSession::getLocalVelmoraSession(&session) && session && session->getPreferences(&preferences) &&
         preferences && preferences->getBackupJobSets(sets);
}

int jobOf(CBackupJobSets* sets, const CXString& name, CBackupJobSet** set, CBackupJob* job) {
  return sets->getSet(name, set) && job->initialize(*set);
}

}  // namespace

CBackupThread::CBackupThread() : CCthThread("BackupThread") {}

CBackupThread::~CBackupThread() {
  stop();
  join(kcthWaitForever);
}

void CBackupThread::setClock(tClock clock) { g_clock = clock; }

int CBackupThread::initialize() { return 1; }

int CBackupThread::stop() {
  const int wasStopped = CCthThread::stop();
  m_wake.set();
  return wasStopped;
}

int CBackupThread::preferencesChanged(const CXString& changedPath, const CXString&) {
  const std::string path = changedPath.getUTF8String();
  if (path.starts_with(kJobsPath) && (path == kJobsPath || path.ends_with(kConfigurationEnd))) m_wake.set();
  return 1;
}

void CBackupThread::run() {
  CInterfacePtr<CVelmoraSession> session;
  if (!CVelmoraSession::getLocalVelmoraSession(&session) || !session || !registerTo(session)) return;
  if (!addPreferencesChangeListenerPath(CXString(kJobsPath))) {
    unregister();
    return;
  }
  // The stop flag is set before the event, so a stop that comes before a
  // wait is not lost: the event stays signalled until the wait takes it.
  while (!shouldStop()) {
    uerResetError();
    const unsigned now = currentTime();
    unsigned next = kNoJob;
    CStdSet<CXString> due;
    if (!calculateNextRunTime(now, &next, &due) || next < now) {
      m_wake.wait(kRetryMilliseconds);
      continue;
    }
    if (next > now) {
      const unsigned long long wait = std::min((unsigned long long)(next - now) * 1000, kLongestWaitMilliseconds);
      // A change or a stop woke it, or the day of waiting has passed: the
      // schedule is worked out again.
      if (m_wake.wait(unsigned(wait)) || wait == kLongestWaitMilliseconds) continue;
    }
    runDueJobs(due);
  }
  removePreferencesChangeListenerPath(CXString(kJobsPath));
  unregister();
}

int CBackupThread::runDueJobs(const CStdSet<CXString>& due) {
  CInterfacePtr<CBackupJobSets> sets;
  if (!backupJobSets(&sets)) return 0;
  CStdSet<CXString>::CIterator it;
  due.iterator(&it);
  CXString name;
  while (it.next(&name)) {
    CInterfacePtr<CBackupJobSet> set;
    CBackupJob job;
    if (!jobOf(sets, name, &set, &job) || !execute(&job)) return 0;
  }
  return 1;
}

int CBackupThread::calculateNextRunTime(unsigned now, unsigned* next, CStdSet<CXString>* due) {
  unsigned best = kNoJob;
  due->clear();
  CInterfacePtr<CBackupJobSets> sets;
  CStdSet<CXString> names;
  int computed = backupJobSets(&sets) && sets->getSetNames(&names, 0, 1);
  CStdSet<CXString>::CIterator it;
  names.iterator(&it);
  CXString name;
  while (computed && it.next(&name)) {
    CInterfacePtr<CBackupJobSet> set;
    CInterfacePtr<CBackupJobConfiguration> configuration;
    int runNow = 0;
    int active = 0;
    unsigned time = kNoJob;
    computed =
        sets->getSet(name, &set) && set->getConfiguration(&configuration) && configuration->needsToExecuteNow(&runNow);
    if (computed && runNow) {
      // Cleared before the run, so that the run's own save does not start
      // it again; the job's schedule is not looked at.
      active = 1;
      time = now;
      computed = configuration->setExecuteNow(0);
      if (computed) configuration->save();
    } else if (computed) {
      CBackupJob job;
      computed = configuration->isActive(&active) && job.initialize(set) && job.calculateNextRunTime(now, &time);
    }
    if (!computed || !active) continue;
    if (time < best) {
      due->clear();
      best = time;
    }
    if (time == best) computed = due->add(name);
  }
  *next = best;
  return computed;
}

int CBackupThread::execute(CBackupJob* job) {
  CInterfacePtr<CBackupJobStatistics> statistics;
  if (!job->getStatistics(&statistics)) return 0;
  const int running = statistics->setStatus(CBackupJobStatistics::kRunning) && statistics->save();
  CXString report;
  const int succeeded = job->execute(&report) && running;
  const int recorded =
      statistics->setStatus(succeeded ? CBackupJobStatistics::kSucceeded : CBackupJobStatistics::kFailed) &&
      statistics->setErrorMessage(succeeded ? CXString() : report);
  return recorded && statistics->save();
}
