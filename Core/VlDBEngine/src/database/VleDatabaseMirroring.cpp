// Catalog mirroring on the master's side (VleDatabaseObject.h): the state
// kept from the settings in the catalog properties (MirrorSettings.h), the
// start from stored settings, the transitions of a properties write, the
// initial mirroring, the description file beside the catalog and the
// rebuild from a mirror. The mirror module behind the process's mirror
// manager (DBMirrorManager.h) does the mirroring itself; the tables report
// their changes to it while useMirroring says so.

#include <strings.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CCthLockGuard.h"
#include "CGUIDUtils.h"
#include "common/ResultFlags.h"
#include "CPrefs.h"
#include "schema/DBMasterTable.h"
#include "schema/DBMiscTable.h"
#include "common/EngineEvents.h"
#include "common/EngineStrings.h"
#include "IDataStream.h"
#include "IFileRef.h"
#include "IProgress.h"
#include "database/MirrorSettings.h"
#include "schema/TableList.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "comsComponentsFactory.h"
#include "ofiFiles.h"
#include "uerErrors.h"
#include "uscProgress.h"
#include "uscTextProtection.h"
#include "xmlPackXML.h"

namespace {

// "ResetMirroringOnError": a catalog whose mirroring cannot start opens
// with mirroring switched off.
constexpr char kResetMirroringOnErrorKey[] = "{277135AC-6C3C-4856-8875-3F7F75088AAA}";
// The mirror's count of changes not yet delivered (64 bits).
constexpr u32 kQueueSizeKey = "QuSz"_4cc;
constexpr double kQueueStandstillSeconds = 30.0;
constexpr unsigned kQueuePollMilliseconds = 1000;
constexpr char kCatalogExtension[] = ".vkf";
constexpr char kDescriptionExtension[] = ".vkm";

typedef CCthLockGuard<CCommonRecursiveLock> tObjectGuard;
typedef CMirrorSettings tSettings;

CDBMirrorManager* mirrorManager() { return CDBMirrorManager::getInstance(); }

// Stops the mirror of `id`; what goes wrong there is not the caller's.
void stopQuietly(const _GUID& id, int flag) {
  const CuerSilentScope silent;
  mirrorManager()->stopMirroring(id, flag);
}

// The description file's path for the catalog file `catalog`.
std::string descriptionPathOf(std::string catalog) {
  const size_t extension = sizeof kCatalogExtension - 1;
  if (catalog.size() >= extension && strcasecmp(catalog.c_str() + catalog.size() - extension, kCatalogExtension) == 0) {
    catalog.resize(catalog.size() - extension);
  }
  return catalog + kDescriptionExtension;
}

// The password of a mirror module's configuration enciphered in place; a
// password that cannot be enciphered is removed rather than kept plain.
int protectPassword(IPack* configuration) {
  CXString password;
  if (!tSettings::hasItem(configuration, tSettings::kPasswordKey) ||
      !ok(configuration->getString(tSettings::kPasswordKey, &password))) {
    return 1;
  }
  return uscPutStoredPassword(configuration, tSettings::kPasswordKey, &password) ||
         ok(configuration->deleteItem(tSettings::kPasswordKey));
}

// The settings as the description file holds them.
int describedSettings(IPack* settings, IPack** described) {
  CInterfacePtr<IPack> copy, configuration;
  if (!ok(settings->createCopy(&copy)) || !tSettings::removeItem(copy, tSettings::kActiveKey)) return 0;
  if (tSettings::hasItem(copy, tSettings::kConfigurationKey) &&
      (!ok(copy->getPack(tSettings::kConfigurationKey, &configuration)) || !protectPassword(configuration) ||
       !ok(copy->putPack(tSettings::kConfigurationKey, configuration)))) {
    return 0;
  }
  *described = copy.detach();
  return 1;
}

// Writes `pack` in its XML form to the file at `path`, replacing it whole;
// a link or a file of another user there is left alone (error 2007).
int writePackFile(IPack* pack, const std::string& path) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (!ok(createMemoryStreamInstance(&stream)) || !xmlIPackToXMLDataStream(pack, 0, 1, stream) ||
      comFailed(stream->getSize(&size)) || comFailed(stream->setPos(0))) {
    return 0;
  }
  std::vector<unsigned char> bytes(size);
  return (size == 0 || !comFailed(stream->read(bytes.data(), size))) &&
         ofiReplaceOwnFile(CXString(path.c_str()), bytes.data(), u32(size));
}

// The rebuild's clock and sleep, unless a test gives its own.
double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void sleepFor(unsigned milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace

// ---- Reading the settings

int CVleDatabaseObject::isMirroring_alreadyLocked(int* on, _GUID* mirrorID, _GUID* module, IPack** configuration) {
  *on = 0;
  CInterfacePtr<IPack> cached, properties, settings;
  {
    const tObjectGuard guard(m_objectLock);
    if (!guard.locked() || !cachedProperties_alreadyLocked(&cached) || !ok(cached->createCopy(&properties))) {
      return 0;
    }
  }
  if (!tSettings::read(properties, &settings)) return 0;
  if (!settings || !tSettings::flag(settings, tSettings::kUseKey) || tSettings::flag(settings, tSettings::kSlaveKey)) {
    return 1;
  }
  if (!ok(settings->getGUID(tSettings::kModuleKey, module)) ||
      !ok(settings->getPack(tSettings::kConfigurationKey, configuration)) ||
      !ok(settings->getGUID(tSettings::kMirrorIDKey, mirrorID))) {
    return 0;
  }
  *on = tSettings::flag(settings, tSettings::kActiveKey);
  return 1;
}

// ---- Starting from the stored settings

int CVleDatabaseObject::startMirroringFromCatalogProperties() {
  CInterfacePtr<IPack> properties, settings, configuration;
  if (!getCatalogProperties_alreadyLocked(&properties) || !tSettings::read(properties, &settings)) return 0;
  if (!settings || !tSettings::flag(settings, tSettings::kUseKey)) return 1;
  if (tSettings::flag(settings, tSettings::kSlaveKey)) {
    m_mirroringSlave = 1;
    return 1;
  }
  _GUID module = {}, mirrorID = {};
  int started = ok(settings->getGUID(tSettings::kModuleKey, &module)) &&
                ok(settings->getPack(tSettings::kConfigurationKey, &configuration)) &&
                ok(settings->getGUID(tSettings::kMirrorIDKey, &mirrorID));
  if (started && !tSettings::flag(settings, tSettings::kActiveKey)) {
    // The mirror never got the whole catalog: it cannot follow changes.
    logDatabaseMessage(kdbeStrMirroringNeverActive);
    switchOffStoredMirroring(properties);
    return 1;
  }
  started = started && mirrorManager()->startMirroring(mirrorID, module, configuration, 0);
  if (started) {
    m_useMirroring = 1;
    m_mirroringWithoutFeed = 0;
    m_mirrorID = mirrorID;
    updateMirroringDescriptionFile(settings);
    return 1;
  }
  logDatabaseMessage(kdbeStrMirroringNotStarted);
  if (!CPrefs().getPrefBool(kResetMirroringOnErrorKey, 0)) return 0;
  uerResetError();
  switchOffStoredMirroring(properties);
  return 1;
}

void CVleDatabaseObject::switchOffStoredMirroring(IPack* properties) {
  const CuerSilentScope silent;
  if (tSettings::setFlags(properties, {{tSettings::kUseKey, 0}})) m_misc->setCatalogProperties(properties);
  forgetCachedProperties();
  updateMirroringDescriptionFile(nullptr);
}

void CVleDatabaseObject::forgetCachedProperties() {
  const tObjectGuard guard(m_objectLock);
  m_properties = nullptr;
}

// ---- The transitions of a properties write

int CVleDatabaseObject::storeMirroringSettings(IPack* properties) {
  CInterfacePtr<IPack> settings, stored, storedSettings;
  if (!tSettings::read(properties, &settings) || !m_misc->getCatalogProperties(&stored) ||
      !tSettings::read(stored, &storedSettings)) {
    return 0;
  }
  const int withoutInitial = tSettings::flag(settings, tSettings::kWithoutInitialKey);
  if (settings && (!tSettings::removeItem(settings, tSettings::kWithoutInitialKey) ||
                   !ok(properties->putPack(tSettings::kSettingsKey, settings)))) {
    return 0;
  }
  int wasOn =
      tSettings::flag(storedSettings, tSettings::kUseKey) && !tSettings::flag(storedSettings, tSettings::kSlaveKey);
  if (withoutInitial && m_useMirroring) {
    stopQuietly(m_mirrorID, 0);
    m_useMirroring = 0;
    wasOn = 0;
  }
  const int wanted = tSettings::flag(settings, tSettings::kUseKey);
  if (wanted && !wasOn) return startMirroringWithSettings(properties, settings, withoutInitial);
  int kept = 1;
  if (wanted) {
    // The mirror keeps its ID; a catalog that does not feed it (opened
    // damaged) has it from the stored settings.
    _GUID mirrorID = m_mirrorID;
    if (!m_useMirroring) {
      const CuerSilentScope silent;
      storedSettings->getGUID(tSettings::kMirrorIDKey, &mirrorID);
    }
    kept = ok(settings->putGUID(tSettings::kMirrorIDKey, mirrorID)) &&
           ok(properties->putPack(tSettings::kSettingsKey, settings)) &&
           tSettings::setFlags(properties, {{tSettings::kActiveKey, 1}});
  } else if (wasOn) {
    stopQuietly(m_mirrorID, 1);
    m_useMirroring = 0;
    kept = !settings || tSettings::setFlags(properties, {{tSettings::kUseKey, 0}, {tSettings::kActiveKey, 0}});
  }
  return kept && m_misc->setCatalogProperties(properties) && describeMirroring(properties);
}

int CVleDatabaseObject::startMirroringWithSettings(IPack* properties, IPack* settings, int withoutInitial) {
  _GUID module = {}, mirrorID = {};
  CInterfacePtr<IPack> configuration;
  if (!ok(settings->getGUID(tSettings::kModuleKey, &module))) return 0;
  if (!tSettings::hasItem(settings, tSettings::kConfigurationKey)) return uerNoError(kdbeErrNoMirrorConfiguration);
  const int keepID = withoutInitial && tSettings::hasItem(settings, tSettings::kMirrorIDKey);
  if (!ok(settings->getPack(tSettings::kConfigurationKey, &configuration)) ||
      !(keepID ? ok(settings->getGUID(tSettings::kMirrorIDKey, &mirrorID)) : CGUIDUtils::createGUID(&mirrorID)) ||
      !ok(settings->putGUID(tSettings::kMirrorIDKey, mirrorID)) ||
      !ok(properties->putPack(tSettings::kSettingsKey, settings)) ||
      !tSettings::setFlags(properties, {{tSettings::kActiveKey, 0}}) || !m_misc->setCatalogProperties(properties)) {
    return 0;
  }
  // From here the settings are stored: a failure leaves them with 'ActM'
  // 0, which the next open switches off, and the cache is read again.
  if (!mirrorManager()->startMirroring(mirrorID, module, configuration, !withoutInitial)) {
    m_properties = nullptr;
    return 0;
  }
  m_useMirroring = 1;
  m_mirroringWithoutFeed = withoutInitial;
  m_mirrorID = mirrorID;
  int active = 1;
  if (!withoutInitial) {
    active = performInitialMirroring();
    if (active) {
      const CuerSilentScope silent;
      mirrorManager()->prepareMirroringFinished(mirrorID, 1);
    } else {
      m_useMirroring = 0;
      stopQuietly(mirrorID, 1);
    }
  }
  const int stored =
      tSettings::setFlags(properties, {{tSettings::kUseKey, m_useMirroring}, {tSettings::kActiveKey, active}}) &&
      m_misc->setCatalogProperties(properties) && describeMirroring(properties);
  if (!active || !stored) m_properties = nullptr;
  return active && stored;
}

// ---- Initial mirroring

int CVleDatabaseObject::performInitialMirroring() {
  if (!m_misc || !m_master || !m_tables) return closedError();
  // The changed tree goes to the stored copy first, which the mirror gets
  // whole after "Prefs": the write itself is no change to report.
  const int withoutFeed = m_mirroringWithoutFeed;
  m_mirroringWithoutFeed = 1;
  const int treeWritten = writeBackCategoryTree();
  m_mirroringWithoutFeed = withoutFeed;
  if (!treeWritten || !m_misc->performInitialMirroring() || !m_master->performInitialMirroring()) return 0;
  const int count = m_tables->getCount();
  for (int index = 0; index < count; ++index) {
    CInterfacePtr<ITablePrivate> table;
    CInterfacePtr<IDBMirroring> mirroring;
    if (!getIndTable(index, &table)) return 0;
    if (comFailed(table->QueryInterface(IID_IDBMirroring, reinterpret_cast<void**>(&mirroring))) || !mirroring) {
      // Recorded for the caller to see; the other tables go on.
      uerNoError(kdbeErrNoInterface);
      continue;
    }
    if (!ok(mirroring->performInitialMirroring())) return 0;
  }
  return 1;
}

// ---- The description file

int CVleDatabaseObject::describeMirroring(IPack* properties) {
  CInterfacePtr<IPack> settings;
  const CuerSilentScope silent;
  if (tSettings::read(properties, &settings)) updateMirroringDescriptionFile(settings);
  return 1;
}

int CVleDatabaseObject::updateMirroringDescriptionFile(IPack* settings) {
  const CuerSilentScope silent;
  CXString catalog;
  if (!m_path || !ok(m_path->getNativePath(&catalog)) || !catalog.getCharBuf()) return 1;
  const std::string path = descriptionPathOf(catalog.getCharBuf());
  if (!m_useMirroring || !settings) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return 1;
  }
  CInterfacePtr<IPack> described;
  if (describedSettings(settings, &described)) writePackFile(described, path);
  return 1;
}

// ---- Log messages

void CVleDatabaseObject::logDatabaseMessage(unsigned number) {
  CXString name;
  {
    const CuerSilentScope silent;
    int cached = 0;
    {
      // The name changes under the object lock.
      const tObjectGuard guard(m_objectLock);
      cached = m_nameCached;
      name = m_name;
    }
    if (!cached) getName_func(&name);
  }
  const CXString message = dbeModuleString(number);
  std::string text = message.getUTF8String();
  const std::string catalog = name.getUTF8String();
  const size_t placeholder = text.find("%s");
  if (placeholder == std::string::npos) {
    text = catalog + ": " + text;
  } else {
    text.replace(placeholder, 2, catalog);
  }
  dbeReportFailedWrite(CXString(text.c_str()));
}

// ---- Rebuild from a mirror

int CVleDatabaseObject::waitForMirrorQueue(const _GUID& mirrorID) {
  const std::function<double()> now = m_mirrorQueueClock.now ? m_mirrorQueueClock.now : steadySeconds;
  const std::function<void(unsigned)> sleep = m_mirrorQueueClock.sleep ? m_mirrorQueueClock.sleep : sleepFor;
  unsigned long long last = 0;
  double since = now();
  for (int first = 1;; first = 0) {
    CInterfacePtr<IPack> info;
    unsigned long long size = 0;
    if (!mirrorManager()->getMirroringInfo(mirrorID, &info)) return 0;
    if (!info || !tSettings::hasItem(info, kQueueSizeKey)) return 1;
    if (!ok(info->getUInt64(kQueueSizeKey, &size))) return 0;
    if (size == 0) return 1;
    if (first || size != last) {
      last = size;
      since = now();
    } else if (now() - since > kQueueStandstillSeconds) {
      return uerNoError(kdbeErrMirrorQueueStuck);
    }
    sleep(kQueuePollMilliseconds);
  }
}

int CVleDatabaseObject::rebuildFromMirror(const _GUID& mirrorID, const _GUID& module, IPack* configuration,
                                          IProgress* progress) {
  // The flag is set again only by a successful start from the stored
  // settings, which the mirror manager then holds the catalog to.
  m_useMirroring = 0;
  int rebuilt = waitForMirrorQueue(mirrorID);
  if (rebuilt) stopQuietly(mirrorID, 0);
  rebuilt = rebuilt && beginRebuild();
  if (rebuilt) {
    CInterfacePtr<IProgress> previous;
    CInterfacePtr<IDBRebuild> target;
    uscGetCurrentProgress(&previous);
    if (progress) {
      progress->init(dbeModuleString(kdbeStrRebuildingFromMirror), 0, 1);
      uscSetCurrentProgress(progress);
    }
    rebuilt = ok(ExternalQueryInterface(IID_IDBRebuild, reinterpret_cast<void**>(&target))) &&
              mirrorManager()->rebuild(module, configuration, target);
    if (progress) uscSetCurrentProgress(previous);
    rebuilt = endRebuild() && rebuilt;
  }
  rebuilt = rebuilt && startMirroringFromCatalogProperties() && ok(m_physicalFile->compress());
  m_mirroringWithoutFeed = 0;
  return rebuilt;
}
