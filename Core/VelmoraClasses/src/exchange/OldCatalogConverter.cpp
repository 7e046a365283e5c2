// The conversion of old single-file catalogs (OldCatalogConverter.h).

#include "exchange/OldCatalogConverter.h"

#include <algorithm>

#include "CByteReader.h"
#include "CPackOwner.h"
#include "CPermissions.h"
#include "CVelmora7DB.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IDatabase.h"
#include "IIDList.h"
#include "IPack.h"
#include "IProgress.h"
#include "IRecord.h"
#include "IStringListTable.h"
#include "ITable.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "exchange/OldCatalogErrors.h"
#include "oiuTime.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "ummBytes.h"
#include "upkPack.h"

namespace {

// Master-table records.
constexpr u32 kNameKey = "RcNm"_4cc;
constexpr u32 kTableTypeKey = "TbTp"_4cc;
// A pack within the master-table record; masterTableFile takes the logical file numbers from it
// under the two keys that follow.
constexpr u32 kFilesKey = "RcFl"_4cc;
constexpr u32 kRecordFileKey = "StdR"_4cc;
// Read only for the relations record, to find the file with the record and category pairs.
constexpr u32 kRelationFileKey = "LefF"_4cc;
constexpr u32 kGlobalPropertiesKey = "GPro"_4cc;
constexpr u32 kFieldsKey = "Flis"_4cc;
constexpr u32 kIndexesKey = "Ilis"_4cc;
constexpr u32 kIndexKindKey = "IxKd"_4cc;
// Field packs.
constexpr u32 kGlobalIDKey = "GlID"_4cc;
// The field's number in the old table. The items of old record packs are keyed by it, which is why
// the conversion needs a map from old to new field IDs.
constexpr u32 kFieldIDKey = "FiID"_4cc;
constexpr u32 kBaseTypeKey = "BasT"_4cc;
// Read for string-list fields and, except in version 11, for table fields.
constexpr u32 kListNameKey = "SENm"_4cc;
constexpr u32 kFieldNameKey = "FINm"_4cc;
constexpr u32 kExternalNamesKey = "FENm"_4cc;
constexpr u32 kLanguageKey = "LaID"_4cc;
constexpr u32 kExternalNameKey = "ExNm"_4cc;
constexpr u32 kFieldPropertiesKey = "FPro"_4cc;
// String-list records.
constexpr u32 kValuesKey = "StrL"_4cc;
constexpr u32 kValueIDKey = "SLID"_4cc;
constexpr u32 kValueTextsKey = "SLVl"_4cc;
// "Prefs" and the catalog's properties.
constexpr u32 kSettingsKey = "CtPp"_4cc;
constexpr u32 kFormatKey = "COFO"_4cc;
constexpr u32 kFormatUserKey = "COUS"_4cc;
// The old flag read under this key is stored in the new catalog under the key below.
constexpr u32 kUniqueKeywordsKey = "UKWN"_4cc;
constexpr u32 kUniqueCategoryNamesKey = "KCUn"_4cc;
constexpr u32 kUsesJournalKey = "UsJn"_4cc;
constexpr u32 kCatalogNameKey = "DBNA"_4cc;
// Reserved keys of record packs.
constexpr u32 kCategoriesItem = 0xFFFFFFFF;
// These keys are no field numbers, so no field puts them into the field map. convertTable maps
// them to themselves, because mapFieldValues drops every key the map lacks.
constexpr u32 kTriggersItem = 0xFFFFFFFD;
constexpr u32 kPermissionsItem = 0xFFFFFFFC;

constexpr u32 kByteType = "Byte"_4cc;
// Items of this type and the next are packs within a pack and are copied with a call of their own.
constexpr u32 kRecordType = "reco"_4cc;
constexpr u32 kListType = "list"_4cc;

constexpr u32 kRecordTable = 1;
constexpr u32 kStringEnumType = 7;
constexpr u32 kDateType = 4;
constexpr u32 kTableType = 10;
// The least step of oiuCurrentPreciseTime between two updates of the progress dialog.
constexpr double kReportInterval = 0.5;

constexpr char kCategoriesTable[] = "Categories";
constexpr char kRecordsTable[] = "AssetRecords";
constexpr char kPrefsRecord[] = "Prefs";
constexpr char kRelationsRecord[] = "RecordCategoryRelations";

// Whether a record pack's items lie within it.
int isRecordPack(unsigned char** pack) {
  u32 type = 0;
  if (!upkGetType(pack, &type)) return 0;
  if (type != kRecordType) return uerNoError(kOldCatalogDamaged);
  // The callback accepts every item because only the walk matters: it is given the size of the
  // pack to hold the items against.
  return upkEnumerateWith(true, *pack, ommGetHdlSize(pack),
                          [](u32, u32, u32, const unsigned char*, unsigned char*) { return 1; });
}

// What a walk over a record file does with a record it cannot take.
enum class tDamaged {
  // A bad checksum is error 36 (master-table records).
  fail,
  // A record with a bad checksum is passed over (records of version 12).
  skipBadChecksum,
  // So is one that cannot be read or is no record pack, silently (records
  // of version 11).
  skipUnreadable,
};

// Calls visit(entry, pack) with each live record of the record file that
// `damaged` lets through; a record that cannot be read otherwise ends the
// walk with failure.
template <class Visit>
int forEachRecord(COldCatalogFile& file, int lfile, tDamaged damaged, Visit visit) {
  tOldCatalogEntry entry;
  for (;;) {
    if (!file.findNextEntry(lfile, &entry)) return 0;
    // A zero start marks the end of the file's entries and is the only way the walk succeeds.
    if (!entry.start) return 1;
    // Dead entries are dropped before their data is read, so damage in them cannot stop the walk.
    if (entry.flags & COldCatalogFile::kDeadEntry) continue;
    CPackOwner pack;
    // A bad checksum is reported through this flag and not through the result of the read, so the
    // two can be handled differently.
    unsigned char bad = 0;
    int read = 0;
    if (damaged == tDamaged::skipUnreadable) {
      // A pack whose items do not lie within it cannot be read either,
      // whichever byte order made the reader check it.
      CuerSilentScope silent;
      // With a bad checksum the pack is not inspected further; it counts as read here and is
      // passed over below.
      read = file.readRecordData(lfile, entry, &pack.pack, &bad) && (bad || isRecordPack(pack.pack));
      if (!read) continue;
    } else if (!file.readRecordData(lfile, entry, &pack.pack, &bad)) {
      return 0;
    }
    if (bad && damaged == tDamaged::fail) return uerNoError(kOldCatalogDamaged);
    if (bad) continue;
    // A visitor that returns 0 ends the walk as a failure. It runs outside the silent scope above,
    // so its errors are raised as usual.
    if (!visit(entry, pack.pack)) return 0;
  }
}

// "Categories" and "AssetRecords", which every catalog has and which are
// converted first.
bool isStandardTable(const CXString& name) {
  return name == CXString(kCategoriesTable) || name == CXString(kRecordsTable);
}

// Checking and converting both take the rule from here, so they pass over the same kinds of
// records.
tDamaged tableDamage(bool version11) { return version11 ? tDamaged::skipUnreadable : tDamaged::skipBadChecksum; }

// A pack object holding a copy of the pack (upkPackToIPack).
int packToIPack(unsigned char** pack, IPack** out) {
  CInterfacePtr<IPack> made;
  if (comFailed(createPackInstance(&made)) || comFailed(made->readFromBuffer(*pack, ommGetHdlSize(pack)))) return 0;
  *out = made.detach();
  return 1;
}

// The pack under `key` of a record pack as a pack object (getRecIPack).
int recordItemToIPack(unsigned char** pack, u32 key, IPack** out) {
  CPackOwner item;
  return upkRecGetPack(pack, key, &item.pack) && packToIPack(item.pack, out);
}

// The result tells only whether the question could be answered; a missing key is a success with
// *has false.
int hasKey(unsigned char** pack, u32 key, bool* has) {
  unsigned char found = 0;
  if (!upkRecHasKey(pack, key, &found)) return 0;
  *has = found != 0;
  return 1;
}

// The long under `key` of a master-table record's 'RcFl' pack
// (getMasterTabLFile).
int masterTableFile(unsigned char** record, u32 key, int* lfile) {
  CPackOwner files;
  int32 number = 0;
  if (!upkRecGetPack(record, kFilesKey, &files.pack) || !upkRecGetLong(files.pack, key, &number)) return 0;
  *lfile = number;
  return 1;
}

// The stored signed long keeps its bits when it becomes unsigned: -1 comes out as 0xFFFFFFFF.
int readLong(unsigned char** pack, u32 key, u32* value) {
  int32 stored = 0;
  if (!upkRecGetLong(pack, key, &stored)) return 0;
  *value = u32(stored);
  return 1;
}

// Big-endian 32-bit IDs of a 'Byte' item.
int readIDs(unsigned char** pack, u32 key, std::vector<u32>* ids) {
  u32 size = 0, type = 0;
  // The size is asked for first to fit the buffer; an empty item skips the read and adds no IDs.
  if (!upkRecGetItemInfo(pack, key, &type, &size)) return 0;
  std::vector<u8> bytes(size);
  if (size && !upkRecGetPtr(pack, key, &type, bytes.data(), &size)) return 0;
  // A size that is no multiple of four would leave a partial ID at the end, so it is refused
  // before the reader starts.
  if (size % 4) return uerNoError(kOldCatalogDamaged);
  CByteReader reader(bytes.data(), bytes.size());
  while (!reader.atEnd()) ids->push_back(reader.readBE32());
  return 1;
}

// The counterpart of readIDs, with the same big-endian layout. An empty vector still writes an
// item, of size 0.
int writeIDs(unsigned char** pack, u32 key, const std::vector<u32>& ids) {
  std::vector<u8> bytes(ids.size() * 4);
  for (size_t i = 0; i < ids.size(); ++i) ummWriteBE32(&bytes[i * 4], ids[i]);
  return upkRecPutPtr(pack, key, kByteType, bytes.data(), u32(bytes.size()));
}

// The IDs translated through the map; those it lacks are dropped.
std::vector<u32> translated(const std::vector<u32>& ids, const tOldIDMap& map) {
  // The order is kept: 5, 7 and 9 with a map of 5 to 50 and 9 to 90 give 50 and 90.
  std::vector<u32> result;
  for (u32 id : ids) {
    u32 mapped = 0;
    if (map.get(id, &mapped)) result.push_back(mapped);
  }
  return result;
}

// Calls visit(name) with the name of each record table of the master table;
// every live master-table record must tell its table type.
template <class Visit>
int forEachTable(COldCatalogFile& file, Visit visit) {
  return forEachRecord(file, COldCatalogFile::kMasterTable, tDamaged::fail,
                       [&](const tOldCatalogEntry&, unsigned char** record) -> int {
                         u32 type = 0;
                         CXString name;
                         if (!isRecordPack(record) || !readLong(record, kTableTypeKey, &type)) return 0;
                         // Records of another table type are a success and the walk goes on; their
                         // names are never read.
                         if (type != kRecordTable) return 1;
                         return upkRecGetCXString(record, kNameKey, &name) && visit(name);
                       });
}

template <class Interface>
int interfaceOf(IUnknown* object, const _GUID& iid, Interface** out) {
  // Success needs both a good result and a pointer. Callers that ignore the answer use this to
  // probe for an optional interface and test their own pointer afterwards.
  return !comFailed(object->QueryInterface(iid, reinterpret_cast<void**>(out))) && *out;
}

}  // namespace

// The progress pointer may be null; each report is made only after a test for that.
COldCatalogConverter::COldCatalogConverter(COldCatalogFile& file, bool version11, IProgress* progress)
    : m_file(file), m_version11(version11), m_progress(progress) {}

// ---- Checking the old file before the first write

int COldCatalogConverter::checkTable(const CXString& name) {
  // Reads the same record file under the same damage rule as convertTable, but writes nothing.
  CPackOwner table;
  int lfile = 0;
  if (!m_file.getNamedRecord(COldCatalogFile::kMasterTable, name, &table.pack) ||
      !masterTableFile(table.pack, kRecordFileKey, &lfile))
    return 0;
  // In version 12 a record with a good checksum whose pack is malformed fails the check here. In
  // version 11 such a record has already been passed over by the walk.
  return forEachRecord(m_file, lfile, tableDamage(m_version11),
                       [](const tOldCatalogEntry&, unsigned char** pack) { return isRecordPack(pack); });
}

// Reads through everything that will be converted, so that a damaged file is refused while the new
// catalog is still untouched. It must run before convertTable for version 11, because it also
// fills m_assignments.
int COldCatalogConverter::checkSource() {
  CPackOwner prefs;
  if (!m_file.getNamedRecord(COldCatalogFile::kMiscellaneousTable, CXString(kPrefsRecord), &prefs.pack) ||
      !checkTable(CXString(kCategoriesTable)) || !checkTable(CXString(kRecordsTable)))
    return 0;
  // Only the two standard tables are converted from version 11, so no others are checked.
  if (m_version11) return buildAssignedCategoriesMap(&m_assignments);
  // The standard tables were checked above and count as passed here.
  return forEachTable(m_file, [&](const CXString& name) { return isStandardTable(name) || checkTable(name); });
}

// ---- The whole conversion

int COldCatalogConverter::copyProperties(IDatabase* database, IPack* properties) {
  // Carries the settings over from the old "Prefs" record into the properties of the new catalog
  // and stores them in one call at the end.
  CPackOwner prefs, settings;
  bool has = false;
  if (!m_file.getNamedRecord(COldCatalogFile::kMiscellaneousTable, CXString(kPrefsRecord), &prefs.pack) ||
      !hasKey(prefs.pack, kSettingsKey, &has))
    return 0;
  // Without a settings pack nothing is copied, but the journal flag below is still written.
  if (has) {
    if (!upkRecGetPack(prefs.pack, kSettingsKey, &settings.pack) || !hasKey(settings.pack, kFormatKey, &has)) return 0;
    // has is used again for each key in turn, so every block depends on the hasKey call just
    // before it.
    if (has) {
      CPackOwner format;
      // The format is copied as raw bytes. The user key belongs to it and is looked for only when
      // a format exists.
      if (!upkRecGetHdl(settings.pack, kFormatKey, nullptr, &format.pack) ||
          comFailed(properties->putByteArray(kFormatKey, *format.pack, ommGetHdlSize(format.pack))) ||
          !hasKey(settings.pack, kFormatUserKey, &has))
        return 0;
      int32 user = 0;
      if (has && (!upkRecGetLong(settings.pack, kFormatUserKey, &user) ||
                  comFailed(properties->putLong(kFormatUserKey, user))))
        return 0;
    }
    if (!hasKey(settings.pack, kUniqueKeywordsKey, &has)) return 0;
    unsigned char unique = 0;
    // The key changes on the way: read as 'UKWN', written as 'KCUn'.
    if (has && (!upkRecGetBool(settings.pack, kUniqueKeywordsKey, &unique) ||
                comFailed(properties->putBool(kUniqueCategoryNamesKey, unique))))
      return 0;
  }
  // Version 11 gets the journal flag at once. Version 12 starts with 0, and convertToDatabase
  // raises it at the end if asked to.
  return !comFailed(properties->putLong(kUsesJournalKey, m_version11 ? 1 : 0)) &&
         !comFailed(database->setProperties(0, properties));
}

// The order is fixed by what each step needs: the check comes before any write, the categories
// fill categoryMap, and the links and the records' assigned categories are then translated through
// it.
int COldCatalogConverter::convertToDatabase(IDatabase* database, int journal) {
  CInterfacePtr<IPack> properties;
  tOldIDMap categoryMap;
  if (!checkSource() || comFailed(database->getProperties(0, &properties)) || !properties ||
      !copyProperties(database, properties))
    return 0;
  // copyProperties has already stored the properties, and the name is taken from the same pack.
  if (m_version11 && !nameCatalog(database, properties)) return 0;
  // convertCategories needs the finished map: a category can link to one that comes later in the
  // file, whose new ID is unknown until the whole table is in.
  if (!convertTable(CXString(kCategoriesTable), database, &categoryMap) || !convertCategories(database, categoryMap) ||
      !convertTable(CXString(kRecordsTable), database, &categoryMap))
    return 0;
  // Version 11 ends here, its journal flag already set by copyProperties whatever `journal` says.
  if (m_version11) return 1;
  if (!convertOtherTables(database, &categoryMap)) return 0;
  if (!journal) return 1;
  // The flag goes on only after every table has been converted, so none of the additions above run
  // with it set.
  return !comFailed(properties->putLong(kUsesJournalKey, 1)) && !comFailed(database->setProperties(0, properties));
}

// Gives the database the name held in its properties. A name that is missing, unreadable or empty
// is no failure, and the database keeps the name it has.
int COldCatalogConverter::nameCatalog(IDatabase* database, IPack* properties) {
  int has = 0;
  CXString name;
  if (comFailed(properties->hasKey(kCatalogNameKey, &has))) return 0;
  if (!has) return 1;
  {
    CuerSilentScope silent;
    if (comFailed(properties->getString(kCatalogNameKey, &name)) || name.isEmpty()) return 1;
  }
  // Outside the silent scope, so a name that is refused raises its error and fails the conversion.
  return !comFailed(database->setName(name));
}

int COldCatalogConverter::convertOtherTables(IDatabase* database, tOldIDMap* categoryMap) {
  // Walks the master table once more for the tables that convertToDatabase has not handled. For
  // these convertTable adds nothing to the category map.
  return forEachTable(m_file, [&](const CXString& name) -> int {
    return isStandardTable(name) || convertTable(name, database, categoryMap);
  });
}

// ---- One table

int COldCatalogConverter::openTable(const CXString& name, IDatabase* database, ITable** table) {
  // In version 11 the table must already be in the database; it is never created.
  if (m_version11) return !comFailed(database->getTable(name, table)) && *table;
  {
    // For version 12 a missing table is expected, so the first lookup raises no error.
    CuerSilentScope silent;
    if (!comFailed(database->getTable(name, table)) && *table) return 1;
  }
  // The table is created with field properties because convertTableLayout fails on one without
  // that interface.
  return !comFailed(database->createTableWithFieldProperties(name, table)) && *table;
}

// Updates the dialog and asks whether the user has canceled. Canceling returns 0 like a failure,
// which ends the walk that called it. The callers make sure that m_progress is set.
int COldCatalogConverter::reportProgress(unsigned long long value, bool adding) {
  const double now = oiuCurrentPreciseTime();
  // Most calls should end here, since asking the dialog for each record would be slow. Canceling
  // is therefore noticed only when the interval has passed.
  if (now - m_lastReport < kReportInterval) return 1;
  m_lastReport = now;
  if (adding) {
    // In adding mode the caller gives a running total and only the growth is passed on: with 40
    // reported and 100 done, 60 is added.
    if (comFailed(m_progress->addValue(value - m_reported))) return 0;
    m_reported = value;
  } else if (comFailed(m_progress->setValue(value))) {
    return 0;
  }
  int canceled = 0;
  if (comFailed(m_progress->getCanceled(&canceled))) return 0;
  return canceled ? 0 : 1;
}

// Converts one table from its layout to its last record. Each record is a pack keyed by old field
// IDs; it is rekeyed, has its categories, dates and permissions adjusted, and is added under its
// old ID where the table allows that.
int COldCatalogConverter::convertTable(const CXString& name, IDatabase* database, tOldIDMap* categoryMap) {
  // Starting the clock here lets a small table finish without any update in between.
  m_lastReport = oiuCurrentPreciseTime();
  const bool categories = name == CXString(kCategoriesTable);
  const bool records = name == CXString(kRecordsTable);
  // Stays null for version 11, which switches off upgradePermissions for every record below.
  CStdMap<CXString, CXString>* names = nullptr;
  if (!m_version11 && !CVelmora7DB::getPermissionStringUpgradeMap(categories ? 1 : 0, &names)) return 0;
  CInterfacePtr<ITable> table;
  CPackOwner tablePack;
  int lfile = 0;
  if (!openTable(name, database, &table) ||
      !m_file.getNamedRecord(COldCatalogFile::kMasterTable, name, &tablePack.pack) ||
      !masterTableFile(tablePack.pack, kRecordFileKey, &lfile))
    return 0;
  if (m_progress) {
    CXString text;
    unsigned count = 0;
    text.loadRsrc(getModuleRsrcFile(), categories ? kConvertingCategoriesText : kConvertingTableText,
                  getModuleDefaultLanguage());
    // The categories get twice their count as the maximum because convertCategories goes through
    // them again and adds to the same bar: 300 categories make 600, half of it reached here.
    if (comFailed(m_progress->setString(text)) || !m_file.countRecords(lfile, &count) ||
        comFailed(m_progress->setValue(0)) ||
        comFailed(m_progress->setMaxValue(categories ? 2ull * count : u64(count))))
      return 0;
  }
  tOldIDMap fieldMap;
  // The layout must come first, since it fills the field map without which no record value could
  // be rekeyed.
  if (!convertTableLayout(tablePack.pack, database, table, &fieldMap) || !fieldMap.put(kTriggersItem, kTriggersItem))
    return 0;
  // Version 11 does not map these keys, so such items are dropped from its records; the assigned
  // categories come from the relations file instead. In version 12 the category item is kept for
  // "AssetRecords" alone.
  if (!m_version11 && (!fieldMap.put(kPermissionsItem, kPermissionsItem) ||
                       (records && !fieldMap.put(kCategoriesItem, kCategoriesItem))))
    return 0;
  std::vector<unsigned> dateFields;
  if (m_version11) {
    int count = 0;
    if (comFailed(table->countFields(&count))) return 0;
    for (int i = 0; i < count; ++i) {
      unsigned id = 0;
      CXString fieldName;
      tFieldType type;
      if (comFailed(table->getIndField(i, &id, &fieldName, &type))) return 0;
      // These are field IDs of the new table, which fits because convertDates runs on packs that
      // are already rekeyed.
      if (type.type == kDateType) dateFields.push_back(id);
    }
  }
  CInterfacePtr<ITableServer> server;
  CInterfacePtr<IIDList> ids;
  {
    // Neither interface is required. A missing one leaves its pointer null, and the code below
    // chooses its way by that.
    CuerSilentScope silent;
    interfaceOf(table, IID_ITableServer, &server);
    if (m_version11) interfaceOf(table, IID_IIDList, &ids);
  }
  unsigned long long converted = 0;
  const int walked =
      forEachRecord(m_file, lfile, tableDamage(m_version11), [&](const tOldCatalogEntry& entry, unsigned char** pack) -> int {
        const int oldID = int(entry.recordID);
        CPackOwner mapped;
        CInterfacePtr<IPack> values;
        CInterfacePtr<IRecord> record;
        // Comes first, because the steps that follow look for items under their new keys.
        if (!mapFieldValues(pack, fieldMap, &mapped.pack)) return 0;
        // The two overloads differ in their source: version 11 looks the record up in
        // m_assignments, version 12 translates the IDs stored in the pack itself.
        if (records && !(m_version11 ? mapAssignedCategories(entry.recordID, mapped.pack, m_assignments, *categoryMap)
                                     : mapAssignedCategories(mapped.pack, *categoryMap)))
          return 0;
        // The dates are changed in the raw pack, so that must happen before packToIPack copies it.
        // The permissions are upgraded in the pack object after that, and only then does the
        // record receive the values.
        if (!convertDates(mapped.pack, dateFields) || !packToIPack(mapped.pack, &values) ||
            (names && !upgradePermissions(values, *names)) || comFailed(createRecordInstance(&record)) ||
            comFailed(record->putDataPack(values)))
          return 0;
        int present = 0;
        // Asked only in version 11, because ids is null otherwise. A record whose ID the table
        // already holds is left as it is there.
        if (server && ids && comFailed(ids->hasID(oldID, &present, nullptr))) return 0;
        if (!present) {
          // With a table server the record keeps its old ID and this value stands. Without one
          // addRecord receives a pointer to it and can put another ID there.
          int newID = oldID;
          if (server ? comFailed(server->addRecord(record, oldID, 0))
                     : comFailed(table->addRecord(record, &newID, nullptr)))
            return 0;
          // Remembers where each category went, for the category links and the records'
          // assignments.
          if (categories && !categoryMap->put(entry.recordID, u32(newID))) return 0;
        }
        ++converted;
        return !m_progress || reportProgress(converted, false);
      });
  if (!walked) return 0;
  // The reports are spaced in time and may have stopped short, so the exact count is set once
  // more.
  return !m_progress || !comFailed(m_progress->setValue(converted));
}

// Replaces old permission names in the record's stored permissions. They are kept as the bytes of
// a pack, so they are unpacked, changed and packed again.
int COldCatalogConverter::upgradePermissions(IPack* record, const CStdMap<CXString, CXString>& names) {
  int has = 0;
  if (comFailed(record->hasKey(kPermissionsItem, &has))) return 0;
  if (!has) return 1;
  unsigned size = 0;
  // A call without a buffer, only to learn the size.
  if (comFailed(record->getByteArray(kPermissionsItem, nullptr, &size))) return 0;
  std::vector<unsigned char> bytes(size);
  CInterfacePtr<IPack> stored, upgraded;
  CPermissions permissions;
  int changed = 0;
  // The stored bytes are swapped after reading, and the upgraded pack is swapped the other way
  // before it is written, so the record keeps one byte order throughout.
  if (comFailed(record->getByteArray(kPermissionsItem, bytes.data(), &size)) ||
      comFailed(createRecPackInstance(&stored)) || comFailed(stored->readFromBuffer(bytes.data(), size)) ||
      comFailed(stored->swap(0)) || !permissions.initialize(CXString(), stored) ||
      !permissions.replacePermissionStrings(names, &changed))
    return 0;
  // When no name was replaced, the stored bytes stay exactly as they were.
  if (!changed) return 1;
  const unsigned char* data = nullptr;
  if (!permissions.getPack(&upgraded) || comFailed(upgraded->swap(1)) || comFailed(upgraded->getSize(&size)) ||
      comFailed(upgraded->getPtr(&data)))
    return 0;
  // The pointer belongs to the pack, so the bytes are copied before it is released.
  std::vector<unsigned char> copy(data, data + size);
  upgraded->releasePtr();
  return !comFailed(record->putByteArray(kPermissionsItem, copy.data(), u32(copy.size())));
}

// Turns local dates into UTC within the pack. Only version 11 fills dateFields, so for version 12
// the loop has nothing to do.
int COldCatalogConverter::convertDates(unsigned char** pack, const std::vector<unsigned>& dateFields) {
  for (unsigned field : dateFields) {
    bool has = false;
    u32 type = 0, size = 0;
    int32 local = 0;
    if (!hasKey(pack, field, &has)) return 0;
    if (!has) continue;
    // The item's type is fetched along with the value, so that the result goes back under the same
    // type.
    if (!upkRecGetItemInfo(pack, field, &type, &size) || !upkRecGetLong(pack, field, &local)) return 0;
    int utc = 0;
    oiuConvertDateToUTC(u32(local), &utc);
    if (!upkRecPutPtr(pack, field, type, &utc, sizeof utc)) return 0;
  }
  return 1;
}

// ---- Layout

int COldCatalogConverter::convertTableLayout(unsigned char** tablePack, IDatabase* database, ITable* table,
                                             tOldIDMap* fieldMap) {
  CInterfacePtr<IFieldProperties> properties;
  bool has = false;
  if (!interfaceOf(table, IID_IFieldProperties, &properties) || !hasKey(tablePack, kGlobalPropertiesKey, &has))
    return 0;
  // In version 11 the read is attempted even when the key is missing; in version 12 a missing key
  // just means no global properties.
  if (has || m_version11) {
    CInterfacePtr<IPack> global;
    if (!recordItemToIPack(tablePack, kGlobalPropertiesKey, &global) ||
        comFailed(properties->setGlobalAdditionalProperties(global)))
      return 0;
  }
  CPackOwner fields;
  u32 count = 0;
  if (!upkRecGetPack(tablePack, kFieldsKey, &fields.pack) || !upkCountItems(fields.pack, &count)) return 0;
  for (u32 i = 0; i < count; ++i) {
    u32 key = 0;
    CPackOwner field;
    if (!upkRecGetIndKey(fields.pack, i, &key) || !upkRecGetPack(fields.pack, key, &field.pack) ||
        !hasKey(field.pack, kGlobalIDKey, &has))
      return 0;
    // A version-11 field always has its global ID: reading it fails below.
    if (!has && !m_version11) continue;
    if (!convertField(field.pack, database, table, fieldMap)) return 0;
  }
  // Must come after the fields, because an index names its field by the old ID and is resolved
  // through the finished map.
  return convertIndexes(tablePack, table, *fieldMap);
}

// fieldID goes in as the old ID and comes out as the one the field really got. type is filled for
// the caller, who needs its qualifier to find the string list.
int COldCatalogConverter::createField(unsigned char** fieldPack, IDatabase* database, ITable* table,
                                      unsigned* fieldID, tFieldType* type) {
  CXString name, listName;
  if (!readLong(fieldPack, kBaseTypeKey, &type->type) || !upkRecGetCXString(fieldPack, kFieldNameKey, &name)) return 0;
  // A table field has a list name only in version 12; in version 11 only the string-list type
  // does.
  const bool listed = type->type == kStringEnumType || (type->type == kTableType && !m_version11);
  if (listed && !upkRecGetCXString(fieldPack, kListNameKey, &listName)) return 0;
  if (type->type == kStringEnumType) {
    CInterfacePtr<IStringListTable> list;
    // verifyTableName supplies the name for the new list. It goes into the qualifier because it
    // may differ from the old one, and later steps open the new list by the qualifier.
    if (comFailed(database->verifyTableName(listName, &type->qualifier)) ||
        comFailed(database->createStringListTable(type->qualifier, &list)))
      return 0;
  } else if (listed) {
    type->qualifier = listName;
  }
  // The old ID first, so that the values keep their keys where it is free.
  {
    // A clash with an existing field is expected here, so the failed attempt raises no error.
    CuerSilentScope silent;
    if (!comFailed(table->createField(*fieldID, name, *type))) return 1;
  }
  // Reached when the old ID could not be used. The field map later sends the values from the old
  // ID to this new one.
  return !comFailed(table->makeNewFieldID(fieldID)) && !comFailed(table->createField(*fieldID, name, *type));
}

int COldCatalogConverter::convertField(unsigned char** fieldPack, IDatabase* database, ITable* table,
                                       tOldIDMap* fieldMap) {
  CInterfacePtr<IFieldProperties> properties;
  _GUID guid = {};
  u32 oldID = 0, fieldID = 0, flags = 0;
  CXString name;
  tFieldType type;
  int found = 0;
  bool has = false;
  // Fields are matched by global ID and not by number or name, so a field that the catalog already
  // has is used again instead of being created twice.
  if (!interfaceOf(table, IID_IFieldProperties, &properties) || !upkRecGetGUID(fieldPack, kGlobalIDKey, &guid) ||
      !readLong(fieldPack, kFieldIDKey, &oldID) ||
      comFailed(properties->getByGlobalID(guid, &fieldID, &name, &type, &flags, &found)))
    return 0;
  if (!found) {
    // createField tries this ID first and may replace it.
    fieldID = oldID;
    if (!createField(fieldPack, database, table, &fieldID, &type) ||
        comFailed(properties->setGlobalID(fieldID, guid)))
      return 0;
  }
  // Done for fields that were found as well, so the values of the old list also reach a list that
  // existed before.
  if (type.type == kStringEnumType) {
    CInterfacePtr<IStringListTable> list;
    CXString listName;
    // Two names are in play: listName finds the list's record in the old file, while the qualifier
    // opens the list in the new catalog.
    if (!upkRecGetCXString(fieldPack, kListNameKey, &listName) ||
        comFailed(database->getStringListTable(type.qualifier, &list)) || !convertStringEnumTable(listName, list))
      return 0;
  }
  CPackOwner externalNames;
  u32 count = 0;
  if (!upkRecGetPack(fieldPack, kExternalNamesKey, &externalNames.pack) ||
      !upkCountItems(externalNames.pack, &count))
    return 0;
  // Each entry holds the field's name in one language.
  for (u32 i = 0; i < count; ++i) {
    CPackOwner item;
    u32 language = 0;
    CXString externalName;
    if (!upkListGetIndPack(externalNames.pack, i, &item.pack) || !readLong(item.pack, kLanguageKey, &language) ||
        !upkRecGetCXString(item.pack, kExternalNameKey, &externalName) ||
        comFailed(properties->setExternalName(fieldID, externalName, language)))
      return 0;
  }
  if (!hasKey(fieldPack, kFieldPropertiesKey, &has)) return 0;
  if (has) {
    CInterfacePtr<IPack> additional;
    if (!recordItemToIPack(fieldPack, kFieldPropertiesKey, &additional) ||
        comFailed(properties->setFieldAdditionalProperties(fieldID, additional)))
      return 0;
  }
  // The pair is recorded only after the whole field succeeded. If field 12 had to become 40, every
  // value under 12 in a record pack is stored under 40.
  return fieldMap->put(oldID, fieldID);
}

int COldCatalogConverter::convertIndexes(unsigned char** tablePack, ITable* table, const tOldIDMap& fieldMap) {
  CPackOwner indexes;
  u32 count = 0;
  if (!upkRecGetPack(tablePack, kIndexesKey, &indexes.pack) || !upkCountItems(indexes.pack, &count)) return 0;
  CInterfacePtr<ITableServer> server;
  {
    // The table server is optional here; without it the index is set but not rebuilt.
    CuerSilentScope silent;
    interfaceOf(table, IID_ITableServer, &server);
  }
  for (u32 i = 0; i < count; ++i) {
    CPackOwner index;
    u32 oldID = 0, kind = 0, fieldID = 0;
    if (!upkListGetIndPack(indexes.pack, i, &index.pack) || !readLong(index.pack, kFieldIDKey, &oldID) ||
        !readLong(index.pack, kIndexKindKey, &kind))
      return 0;
    // An index on a field that was not converted is passed over, as is one whose field maps to the
    // reserved ID.
    if (!fieldMap.get(oldID, &fieldID) || fieldID == 0xFFFFFFFF) continue;
    // The table's records so far are indexed as well: the field may be
    // one that the catalog had before.
    if (comFailed(table->setIndexing(fieldID, kind)) ||
        (server && comFailed(server->rebuildFieldIndex(fieldID, 0, nullptr, 0))))
      return 0;
  }
  return 1;
}

// Copies the values of one string list with their IDs, so that the IDs stored in records still
// point to the same values. `list` is the name in the old file and `table` the list in the new
// catalog.
int COldCatalogConverter::convertStringEnumTable(const CXString& list, IStringListTable* table) {
  CPackOwner record, values;
  bool has = false;
  u32 count = 0;
  if (!m_file.getNamedRecord(COldCatalogFile::kMasterTable, list, &record.pack) ||
      !hasKey(record.pack, kValuesKey, &has))
    return 0;
  // A list record without values stands for an empty list and is no error.
  if (!has) return 1;
  if (!upkRecGetPack(record.pack, kValuesKey, &values.pack) || !upkCountItems(values.pack, &count)) return 0;
  for (u32 i = 0; i < count; ++i) {
    CPackOwner value, texts;
    u32 id = 0, languages = 0;
    if (!upkListGetIndPack(values.pack, i, &value.pack) || !readLong(value.pack, kValueIDKey, &id) ||
        !upkRecGetPack(value.pack, kValueTextsKey, &texts.pack) || !upkCountItems(texts.pack, &languages))
      return 0;
    for (u32 j = 0; j < languages; ++j) {
      u32 language = 0;
      CXString text;
      // The texts are keyed by language, so the key at position j is the language itself.
      if (!upkRecGetIndKey(texts.pack, j, &language) || !upkRecGetCXString(texts.pack, language, &text)) return 0;
      // Asked again for each language: the first text of a new value appends the entry, and the
      // next ones find it and update it. A new value with two languages thus gives one append and
      // one update.
      int exists = 0;
      {
        // A missing entry is the normal case for a new value, so the lookup raises no error.
        CuerSilentScope silent;
        CXString stored;
        int inLanguage = 0;
        exists = !comFailed(table->getEntryByID(int(id), 0, &stored, &inLanguage));
      }
      if (comFailed(exists ? table->updateEntry(int(id), language, &text)
                           : table->appendEntryGivenID(language, &text, int(id))))
        return 0;
    }
  }
  return 1;
}

// ---- Category links

int COldCatalogConverter::convertCategories(IDatabase* database, const tOldIDMap& categoryMap) {
  // The links inside the categories still hold old IDs after convertTable. This second pass
  // rewrites them through the map and then has the category tree repaired.
  CInterfacePtr<ITable> table;
  CInterfacePtr<IFieldProperties> properties;
  if (comFailed(database->getTable(CXString(kCategoriesTable), &table)) ||
      !interfaceOf(table, IID_IFieldProperties, &properties))
    return 0;
  std::vector<unsigned> links;
  for (const _GUID* guid : {&g_fidCategoryParentID, &g_fidCategoryOriginalID}) {
    unsigned id = 0, flags = 0;
    CXString name;
    tFieldType type;
    int found = 0;
    if (comFailed(properties->getByGlobalID(*guid, &id, &name, &type, &flags, &found))) return 0;
    // A link field that the table lacks is left out, and with neither present there is nothing to
    // rewrite.
    if (found) links.push_back(id);
  }
  if (links.empty()) return 1;
  // The list limits getRecord to the link fields, so the other values of a category are not
  // fetched.
  CInterfacePtr<IIDList> fields;
  if (comFailed(createMemIDListInstance(&fields))) return 0;
  for (unsigned id : links)
    if (comFailed(fields->addID(int(id), nullptr, nullptr))) return 0;
  m_lastReport = oiuCurrentPreciseTime();
  // The running total starts again at 0, as this pass adds to the bar that convertTable left at
  // its own count.
  m_reported = 0;
  unsigned long long done = 0;
  tOldIDMap::CIterator it;
  categoryMap.iterator(&it);
  // Goes through the new ID of every category that was added; the old ID is not needed here.
  for (unsigned oldID = 0, newID = 0; it.next(&oldID, &newID);) {
    CInterfacePtr<IRecord> record;
    bool changed = false;
    if (comFailed(table->getRecord(int(newID), fields, &record))) return 0;
    for (unsigned field : links) {
      int has = 0, linked = 0;
      u32 mapped = 0;
      if (comFailed(record->hasFieldEntry(field, &has))) return 0;
      if (!has) continue;
      if (comFailed(record->getInteger(field, &linked))) return 0;
      // A link to a category that the map lacks is left alone, and so is one whose ID did not
      // change. With 17 mapped to 42, a parent of 17 becomes 42.
      if (!categoryMap.get(u32(linked), &mapped) || mapped == u32(linked)) continue;
      if (comFailed(record->putInteger(field, int(mapped)))) return 0;
      changed = true;
    }
    // Only records with a changed link are written back, which spares all writes when every
    // category kept its ID.
    if (changed && comFailed(table->updateRecord(int(newID), record, nullptr))) return 0;
    ++done;
    if (m_progress && !reportProgress(done, true)) return 0;
  }
  CInterfacePtr<IDBCategoriesPrivate> tree;
  // Adds what has been done since the last timed report, so that the bar gets the full count of
  // this pass.
  if (m_progress && done > m_reported && comFailed(m_progress->addValue(done - m_reported))) return 0;
  // The repair must wait until all links are rewritten, because old IDs in them would describe a
  // wrong tree.
  return interfaceOf(database, IID_IDBCategoriesPrivate, &tree) && !comFailed(tree->repairCategoryTree(m_progress));
}

// ---- Record packs

int COldCatalogConverter::mapFieldValues(unsigned char** pack, const tOldIDMap& fieldMap, unsigned char*** result) {
  // Builds a new pack and leaves the given one unchanged. The owner frees the new pack on a
  // failure; on success release() hands it to the caller.
  CPackOwner mapped;
  if (!upkNewRec(&mapped.pack)) return 0;
  const int copied = upkEnumerateWith(
      true, *pack, ommGetHdlSize(pack),
      [&](u32 key, u32 type, u32 size, const unsigned char* data, unsigned char*) {
        u32 newKey = 0;
        // An item whose key is not mapped is dropped, and the copying goes on.
        if (!fieldMap.get(key, &newKey)) return 1;
        // Records and lists are added as packs, everything else as plain bytes under its own type.
        if (type == kRecordType || type == kListType) return upkRecPutPackPtr(mapped.pack, newKey, data, size);
        return upkRecPutPtr(mapped.pack, newKey, type, data, size);
      });
  if (!copied) return 0;
  *result = mapped.release();
  return 1;
}

// For version 12, where the category IDs lie in the record pack. A record without the item stays
// without it.
int COldCatalogConverter::mapAssignedCategories(unsigned char** pack, const tOldIDMap& categoryMap) {
  bool has = false;
  std::vector<u32> ids;
  if (!hasKey(pack, kCategoriesItem, &has)) return 0;
  if (!has) return 1;
  return readIDs(pack, kCategoriesItem, &ids) && writeIDs(pack, kCategoriesItem, translated(ids, categoryMap));
}

int COldCatalogConverter::mapAssignedCategories(unsigned int recordID, unsigned char** pack,
                                                const tAssignmentMap& assignments, const tOldIDMap& categoryMap) {
  // For version 11 the item is always written: a record without assignments leaves ids empty and
  // gets an empty item.
  std::vector<u32> ids;
  assignments.find(recordID, &ids);
  return writeIDs(pack, kCategoriesItem, translated(ids, categoryMap));
}

// Reads the relations file of version 11: a 32-bit count at offset 0, then from offset 8 one pair
// of 32-bit IDs for each assignment, the record first and the category second.
int COldCatalogConverter::buildAssignedCategoriesMap(tAssignmentMap* assignments) {
  CPackOwner relations;
  bool has = false;
  int lfile = 0;
  unsigned count = 0;
  if (!m_file.getNamedRecord(COldCatalogFile::kMasterTable, CXString(kRelationsRecord), &relations.pack) ||
      !hasKey(relations.pack, kFilesKey, &has))
    return 0;
  // A relations record without files means that no categories are assigned.
  if (!has) return 1;
  u8 head[4];
  if (!masterTableFile(relations.pack, kRelationFileKey, &lfile) || !m_file.readLogicalFile(lfile, 0, 4, head))
    return 0;
  // The numbers have the byte order of the old file, not a fixed one, so each read here passes it
  // on.
  count = CByteReader(head, 4).read32(m_file.fileBigEndian());
  // The count sizes nothing before the file is known to hold its pairs.
  if (m_file.sizeOf(lfile) < 8 || count > (m_file.sizeOf(lfile) - 8) / 8) return uerNoError(kOldCatalogDamaged);
  // The test above keeps this size within the file: three pairs need 8 + 24 = 32 bytes. Its first
  // half also keeps the subtraction from wrapping when the file is shorter than its head.
  std::vector<u8> bytes(size_t(count) * 8);
  if (count && !m_file.readLogicalFile(lfile, 8, u32(bytes.size()), bytes.data())) return 0;
  CByteReader reader(bytes.data(), bytes.size());
  // The buffer holds whole pairs of eight bytes, so two reads a turn end exactly at its end.
  while (!reader.atEnd()) {
    // Record and category are read in separate statements because their order in the file matters,
    // and the order in which call arguments are evaluated is not fixed.
    const u32 record = reader.read32(m_file.fileBigEndian());
    const u32 category = reader.read32(m_file.fileBigEndian());
    if (!assignments->add(record, category)) return 0;
  }
  return 1;
}
