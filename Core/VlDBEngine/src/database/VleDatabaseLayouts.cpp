// Applying an edited layout to a catalog table (VleDatabaseObject.h): new
// fields are made, changed ones rewritten and re-indexed, fields missing
// from the layout deleted, and the values of string-enum fields edited.
// While a layout is applied the catalog server's table-transaction object
// of the table, when the session has one, hears of every field made (with
// its global ID set) and deleted, so that connected clients follow.

#include <algorithm>
#include <new>
#include <vector>

#include "CGUIDUtils.h"
#include "CInterfacePtr.h"
#include "common/ResultFlags.h"
#include "CUtils.h"
#include "common/EngineStrings.h"
#include "schema/FieldClasses.h"
#include "tables/FieldDefinitionPack.h"
#include "FieldIdentifiers.h"
#include "schema/FieldTypeCodes.h"
#include "IDBManagerServer.h"
#include "IIDList.h"
#include "IPack.h"
#include "IProgress.h"
#include "IQuery.h"
#include "IRecord.h"
#include "ISessionContext.h"
#include "IStringListTable.h"
#include "ITable.h"
#include "ITableTransactionInternal.h"
#include "common/InstalledLanguages.h"
#include "ModuleIdentity.h"
#include "OrvanGUID.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "comsComponentsFactory.h"
#include "guidToString.h"
#include "scSessionContext.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kModifiedKey = "ISMD"_4cc;
constexpr unsigned kDeletedValueKey = "DELT"_4cc;
constexpr unsigned kNewValueKey = "NEW "_4cc;
constexpr unsigned kLongItem = "Long"_4cc;
// The virtual field whose index kind is the table's own business.
constexpr unsigned kVirtualKindField = 0xFFFFFFFB;
// Index kind bits: the value index, the word index, and the bit whose
// change always rebuilds.
constexpr unsigned kValueIndex = 0x1;
constexpr unsigned kWordIndex = 0x2;
constexpr unsigned kRebuildingBit = 0x8;
// 'VInt' of a string-enum field whose values are shown as words.
constexpr int kWordsInterpretation = 7;
constexpr unsigned char kPlainTableType = 1;
constexpr const char* kCategoriesPrefix = "Categories";

// The host-item field every sub-table gets.
constexpr unsigned kHostItemFlags = 0xC00;

template <class Interface>
int queryOf(IUnknown* object, const _GUID& iid, Interface** out) {
  return ok(object->QueryInterface(iid, reinterpret_cast<void**>(out)));
}

int longOf(IPack* pack, unsigned key, int* value) {
  return dbePackHasKey(pack, key) && ok(pack->getLong(key, value));
}

int packOf(IPack* pack, unsigned key, IPack** nested) {
  return dbePackHasKey(pack, key) && ok(pack->getPack(key, nested)) && *nested;
}

CXString textOf(IPack* names, unsigned language) {
  CXString text;
  if (!dbePackHasKey(names, language) || !ok(names->getString(language, &text))) return CXString();
  return text;
}

// The name a new field is made under: its language-neutral name, else that
// of the first language that has one.
CXString internalNameOf(IPack* names) {
  CXString name;
  forEachLanguageAndDefault([&](unsigned language) {
    name = textOf(names, language);
    return name.isEmpty() ? 1 : 0;
  });
  return name;
}

// The index kind the definition asks for, without the bits the field's
// type cannot use.
unsigned requestedKind(IPack* definition, const tFieldType& type, const _GUID& field, unsigned stored) {
  int asked = 0;
  if (!longOf(definition, kDefIndexingKey, &asked) || unsigned(asked) == stored) return stored;
  unsigned kind = unsigned(asked);
  if (type.type == kFieldCodeStringEnum) {
    int interpretation = 0;
    longOf(definition, kDefInterpretationKey, &interpretation);
    kind &= interpretation == kWordsInterpretation ? ~kValueIndex : ~kWordIndex;
  } else if (type.type != kFieldCodeText && !dbeIsAssetRelationField(field)) {
    kind &= ~kWordIndex;
  }
  return kind;
}

// A new kind needs the index rebuilt when it adds an index or changes the
// rebuilding bit; an index dropped needs nothing built.
bool kindNeedsRebuild(unsigned fieldID, unsigned before, unsigned after) {
  return fieldID != kVirtualKindField && ((after & ~before) || ((after ^ before) & kRebuildingBit));
}

// The definition's settings into the field's additional properties; a
// setting the definition lacks goes from them.
int storeSettings(IPack* definition, IPack* additional) {
  for (const tDefinitionSetting& setting : kDefinitionSettings) {
    const int stored = dbePackHasKey(definition, setting.definitionKey)
                           ? dbeCopyPackItem(definition, setting.definitionKey, additional, setting.storedKey)
                           : !dbePackHasKey(additional, setting.storedKey) || ok(additional->deleteItem(setting.storedKey));
    if (!stored) return 0;
  }
  return 1;
}

// Appends `value`; exhausted memory is error 1000.
template <class T>
int appended(std::vector<T>* values, const T& value) {
  try {
    values->push_back(value);
  } catch (const std::bad_alloc&) {
    return uerNoError(kdbeErrOutOfMemory);
  }
  return 1;
}

int longArrayOf(IPack* pack, unsigned key, std::vector<unsigned>* values) {
  unsigned type = 0, size = 0;
  if (!ok(pack->getItemInfo(key, &type, &size))) return 0;
  try {
    values->resize(size / sizeof(int) + 1);
  } catch (const std::bad_alloc&) {
    return uerNoError(kdbeErrOutOfMemory);
  }
  unsigned count = unsigned(values->size());
  if (!ok(pack->getLongArray(key, reinterpret_cast<int*>(values->data()), &count))) return 0;
  values->resize(count);
  return 1;
}

// The definition of the host-item field that a new sub-table gets.
int hostItemDefinition(IPack** out) {
  CInterfacePtr<IPack> definition, names;
  if (!ok(createRecPackInstance(&definition)) || !ok(createRecPackInstance(&names))) return 0;
  const int named = forEachLanguageAndDefault([&](unsigned language) {
    CXString name;
    CUtils::getSpecialFieldNameFallback(g_fidHostItemID, language, &name);
    return ok(names->putString(language, name));
  });
  if (!named || !ok(definition->putGUID(kDefGlobalIDKey, g_fidHostItemID)) ||
      !ok(definition->putLong(kDefTypeKey, int(kFieldCodeInteger))) ||
      !ok(definition->putLong(kDefInterpretationKey, 0)) || !ok(definition->putLong(kDefOptionsKey, 1)) ||
      !ok(definition->putLong(kDefIndexingKey, int(kValueIndex))) ||
      !ok(definition->putLong(kDefFlagsKey, int(kHostItemFlags))) || !ok(definition->putPack(kDefNamesKey, names)) ||
      !ok(definition->putLong(kModifiedKey, 1))) {
    return 0;
  }
  *out = definition.detach();
  return 1;
}

bool definesField(IPack* layout, const _GUID& field) {
  unsigned count = 0;
  if (!ok(layout->countItems(&count))) return false;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> item;
    _GUID guid{};
    if (ok(layout->getIndPack(index, &item)) && item && dbePackHasKey(item, kDefGlobalIDKey) &&
        ok(item->getGUID(kDefGlobalIDKey, &guid)) && guid == field) {
      return true;
    }
  }
  return false;
}

// A new table field's sub-table layout always holds the host-item field;
// the field then counts as modified.
int addHostItemField(IPack* definition) {
  CInterfacePtr<IPack> layout, hostItem;
  if (!packOf(definition, kDefSubLayoutKey, &layout) && !ok(createListPackInstance(&layout))) return 0;
  if (!definesField(layout, g_fidHostItemID) &&
      !(hostItemDefinition(&hostItem) && ok(layout->appendPack(hostItem)))) {
    return 0;
  }
  return ok(definition->putPack(kDefSubLayoutKey, layout)) && ok(definition->putLong(kModifiedKey, 1));
}

// The table-transaction object of the session's catalog server; none
// (success) without a session or a server.
int tableTransactions(IDatabase* database, const CXString& name, ITable* table,
                      ITableTransactionInternal** transactions) {
  CInterfacePtr<ISessionContext> context;
  CInterfacePtr<IUnknown> manager;
  CInterfacePtr<IDBManagerServer> server;
  if (!scGetCurrentSessionContext(&context) || !context || !ok(context->getDBManagerServer(&manager)) || !manager) {
    return 1;
  }
  if (!queryOf(manager, IID_IDBManagerServer, &server)) return uerNoError(kdbeErrNoInterface);
  return ok(server->createTableTransactions(database, name, table, transactions));
}

// One layout applied to one table.
class CLayoutApplication {
 public:
  CLayoutApplication(CVleDatabaseObject* database, const CXString& name, ITable* table,
                     ITableTransactionInternal* transactions)
      : m_database(database), m_name(name), m_table(table), m_transactions(transactions) {}

  int init() {
    return queryOf(m_table, IID_IFieldProperties, &m_fields) && queryOf(m_table, IID_IFieldProperties2, &m_fields2) &&
           queryOf(m_table, IID_IFieldProperties3, &m_fields3) && queryOf(m_table, IID_IFieldProperties5, &m_fields5) &&
           queryOf(m_table, IID_ITableServer, &m_server);
  }

  int modifyFields(IPack* layout, int modifyAll, IProgress* progress);
  // After modifyFields: the fields it neither found in the layout nor made.
  int deleteFields();

 private:
  int modifyField(IPack* definition, int modifyAll);
  int addNewField(IPack* definition, unsigned* fieldID);
  int createAnnouncedField(const _GUID& guid, const CXString& name, const tFieldType& type, unsigned* fieldID);
  int modifyFieldProperties(unsigned fieldID, IPack* definition, bool isNew, int modifyAll);
  int updateSortLanguages(unsigned fieldID, IPack* definition, bool* rebuild);
  int setStringEnumListValues(unsigned fieldID, const CXString& listName, unsigned kind, IPack* definition, bool isNew);
  int editListValue(IStringListTable* list, int valueID, IPack* texts);
  int dropListValue(IStringListTable* list, unsigned fieldID, unsigned kind, int valueID, IPack* edit, bool isNew);
  int valueQuery(unsigned fieldID, int valueID, IQuery** query);
  int isStringEnumValueInUse(unsigned fieldID, int valueID, int* inUse);
  int substituteStringEnumValue(unsigned fieldID, int oldID, int newID, bool clear);

  template <class Call>
  int announce(Call&& call) {
    return !m_transactions || ok(call(m_transactions));
  }

  CVleDatabaseObject* m_database;
  CXString m_name;
  ITable* m_table;
  ITableTransactionInternal* m_transactions;
  CInterfacePtr<IFieldProperties> m_fields;
  CInterfacePtr<IFieldProperties2> m_fields2;
  CInterfacePtr<IFieldProperties3> m_fields3;
  CInterfacePtr<IFieldProperties5> m_fields5;
  CInterfacePtr<ITableServer> m_server;
  // The global IDs of the layout's definitions and of the fields made.
  std::vector<_GUID> m_kept;
};

int CLayoutApplication::modifyFields(IPack* layout, int modifyAll, IProgress* progress) {
  unsigned count = 0;
  if (!ok(layout->countItems(&count))) return 0;
  if (progress) {
    const bool categories = m_name.startsWith(CXString(kCategoriesPrefix), kStringCompareExact);
    progress->setString(dbeModuleString(categories ? kdbeStrChangingCategoryFields : kdbeStrChangingRecordFields));
    progress->setMaxValue(count);
  }
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> definition;
    if (!ok(layout->getIndPack(index, &definition)) || !definition || !modifyField(definition, modifyAll)) return 0;
    if (progress) progress->addValue(1);
  }
  return 1;
}

int CLayoutApplication::modifyField(IPack* definition, int modifyAll) {
  int modified = 0, type = -1;
  _GUID guid{};
  if (dbePackHasKey(definition, kDefGlobalIDKey) && !ok(definition->getGUID(kDefGlobalIDKey, &guid))) return 0;
  if (!appended(&m_kept, guid)) return 0;
  longOf(definition, kModifiedKey, &modified);
  longOf(definition, kDefTypeKey, &type);
  if (!modifyAll && !modified && type != int(kFieldCodeTable)) return 1;
  unsigned fieldID = 0;
  int found = 0;
  if (!ok(m_fields->getByGlobalID(guid, &fieldID, nullptr, nullptr, nullptr, &found))) return 0;
  const bool isNew = !found;
  if (isNew && !addNewField(definition, &fieldID)) return 0;
  const bool newTable = isNew && type == int(kFieldCodeTable);
  if (newTable && !addHostItemField(definition)) return 0;
  return modifyFieldProperties(fieldID, definition, isNew, newTable || modifyAll);
}

int CLayoutApplication::addNewField(IPack* definition, unsigned* fieldID) {
  _GUID guid{};
  int code = 0;
  CInterfacePtr<IPack> names;
  if (dbePackHasKey(definition, kDefGlobalIDKey) ? !ok(definition->getGUID(kDefGlobalIDKey, &guid))
                                                 : !CGUIDUtils::createGUID(&guid)) {
    return 0;
  }
  if (!longOf(definition, kDefTypeKey, &code) || !packOf(definition, kDefNamesKey, &names)) {
    return uerNoError(kdbeErrInvalidArgument);
  }
  const CXString name = internalNameOf(names);
  if (name.isEmpty()) return uerNoError(kdbeErrInvalidArgument);
  tFieldType type{u32(code), CXString()};
  if (type.type == kFieldCodeStringEnum) {
    CInterfacePtr<IStringListTable> list;
    if (!m_database->verifyTableName(name, &type.qualifier) || !m_database->createStringListTable(type.qualifier, &list)) {
      return 0;
    }
  } else if (type.type == kFieldCodeTable) {
    CXString guidText;
    CInterfacePtr<ITable> sub;
    if (!guidToString(guid, &guidText, 1)) return uerNoError(kdbeErrInvalidArgument);
    type.qualifier = m_name + CXString("/") + guidText;
    if (!m_database->createTableWithFieldProperties(type.qualifier, &sub)) return 0;
  }
  if (createAnnouncedField(guid, name, type, fieldID)) {
    // A field made under a new GUID is part of the layout as much as one
    // that came with its own: deleteFields keeps it.
    return appended(&m_kept, guid);
  }
  if (!type.qualifier.isEmpty()) {
    CuerSilentScope quiet;
    m_database->deleteTable(type.qualifier);
  }
  return 0;
}

int CLayoutApplication::createAnnouncedField(const _GUID& guid, const CXString& name, const tFieldType& type,
                                             unsigned* fieldID) {
  return ok(m_table->makeNewFieldID(fieldID)) &&
         announce([&](ITableTransactionInternal* t) { return t->addField(name, type); }) &&
         ok(m_table->createField(*fieldID, name, type)) &&
         announce([](ITableTransactionInternal* t) { return t->addFieldFinished(); }) &&
         announce([&](ITableTransactionInternal* t) { return t->updateField(*fieldID); }) &&
         ok(m_fields->setGlobalID(*fieldID, guid)) &&
         announce([](ITableTransactionInternal* t) { return t->updateFieldFinished(); });
}

int CLayoutApplication::modifyFieldProperties(unsigned fieldID, IPack* definition, bool isNew, int modifyAll) {
  _GUID guid{};
  int found = 0;
  if (!ok(m_fields->getGlobalID(fieldID, &guid, &found))) return 0;
  if (!found) return 1;
  tFieldType type;
  unsigned stored = 0, language = getModuleDefaultLanguage();
  CXString name, externalName;
  CInterfacePtr<IPack> names, additional, subLayout;
  if (!ok(m_fields2->getFieldProperties(guid, nullptr, &type, &stored, &name, &language, &externalName, &names,
                                        &additional)) ||
      (!additional && !ok(createRecPackInstance(&additional)))) {
    return 0;
  }
  const unsigned kind = requestedKind(definition, type, guid, stored);
  CInterfacePtr<IPack> newNames;
  if (packOf(definition, kDefNamesKey, &newNames)) {
    names = newNames;
    externalName = textOf(names, getModuleDefaultLanguage());
    if (externalName.isEmpty()) externalName = textOf(names, 0);
  }
  bool rebuild = false;
  if (!storeSettings(definition, additional) ||
      !ok(m_fields3->setFieldProperties(fieldID, kind, name, getModuleDefaultLanguage(), externalName, names,
                                        additional)) ||
      (type.type == kFieldCodeStringEnum &&
       !setStringEnumListValues(fieldID, type.qualifier, kind, definition, isNew)) ||
      (dbePackHasKey(definition, kDefSortLanguagesKey) && !updateSortLanguages(fieldID, definition, &rebuild)) ||
      (packOf(definition, kDefSubLayoutKey, &subLayout) &&
       !m_database->setLayoutProperties(type.qualifier, subLayout, modifyAll, nullptr))) {
    return 0;
  }
  if (!rebuild && !kindNeedsRebuild(fieldID, stored, kind)) return 1;
  return ok(m_server->rebuildFieldIndex(fieldID, isNew, nullptr, 0));
}

// A new set of sort languages is stored and rebuilds the index; the same
// set in another order changes nothing.
int CLayoutApplication::updateSortLanguages(unsigned fieldID, IPack* definition, bool* rebuild) {
  std::vector<unsigned> asked, stored;
  if (!longArrayOf(definition, kDefSortLanguagesKey, &asked) || !dbeSortLanguagesOf(m_fields5, fieldID, &stored)) {
    return 0;
  }
  if (std::is_permutation(asked.begin(), asked.end(), stored.begin(), stored.end())) return 1;
  *rebuild = true;
  return ok(m_fields5->setSortLanguages(fieldID, asked.data(), unsigned(asked.size())));
}

int CLayoutApplication::setStringEnumListValues(unsigned fieldID, const CXString& listName, unsigned kind,
                                                IPack* definition, bool isNew) {
  CInterfacePtr<IStringListTable> list;
  CInterfacePtr<IPack> edits;
  if (listName.isEmpty()) return 1;
  if (!m_database->getStringListTable(listName, &list) || !ok(list->startBulkUpdate())) return 0;
  int edited = 1;
  unsigned count = 0;
  if (packOf(definition, kDefListValuesKey, &edits) && ok(edits->countItems(&count))) {
    // Values are added and renamed first, so that a deleted value may be
    // replaced by one added in the same edit.
    for (unsigned pass = 0; edited && pass < 2; ++pass) {
      for (unsigned index = 0; edited && index < count; ++index) {
        unsigned key = 0;
        CInterfacePtr<IPack> edit;
        edited = ok(edits->getIndKey(index, &key)) && ok(edits->getPack(key, &edit)) && edit;
        if (!edited || dbePackHasKey(edit, kDeletedValueKey) != (pass == 1)) continue;
        edited = pass == 0 ? editListValue(list, int(key), edit)
                           : dropListValue(list, fieldID, kind, int(key), edit, isNew);
      }
    }
  }
  const int ended = ok(list->endBulkUpdate());
  return edited && ended;
}

// Gives the value its texts, appending it when the list lacks it.
int CLayoutApplication::editListValue(IStringListTable* list, int valueID, IPack* texts) {
  int known = 0;
  {
    CuerSilentScope quiet;
    CXString text;
    int inLanguage = 0;
    known = ok(list->getEntryByID(valueID, 0, &text, &inLanguage));
  }
  return forEachLanguageAndDefault([&](unsigned language) {
    const CXString text = textOf(texts, language);
    if (text.isEmpty()) return 1;
    if (known) return ok(list->updateEntry(valueID, language, &text));
    known = ok(list->appendEntryGivenID(language, &text, valueID)) &&
            (language == 0 || ok(list->updateEntry(valueID, 0, &text)));
    return known;
  });
}

// Deletes the value; records of an existing, value-indexed field that still
// hold it get the replacement the edit names, or lose the value.
int CLayoutApplication::dropListValue(IStringListTable* list, unsigned fieldID, unsigned kind, int valueID,
                                      IPack* edit, bool isNew) {
  if (dbePackHasKey(edit, kNewValueKey)) return 1;
  {
    CuerSilentScope quiet;
    list->deleteEntryByID(valueID);
  }
  if (isNew || !(kind & kValueIndex)) return 1;
  int inUse = 0, replacement = 0;
  unsigned type = 0, size = 0;
  if (!isStringEnumValueInUse(fieldID, valueID, &inUse)) return 0;
  if (!inUse) return 1;
  const bool replaced = ok(edit->getItemInfo(kDeletedValueKey, &type, &size)) && type == kLongItem &&
                        ok(edit->getLong(kDeletedValueKey, &replacement));
  return substituteStringEnumValue(fieldID, valueID, replacement, !replaced);
}

int CLayoutApplication::valueQuery(unsigned fieldID, int valueID, IQuery** query) {
  CInterfacePtr<IQuery> made;
  if (!ok(createQueryInstance(&made)) || !ok(made->setTable(m_name)) ||
      !ok(made->appendCondition(kQueryOr, fieldID, nullptr, kQueryFindEqual, kLongItem,
                                reinterpret_cast<unsigned char*>(&valueID), sizeof valueID))) {
    return 0;
  }
  *query = made.detach();
  return 1;
}

int CLayoutApplication::isStringEnumValueInUse(unsigned fieldID, int valueID, int* inUse) {
  CInterfacePtr<IQuery> query;
  CInterfacePtr<IIDList> found;
  int count = 0;
  if (!valueQuery(fieldID, valueID, &query) || !ok(createMemIDListInstance(&found))) return 0;
  CuerSilentScope quiet;
  if (ok(m_table->search(query, found)) && ok(found->countIDs(&count)) && count > 0) *inUse = 1;
  return 1;
}

int CLayoutApplication::substituteStringEnumValue(unsigned fieldID, int oldID, int newID, bool clear) {
  CInterfacePtr<IQuery> query;
  CInterfacePtr<IRecord> changes;
  if (!valueQuery(fieldID, oldID, &query) || !ok(createRecordInstance(&changes))) return 0;
  const int set = clear ? ok(changes->putUndefined(fieldID)) : ok(changes->putStringEnum(fieldID, newID));
  return set && ok(m_table->updateRecordsByQuery(query, changes));
}

// Deletes, in field order, the deletable fields with a global ID that the
// layout lacks, with the string-list table or sub-table each owns.
int CLayoutApplication::deleteFields() {
  struct tDoomed {
    unsigned id;
    CXString ownTable;
  };
  std::vector<tDoomed> doomed;
  int count = 0, listed = 1;
  if (!m_database->readLock()) return 0;
  listed = ok(m_table->countFields(&count));
  for (int index = 0; listed && index < count; ++index) {
    unsigned id = 0;
    tFieldType type;
    _GUID guid{};
    int found = 0;
    listed = ok(m_table->getIndField(index, &id, nullptr, &type)) && ok(m_fields->getGlobalID(id, &guid, &found));
    if (!listed || !found || !isFieldDeletable(guid) ||
        std::find(m_kept.begin(), m_kept.end(), guid) != m_kept.end()) {
      continue;
    }
    const bool owns = type.type == kFieldCodeStringEnum || type.type == kFieldCodeTable;
    listed = appended(&doomed, tDoomed{id, owns ? type.qualifier : CXString()});
  }
  m_database->readUnlock();
  if (!listed) return 0;
  for (const tDoomed& field : doomed) {
    if (!announce([&](ITableTransactionInternal* t) { return t->deleteField(field.id); }) ||
        !ok(m_table->deleteField(field.id)) ||
        !announce([](ITableTransactionInternal* t) { return t->deleteFieldFinished(); })) {
      return 0;
    }
    if (!field.ownTable.isEmpty()) {
      CuerSilentScope quiet;
      m_database->deleteAllSubTables(field.ownTable);
      m_database->deleteTable(field.ownTable);
    }
  }
  return 1;
}

}  // namespace

int CVleDatabaseObject::setLayoutProperties(const CXString& name, IPack* layout, int modifyAll, IProgress* progress) {
  CInterfacePtr<ITable> table;
  CInterfacePtr<IDatabase> self;
  CInterfacePtr<ITableTransactionInternal> transactions;
  if (!layout) return uerNoError(kdbeErrBadArgument);
  if (!getTable(name, &table) || !ok(ExternalQueryInterface(IID_IDatabase, reinterpret_cast<void**>(&self))) ||
      !tableTransactions(self, name, table, &transactions)) {
    return 0;
  }
  CLayoutApplication application(this, name, table, transactions);
  const int applied =
      application.init() && application.modifyFields(layout, modifyAll, progress) && application.deleteFields();
  if (transactions) transactions->close();
  return applied;
}

// Only plain tables own further tables, through their string-enum and table
// fields; those go depth first. Failures are the caller's to ignore. The
// walk keeps its own stack and meets each table once, so that neither a
// deep nor a circular chain of owned tables in a catalog can overrun the
// thread's stack.
void CVleDatabaseObject::deleteAllSubTables(const CXString& name) {
  struct tOwner {
    CXString table;
    std::vector<CXString> owned;
    size_t next = 0;
  };
  // The tables that the fields of a plain table own.
  auto ownedBy = [&](const CXString& owner) {
    std::vector<CXString> owned;
    unsigned char type = 0;
    CInterfacePtr<ITable> table;
    int count = 0;
    if (!getTableType(owner, &type) || type != kPlainTableType || !getTable(owner, &table) ||
        !ok(table->countFields(&count))) {
      return owned;
    }
    for (int index = 0; index < count; ++index) {
      tFieldType field;
      if (ok(table->getIndField(index, nullptr, nullptr, &field)) && !field.qualifier.isEmpty() &&
          (field.type == kFieldCodeStringEnum || field.type == kFieldCodeTable)) {
        owned.push_back(field.qualifier);
      }
    }
    return owned;
  };
  std::vector<tOwner> walk;
  CStdSet<CXString> met;
  auto enter = [&](const CXString& table) {
    walk.push_back(tOwner{table, ownedBy(table)});
    met.add(table);
  };
  enter(name);
  while (!walk.empty()) {
    tOwner& owner = walk.back();
    if (owner.next < owner.owned.size()) {
      const CXString owned = owner.owned[owner.next++];
      if (!met.contains(owned)) enter(owned);
      continue;
    }
    const CXString done = owner.table;
    walk.pop_back();
    if (!walk.empty()) deleteTable(done);
  }
}
