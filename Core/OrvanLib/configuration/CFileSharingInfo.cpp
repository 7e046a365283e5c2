// CFileSharingInfo: the volume list, how it is kept up to date, and its
// pack form (CFileSharingInfo.h). The sources are read by fsiHelios.cpp and
// fsiInfoFile.cpp.

#include "CFileSharingInfo.h"

#include <cstring>

#include "CCthLockGuard.h"
#include "CGUIDUtils.h"
#include "fsiConfigText.h"
#include "fsiHelios.h"
#include "fsiInfoFile.h"
#include "ofiFiles.h"
#include "ospAppFolders.h"
#include "platform/osFileSharingPlatform.h"
#include "upkPack.h"

namespace {

std::string heliosFile(const char* relativePath) {
  char path[kofiPathBufferSize];
  return findHeliosFile(relativePath, path, sizeof path) ? path : std::string();
}

// Whether the file's modification time differs from *remembered; the new
// time goes to *current. A file that cannot be examined is unchanged.
bool changed(const std::string& path, u32 remembered, u32* current) {
  *current = remembered;
  return fsiModificationTime(path, current) && *current != remembered;
}

// One entry as a record pack appended to the list pack `list`.
int appendEntryRecord(unsigned char** list, const tVolConfig& entry) {
  unsigned char** record = nullptr;
  if (!upkNewRec(&record)) return 0;
  CXString zone, server, volume, path;
  CFileSharingInfo::mapToXString(entry.zoneName, entry.encoding, &zone);
  CFileSharingInfo::mapToXString(entry.serverName, entry.encoding, &server);
  CFileSharingInfo::mapToXString(entry.volumeName, entry.encoding, &volume);
  CFileSharingInfo::mapToXString(entry.volumePath, entry.encoding, &path);
  _GUID guid;
  const int made = upkRecPutCXString(record, kfsiKeyZone, zone) && upkRecPutCXString(record, kfsiKeyServer, server) &&
                   upkRecPutCXString(record, kfsiKeyVolume, volume) && upkRecPutCXString(record, kfsiKeyPath, path) &&
                   CGUIDUtils::createGUID(&guid) && upkRecPutGUID(record, kfsiKeyGUID, guid) &&
                   upkRecPutBool(record, kfsiKeyMacintosh, entry.isMacintosh != 0) &&
                   upkRecPutLong(record, kfsiKeyEncoding, entry.encoding) &&
                   upkRecPutLong(record, kfsiKeyEscaping, int32(entry.escaping)) &&
                   upkRecPutLong(record, kfsiKeyType, int32(entry.type)) && upkListAppendPack(list, record);
  upkDispose(record);
  return made;
}

}  // namespace

CFileSharingInfo::CFileSharingInfo()
    : m_fileSharingInfoPath(osFileSharingPlatform().fileSharingInfoPath),
      m_afpVolumesPath(heliosFile("conf/afpvolumes")),
      m_exportsPath(heliosFile("conf/exports.pcs")),
      m_preferencesPath(heliosFile("var/conf/Preferences")) {
  if (m_fileSharingInfoPath.empty()) m_fileSharingInfoPath = std::string(ospGetEtcDir()) + "/FileSharing.info";
}

CFileSharingInfo::~CFileSharingInfo() = default;

int CFileSharingInfo::getFileShareInfoAsPack(unsigned char*** pack) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  readConfigFile_locked();
  unsigned char** list = nullptr;
  if (!upkNewList(&list)) return 0;
  for (u32 i = 0; i < m_volumes.count; ++i) {
    if (!appendEntryRecord(list, m_volumes.elements[i])) {
      upkDispose(list);
      return 0;
    }
  }
  *pack = list;
  return 1;
}

int CFileSharingInfo::setFileShareInfoFromPack(unsigned char** pack) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  return fsiWriteInfoFile(m_fileSharingInfoPath, pack);
}

int CFileSharingInfo::readConfigFile_locked() {
  u32 infoTime, afpTime, exportsTime, preferencesTime;
  // Every time is taken, so none of the four changes is missed.
  const bool infoChanged = changed(m_fileSharingInfoPath, m_fileSharingInfoTime, &infoTime);
  const bool afpChanged = changed(m_afpVolumesPath, m_afpVolumesTime, &afpTime);
  const bool exportsChanged = changed(m_exportsPath, m_exportsTime, &exportsTime);
  const bool preferencesChanged = changed(m_preferencesPath, m_preferencesTime, &preferencesTime);
  if (infoChanged || afpChanged || exportsChanged || preferencesChanged) {
    m_volumes.removeAll();
    if (readHeliosPreferenceVolumes(m_preferencesPath.c_str(), &m_volumes)) m_preferencesTime = preferencesTime;
    const u32 startES = m_volumes.count;
    if (readConfigFileES(m_afpVolumesPath.c_str(), &m_volumes)) m_afpVolumesTime = afpTime;
    const u32 endES = m_volumes.count;
    if (readConfigFilePCShare(m_exportsPath.c_str(), &m_volumes)) m_exportsTime = exportsTime;
    // Without a PCShare configuration, the EtherShare volumes are offered to
    // Windows clients as well.
    if (m_volumes.count == endES) {
      for (u32 i = startES; i < endES; ++i) {
        tVolConfig windows = m_volumes.elements[i];
        windows.isMacintosh = 0;
        m_volumes.append(windows);
      }
    }
    if (fsiReadInfoFile(m_fileSharingInfoPath, &m_volumes)) m_fileSharingInfoTime = infoTime;
  }
  readLocalSmbShares_locked();
  return 1;
}

int CFileSharingInfo::mapToXString(const char* bytes, tMultiByteEncoding encoding, CXString* text) {
  text->setChars(bytes, u32(strlen(bytes)), encoding);
  return 1;
}
