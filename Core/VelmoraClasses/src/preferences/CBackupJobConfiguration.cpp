// The configuration of a backup job (CBackupJobConfiguration.h).

#include "CBackupJobConfiguration.h"

#include <new>

#include "CBackupJobSet.h"
#include "CPrefsFieldDef.h"
#include "FourCharCode.h"

namespace {

constexpr unsigned kSubject = "BckM"_4cc;
constexpr unsigned kCatalogs = "Cats"_4cc;
constexpr unsigned kDays = "Days"_4cc;
constexpr unsigned kStartTime = "Strt"_4cc;
constexpr unsigned kWeeks = "nWek"_4cc;
constexpr unsigned kActive = "isAc"_4cc;
constexpr unsigned kRunNow = "nwst"_4cc;
constexpr unsigned kDestination = "Dest"_4cc;
constexpr unsigned kAppendTime = "ABTF"_4cc;

constexpr int kEveryDay = 127;

}  // namespace

CBackupJobConfiguration::CBackupJobConfiguration()
    : CObjectHeap("BackupJobConfiguration"), CBasePrefs("BackupJobConfiguration") {}

int CBackupJobConfiguration::createBackupJobConfiguration(CVelmoraSession* session, int childReference,
                                                          int serverSet, const CXString& setName,
                                                          IPack* configuration, CBackupJobConfiguration** out) {
  return handOutInitialized(new (std::nothrow) CBackupJobConfiguration, out, session, childReference, serverSet,
                            setName, configuration);
}

int CBackupJobConfiguration::initialize(CVelmoraSession* session, int childReference, int serverSet,
                                        const CXString& setName, IPack* configuration) {
  return CBasePrefs::initialize(session, childReference) && setIPack(configuration) &&
         CBackupJobSet::getPartOptionPath(session, serverSet, setName, "Conf", &m_path);
}

int CBackupJobConfiguration::flagOr(unsigned key, int fallback) {
  int stored = fallback;
  getBoolItem(pack(), key, &stored);
  return stored != 0 ? 1 : 0;
}

int CBackupJobConfiguration::getSubject(tSubject* subject) {
  int stored = kSubjectAllCatalogs;
  getLongItem(pack(), kSubject, &stored);
  *subject = tSubject(stored);
  return 1;
}

int CBackupJobConfiguration::getCatalogList(CStdSet<CXString>* names) {
  names->clear();
  CInterfacePtr<IPack> list;
  if (getPackItem(pack(), kCatalogs, &list)) list->enumerateList(handleStringListItemProc, names);
  return 1;
}

int CBackupJobConfiguration::getDaysOfWeek(unsigned char* days) {
  int stored = kEveryDay;
  getLongItem(pack(), kDays, &stored);
  *days = static_cast<unsigned char>(stored & 0xFF);
  return 1;
}

int CBackupJobConfiguration::getStartTimeOfDay(unsigned* milliseconds) {
  int stored = 0;
  getLongItem(pack(), kStartTime, &stored);
  *milliseconds = unsigned(stored);
  return 1;
}

int CBackupJobConfiguration::getWeeksRecurring(unsigned* weeks) {
  int stored = 1;
  getLongItem(pack(), kWeeks, &stored);
  *weeks = unsigned(stored);
  return 1;
}

int CBackupJobConfiguration::isActive(int* active) {
  *active = flagOr(kActive, 0);
  return 1;
}

int CBackupJobConfiguration::needsToExecuteNow(int* now) {
  *now = flagOr(kRunNow, 0);
  return 1;
}

int CBackupJobConfiguration::getDestinationFolder(CXString* folder) {
  *folder = CXString();
  getStringItem(pack(), kDestination, folder);
  return 1;
}

int CBackupJobConfiguration::getAppendBackupTimeToFilename(int* append) {
  *append = flagOr(kAppendTime, 1);
  return 1;
}

int CBackupJobConfiguration::setExecuteNow(int now) {
  if (!pack() || comFailed(pack()->putBool(kRunNow, now ? 1 : 0))) return 0;
  m_changed = 1;
  return 1;
}

int CBackupJobConfiguration::save() {
  if (!m_changed) return 1;
  const int stored = CBackupJobSet::savePart(peekVelmoraSession(), m_path, pack());
  m_changed = 0;
  return stored;
}
