// The database-properties pack (VleDatabaseObject.h): the client's one view
// of a catalog's settings, assembled from the catalog properties, the
// physical file and the tables, and taken apart again on write.
//
// The mirroring settings leave without the mirror's password: every client
// that may read the properties would otherwise see it in clear. A pack
// written back without a password keeps the stored one, so that writing
// back what was read changes nothing and starts no mirroring transition.

#include <vector>

#include "CInterfacePtr.h"
#include "common/ResultFlags.h"
#include "CPackUtils.h"
#include "common/EngineStrings.h"
#include "tables/FieldDefinitionPack.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IPhysicalFile.h"
#include "IProgress.h"
#include "database/MirrorSettings.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"
#include "uscProgress.h"

namespace {

// The item types of nested packs.
constexpr unsigned kRecordItem = "reco"_4cc;
constexpr unsigned kListItem = "list"_4cc;

// Keys of the database-properties pack.
constexpr unsigned kNameKey = "CNam"_4cc;
constexpr unsigned kDescriptionKey = "Desc"_4cc;
constexpr unsigned kDisplayNamesKey = "DiNm"_4cc;
constexpr unsigned kLocationKey = "CLoc"_4cc;
constexpr unsigned kAssetLocationKey = "CALS"_4cc;
constexpr unsigned kAssetAccessKey = "DAAC"_4cc;
constexpr unsigned kUniqueNamesKey = "KCUn"_4cc;
constexpr unsigned kAssetFolderKey = "CALO"_4cc;
constexpr unsigned kMasterSettingsKey = "MSTR"_4cc;
constexpr unsigned kMirroringKey = CMirrorSettings::kSettingsKey;
constexpr unsigned kJournalingKey = "UsJn"_4cc;
constexpr unsigned kRecordLayoutKey = "ReFL"_4cc;
constexpr unsigned kCategoryLayoutKey = "CaFL"_4cc;
constexpr unsigned kModifyAllKey = "LUAF"_4cc;
constexpr unsigned kStatisticsKey = "Stat"_4cc;
// Keys of the catalog properties that hold some of them under other names.
constexpr unsigned kStoredAssetLocationKey = "COUS"_4cc;
constexpr unsigned kStoredAssetFolderKey = "COFO"_4cc;
constexpr unsigned kStoredUniqueNamesKey = "UKWN"_4cc;
// The module's configuration in the mirroring settings, and the mirror's
// password in it.
constexpr unsigned kMirrorConfigurationKey = CMirrorSettings::kConfigurationKey;
constexpr unsigned kMirrorPasswordKey = CMirrorSettings::kPasswordKey;

constexpr const char* kRecordTable = "AssetRecords";
constexpr const char* kCategoryTable = "Categories";
constexpr const char* kAssetLocationPermission = "$ModifyCentralAssetLocation";
constexpr const char* kMirroringPermission = "$ManageCatalogMirroring";

// Reads the item `key` of `pack` with `read` when the pack has it;
// *present tells whether it does. An item of another type is error 2.
template <class Read>
int optionalItem(IPack* pack, unsigned key, int* present, Read read) {
  *present = dbePackHasKey(pack, key);
  return !*present || ok(read()) || uerNoError(kdbeErrBadArgument);
}

int optionalLong(IPack* pack, unsigned key, int* present, int* value) {
  return optionalItem(pack, key, present, [&] { return pack->getLong(key, value); });
}

int optionalBool(IPack* pack, unsigned key, int* present, int* value) {
  return optionalItem(pack, key, present, [&] { return pack->getBool(key, value); });
}

// The pack layer hands out any item as a pack: the item's type is checked
// first.
int optionalPack(IPack* pack, unsigned key, IPack** nested) {
  int present = 0;
  return optionalItem(pack, key, &present, [&] {
    unsigned type = 0, size = 0;
    const bool isPack = ok(pack->getItemInfo(key, &type, &size)) && (type == kRecordItem || type == kListItem);
    return isPack ? pack->getPack(key, nested) : kcomFailure;
  });
}

// Copies the item `from` of `source` to `to` of `target` when the source
// has it.
int copyIfPresent(IPack* source, unsigned from, IPack* target, unsigned to) {
  return !dbePackHasKey(source, from) || dbeCopyPackItem(source, from, target, to);
}

// Copies the item `from` of `source` to `to` of `target`, or removes `to`
// when the source lacks it (or, with `emptyRemoves`, holds it empty).
int copyOrRemove(IPack* source, unsigned from, IPack* target, unsigned to, bool emptyRemoves) {
  unsigned type = 0, size = 0;
  const bool has = dbePackHasKey(source, from) && (!emptyRemoves || (ok(source->getItemInfo(from, &type, &size)) && size));
  if (has) return dbeCopyPackItem(source, from, target, to);
  return !dbePackHasKey(target, to) || ok(target->deleteItem(to));
}

// The type and bytes of the item `key` of `pack`.
int itemBytes(IPack* pack, unsigned key, unsigned* type, std::vector<unsigned char>* bytes) {
  unsigned size = 0;
  if (!ok(pack->getItemInfo(key, type, &size))) return 0;
  bytes->resize(size);
  return ok(pack->getItemPtr(key, type, bytes->data(), &size));
}

// Copies the item `key` of `source` into `target` when the source has it
// and the target holds something else under it; *changed then becomes 1.
int copyIfChanged(IPack* source, IPack* target, unsigned key, int* changed) {
  unsigned newType = 0, oldType = 0;
  std::vector<unsigned char> newBytes, oldBytes;
  if (!dbePackHasKey(source, key)) return 1;
  if (!itemBytes(source, key, &newType, &newBytes)) return 0;
  if (dbePackHasKey(target, key) && itemBytes(target, key, &oldType, &oldBytes) && oldType == newType &&
      oldBytes == newBytes) {
    return 1;
  }
  *changed = 1;
  return ok(target->putItemPtr(key, newType, newBytes.data(), unsigned(newBytes.size())));
}

// The stored long `key` of `stored` (`absent` when it is not there) as the
// long `to` of `pack`.
int putStoredLong(IPack* stored, unsigned key, IPack* pack, unsigned to, int absent) {
  int present = 0, value = absent;
  return optionalLong(stored, key, &present, &value) && ok(pack->putLong(to, value));
}

// The stored bool `key` of `stored` (0 when it is not there) as the long 0
// or 1 `to` of `pack`.
int putStoredBool(IPack* stored, unsigned key, IPack* pack, unsigned to) {
  int present = 0, value = 0;
  return optionalBool(stored, key, &present, &value) && ok(pack->putLong(to, value != 0));
}

// The mirroring settings `from` with the mirror's password taken out of
// the module's configuration.
int withoutPassword(IPack* from, IPack** settings) {
  CInterfacePtr<IPack> copy, configuration;
  if (!ok(from->createCopy(&copy)) || !optionalPack(copy, kMirrorConfigurationKey, &configuration)) return 0;
  if (dbePackHasKey(configuration, kMirrorPasswordKey) &&
      (!ok(configuration->deleteItem(kMirrorPasswordKey)) ||
       !ok(copy->putPack(kMirrorConfigurationKey, configuration)))) {
    return 0;
  }
  *settings = copy.detach();
  return 1;
}

// A configuration in `wanted` without a password takes the password of the
// configuration in `stored` (may be null), the settings it was read from.
int keepStoredPassword(IPack* stored, IPack* wanted) {
  CInterfacePtr<IPack> storedConfiguration, wantedConfiguration;
  if (!optionalPack(wanted, kMirrorConfigurationKey, &wantedConfiguration) ||
      !optionalPack(stored, kMirrorConfigurationKey, &storedConfiguration)) {
    return 0;
  }
  if (!wantedConfiguration || dbePackHasKey(wantedConfiguration, kMirrorPasswordKey) ||
      !dbePackHasKey(storedConfiguration, kMirrorPasswordKey)) {
    return 1;
  }
  return dbeCopyPackItem(storedConfiguration, kMirrorPasswordKey, wantedConfiguration, kMirrorPasswordKey) &&
         ok(wanted->putPack(kMirrorConfigurationKey, wantedConfiguration));
}

// One write of a database-properties pack: each step applies its keys to
// the catalog or to a copy of its catalog properties, which are stored at
// the end when a step changed them.
class CDatabasePropertiesWrite {
 public:
  CDatabasePropertiesWrite(CVleDatabaseObject* database, IPhysicalFile* file, IPack* pack)
      : m_database(database), m_file(file), m_pack(pack) {}

  int rename();
  int readStored() { return m_database->getCatalogProperties(&m_stored); }
  int copyDescriptions() {
    return copyIfChanged(m_pack, m_stored, kDescriptionKey, &m_changed) &&
           copyIfChanged(m_pack, m_stored, kDisplayNamesKey, &m_changed);
  }
  int applyAssetLocation();
  int applyMirroring();
  int applyUniqueNames();
  int applyJournaling();
  int applyLayouts(IProgress* progress);
  int store() { return !m_changed || m_database->setCatalogProperties(m_stored); }

 private:
  CVleDatabaseObject* m_database;
  IPhysicalFile* m_file;
  IPack* m_pack;
  CInterfacePtr<IPack> m_stored;
  int m_changed = 0;
};

// An empty name leaves the catalog's name alone.
int CDatabasePropertiesWrite::rename() {
  CXString wanted, current;
  int present = 0;
  if (!optionalItem(m_pack, kNameKey, &present, [&] { return m_pack->getString(kNameKey, &wanted); })) return 0;
  if (!present || wanted.isEmpty()) return 1;
  return m_database->getName(&current) && (wanted == current || m_database->setName(wanted));
}

int CDatabasePropertiesWrite::applyAssetLocation() {
  int present = 0, location = 0, access = 0;
  if (!m_database->hasCatalogPermission(CXString(kAssetLocationPermission))) return 1;
  if (!optionalLong(m_pack, kAssetLocationKey, &present, &location) ||
      (present && !ok(m_stored->putLong(kStoredAssetLocationKey, location))) ||
      !optionalLong(m_pack, kAssetAccessKey, &present, &access) ||
      (present && !ok(m_stored->putBool(kAssetAccessKey, access != 0))) ||
      !copyOrRemove(m_pack, kAssetFolderKey, m_stored, kStoredAssetFolderKey, true) ||
      !copyOrRemove(m_pack, kMasterSettingsKey, m_stored, kMasterSettingsKey, false)) {
    return 0;
  }
  m_changed = 1;
  return 1;
}

// Settings that equal the stored ones, once the stored password is put
// back, leave the properties unchanged, so that no mirroring transition
// runs.
int CDatabasePropertiesWrite::applyMirroring() {
  CInterfacePtr<IPack> wanted, current;
  if (!m_database->hasCatalogPermission(CXString(kMirroringPermission))) return 1;
  if (!optionalPack(m_pack, kMirroringKey, &wanted) || !optionalPack(m_stored, kMirroringKey, &current)) return 0;
  if (wanted && !keepStoredPassword(current, wanted)) return 0;
  if (isSameRecordPack(wanted, current)) return 1;
  m_changed = 1;
  return wanted ? ok(m_stored->putPack(kMirroringKey, wanted)) : ok(m_stored->deleteItem(kMirroringKey));
}

int CDatabasePropertiesWrite::applyUniqueNames() {
  int present = 0, unique = 0;
  if (!optionalLong(m_pack, kUniqueNamesKey, &present, &unique)) return 0;
  if (!present) return 1;
  m_changed = 1;
  return ok(m_stored->putBool(kStoredUniqueNamesKey, unique != 0));
}

int CDatabasePropertiesWrite::applyJournaling() {
  int present = 0, journaling = 0;
  if (!optionalLong(m_pack, kJournalingKey, &present, &journaling)) return 0;
  if (!present) return 1;
  if (!m_database->writeLock()) return 0;
  const int switched = ok(m_file->useJournaling(journaling != 0));
  if (!m_database->writeUnlock(switched, __FILE__, __LINE__) || !switched) return 0;
  m_changed = 1;
  return ok(m_stored->putLong(kJournalingKey, journaling));
}

int CDatabasePropertiesWrite::applyLayouts(IProgress* progress) {
  CInterfacePtr<IPack> records, categories;
  int present = 0, modifyAll = 0;
  return optionalBool(m_pack, kModifyAllKey, &present, &modifyAll) &&
         optionalPack(m_pack, kRecordLayoutKey, &records) &&
         (!records || m_database->setLayoutProperties(kRecordTable, records, modifyAll, progress)) &&
         optionalPack(m_pack, kCategoryLayoutKey, &categories) &&
         (!categories || m_database->setLayoutProperties(kCategoryTable, categories, modifyAll, progress));
}

}  // namespace

int CVleDatabaseObject::getDatabaseProperties(IPack** properties) {
  if (!properties) return uerNoError(kdbeErrBadArgument);
  if (!checkFile() || !readLock()) return 0;
  CInterfacePtr<IPack> pack, stored, mirroring, shown, records, categories, statistics;
  CXString name, location;
  int journaling = 0;
  const int filled =
      ok(createRecPackInstance(&pack)) && getCatalogProperties(&stored) && getName(&name) &&
      ok(pack->putString(kNameKey, name)) && copyIfPresent(stored, kDescriptionKey, pack, kDescriptionKey) &&
      copyIfPresent(stored, kDisplayNamesKey, pack, kDisplayNamesKey) && getLocationString(&location) &&
      ok(pack->putString(kLocationKey, location)) &&
      putStoredLong(stored, kStoredAssetLocationKey, pack, kAssetLocationKey, 0) &&
      putStoredBool(stored, kAssetAccessKey, pack, kAssetAccessKey) &&
      (!dbePackHasKey(stored, kStoredUniqueNamesKey) ||
       putStoredBool(stored, kStoredUniqueNamesKey, pack, kUniqueNamesKey)) &&
      (dbePackHasKey(stored, kStoredAssetFolderKey)
           ? dbeCopyPackItem(stored, kStoredAssetFolderKey, pack, kAssetFolderKey)
           : ok(pack->putByteArray(kAssetFolderKey, nullptr, 0))) &&
      copyIfPresent(stored, kMasterSettingsKey, pack, kMasterSettingsKey) &&
      optionalPack(stored, kMirroringKey, &mirroring) &&
      (!mirroring || (withoutPassword(mirroring, &shown) && ok(pack->putPack(kMirroringKey, shown)))) &&
      ok(m_physicalFile->usesJournaling(&journaling)) && ok(pack->putLong(kJournalingKey, journaling)) &&
      getLayoutProperties(kRecordTable, &records) && ok(pack->putPack(kRecordLayoutKey, records)) &&
      getLayoutProperties(kCategoryTable, &categories) && ok(pack->putPack(kCategoryLayoutKey, categories)) &&
      getStatisticsPack(&statistics) && ok(pack->putPack(kStatisticsKey, statistics));
  if (!readUnlock() || !filled) return 0;
  *properties = pack.detach();
  return 1;
}

int CVleDatabaseObject::setDatabaseProperties(IPack* properties) {
  int readOnly = 1;
  if (!properties) return uerNoError(kdbeErrBadArgument);
  if (!isReadOnly(&readOnly, 0)) return 0;
  if (readOnly) return uerNoError(kdbeErrReadOnly);
  CInterfacePtr<IProgress> progress;
  if (uscGetCurrentProgress(&progress)) progress->init(dbeModuleString(kdbeStrChangingCatalogSettings), 0, 1);
  CDatabasePropertiesWrite write(this, m_physicalFile, properties);
  // The stored properties are read, changed and stored under one write
  // lock (the steps take it again freely), so that a concurrent write of
  // other keys is not lost.
  if (!writeLock()) return 0;
  const int written = write.rename() && write.readStored() && write.copyDescriptions() && write.applyAssetLocation() &&
                      write.applyMirroring() && write.applyUniqueNames() && write.applyJournaling() &&
                      write.applyLayouts(progress) && write.store();
  return writeUnlock(written, __FILE__, __LINE__) && written;
}
