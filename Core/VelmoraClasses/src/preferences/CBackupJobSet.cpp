// One backup job set (CBackupJobSet.h).

#include "CBackupJobSet.h"

#include <new>

#include "CBackupJobConfiguration.h"
#include "CBackupJobStatistics.h"
#include "FourCharCode.h"
#include "IOptionsMgr.h"

namespace {

constexpr unsigned kListKey = "BacJ"_4cc;
constexpr unsigned kConfiguration = "Conf"_4cc;
constexpr unsigned kStatistics = "Stat"_4cc;

}  // namespace

CBackupJobSet::CBackupJobSet() : CObjectHeap("BackupJobSet"), CPrefsSet("BackupJobSet") {}

int CBackupJobSet::createBackupJobSet(CVelmoraSession* session, int childReference, int serverSet, IPack* set,
                                      CBackupJobSet** out) {
  return handOutInitialized(new (std::nothrow) CBackupJobSet, out, session, childReference, serverSet, set);
}

int CBackupJobSet::initialize(CVelmoraSession* session, int childReference, int serverSet, IPack* set) {
  m_serverSet = serverSet ? 1 : 0;
  return CPrefsSet::initialize(session, childReference, set);
}

int CBackupJobSet::partPack(unsigned key, IPack** part) {
  int has = 0;
  if (!pack() || comFailed(pack()->hasKey(key, &has))) return 0;
  return has ? getPackItem(pack(), key, part) : createRecPack(part);
}

int CBackupJobSet::getConfiguration(CBackupJobConfiguration** configuration) {
  CInterfacePtr<IPack> part;
  CXString name;
  return partPack(kConfiguration, &part) && getSetName(&name) &&
         CBackupJobConfiguration::createBackupJobConfiguration(peekVelmoraSession(), childReference(), m_serverSet,
                                                               name, part, configuration);
}

int CBackupJobSet::getStatistics(CBackupJobStatistics** statistics) {
  CInterfacePtr<IPack> part;
  CXString name;
  return partPack(kStatistics, &part) && getSetName(&name) &&
         CBackupJobStatistics::createBackupJobStatistics(peekVelmoraSession(), childReference(), m_serverSet, name,
                                                         part, statistics);
}

int CBackupJobSet::getPartOptionPath(CVelmoraSession* session, int serverSet, const CXString& setName,
                                     const char* part, CXString* path) {
  CXString setPath;
  if (!getSetOptionPath(session, kListKey, setName, serverSet, &setPath)) return 0;
  *path = setPath + "/" + part;
  return 1;
}

int CBackupJobSet::savePart(CVelmoraSession* session, const CXString& path, IPack* part) {
  CInterfacePtr<IOptionsMgr> store;
  return getOptionsMgr(session, &store) && !comFailed(store->saveOptionsPack(path, part));
}
