// Trigger condition checkers (TriggerConditionChecker.h).

#include "TriggerConditionChecker.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "CPackUtils.h"
#include "CStdVector.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "RefPack.h"
#include "comsComponentsFactory.h"

namespace {

// Condition types travel as int, both in `shouldPerformAction` and in the stored trigger, hence
// the conversion; pack keys keep the unsigned form of the literal.
constexpr int kRecordAdded = int("RCAd"_4cc);
constexpr int kRecordDeleted = int("RCDl"_4cc);
constexpr int kFieldValueChanged = int("FVal"_4cc);
constexpr int kCatalogSettingsChanged = int("CSCh"_4cc);

// What the runtime data of a record event holds besides the catalog's and
// the table's items.
struct tRuntimeContent {
  int kind;                      // the checker's condition type
  IPack* newData = nullptr;      // 'nRec' (the added values, or the values after the update)
  IPack* oldData = nullptr;      // 'oRec'
  IPack* deletedData = nullptr;  // 'Reco'
  // Read for 'FVal' only; the other record events leave it at 0.
  unsigned changedField = 0;     // 'FTyp' and 'FNam' ('FVal')
};

// A null object or an unsupported interface gives an empty pointer, so callers test the pointer
// and see no result code. The reference that QueryInterface adds belongs to the returned smart
// pointer.
template <class Interface>
CInterfacePtr<Interface> queryOf(IUnknown* object, const _GUID& iid) {
  CInterfacePtr<Interface> result;
  if (object) object->QueryInterface(iid, reinterpret_cast<void**>(&result));
  return result;
}

// An optional boolean item: false when absent or unreadable.
bool flagOf(IPack* pack, u32 key) {
  int value = 0;
  return packHasKey(pack, key) && !comFailed(pack->getBool(key, &value)) && value;
}

int newRecordPack(CInterfacePtr<IPack>& pack) { return !comFailed(createRecPackInstance(&pack)); }

// 'Ctlg' and 'CtgI'.
int putCatalog(IDatabase* catalog, IPack* runtime) {
  // Both values are read before either is written, so a failed read adds nothing to the pack.
  CXString name;
  int id = 0;
  return !comFailed(catalog->getName(&name)) && !comFailed(catalog->getID(&id)) &&
         !comFailed(runtime->putString("Ctlg"_4cc, name)) && !comFailed(runtime->putLong("CtgI"_4cc, id));
}

int tableName(ITable* table, CXString* name) {
  CInterfacePtr<ITablePrivate> named = queryOf<ITablePrivate>(table, IID_ITablePrivate);
  return named && !comFailed(named->getName(name));
}

// 'FTyp' and 'FNam' of the changed field.
int putChangedField(ITable* table, unsigned fieldID, IPack* runtime) {
  // Works in two steps, because the properties are looked up by GUID while the caller has a field
  // number: number to GUID first, then GUID to type and names. An unknown field number makes the
  // whole call fail.
  CInterfacePtr<IFieldProperties> fields = queryOf<IFieldProperties>(table, IID_IFieldProperties);
  CInterfacePtr<IFieldProperties2> properties = queryOf<IFieldProperties2>(table, IID_IFieldProperties2);
  _GUID guid{};
  int found = 0;
  tFieldType type;
  CInterfacePtr<IPack> names;
  return fields && properties && !comFailed(fields->getGlobalID(fieldID, &guid, &found)) && found &&
         !comFailed(properties->getFieldProperties(guid, nullptr, &type, nullptr, nullptr, nullptr, nullptr, &names,
                                                   nullptr)) &&
         names && !comFailed(runtime->putLong("FTyp"_4cc, int(type.type))) &&
         !comFailed(runtime->putPack("FNam"_4cc, names));
}

// 'CNam' or 'RNam': the name field's value from `values`, "?" when the
// table has no name field or the values lack it.
int putRecordName(ITable* table, bool category, IPack* values, IPack* fallback, IPack* runtime) {
  CInterfacePtr<IFieldProperties> fields = queryOf<IFieldProperties>(table, IID_IFieldProperties);
  unsigned fieldID = 0;
  int found = 0;
  // A failed lookup is an error and returns 0; a lookup that works but finds no such field is not,
  // and leads to "?" below.
  if (!fields || comFailed(fields->getByGlobalID(category ? g_fidCategoryName : g_fidRecordName, &fieldID, nullptr,
                                                 nullptr, nullptr, &found)))
    return 0;
  CXString name("?");
  if (found) {
    // An update may leave the name alone. If the new values hold only a changed price, for
    // example, the name is taken from the old ones. Added and deleted records come without a
    // fallback.
    if (fallback && !packHasKey(values, fieldID)) values = fallback;
    // "?" covers a missing name only: a name that is there but cannot be read fails the build.
    if (packHasKey(values, fieldID) && comFailed(values->getString(fieldID, &name))) return 0;
  }
  return !comFailed(runtime->putString(category ? "CNam"_4cc : "RNam"_4cc, name));
}

// 'CPID' and 'CPth' of a deleted category: the categories above it as the
// catalog's tree has them now, the top-most first.
int putCategoryPath(IDatabase* catalog, int categoryID, IPack* runtime) {
  CInterfacePtr<IDBCategoriesPrivate> categories = queryOf<IDBCategoriesPrivate>(catalog, IID_IDBCategoriesPrivate);
  CStdVector<int> above;
  CInterfacePtr<IPack> path;
  // The reversal puts the top-most category first: parents gathered as 7, 3, 1 are written as 1,
  // 3, 7.
  if (!categories || comFailed(categories->addAllCategoriesAbove(categoryID, &above)) || !above.reverse() ||
      comFailed(createListPackInstance(&path)))
    return 0;
  // IDs and names are filled in the same pass, so position i of 'CPID' and position i of 'CPth'
  // describe the same category.
  std::vector<int> ids(above.size());
  for (unsigned i = 0; i < above.size(); ++i) {
    CXString name;
    if (!above.get(i, &ids[i]) || comFailed(categories->getCategoryInfo(ids[i], nullptr, nullptr, nullptr, &name)) ||
        comFailed(path->appendString(name)))
      return 0;
  }
  return !comFailed(runtime->putLongArray("CPID"_4cc, ids.data(), unsigned(ids.size()))) &&
         !comFailed(runtime->putPack("CPth"_4cc, path));
}

// The runtime data of a record event, items in their documented order.
int buildRuntimeData(const tRecordEvent& event, const tRuntimeContent& content, CInterfacePtr<IPack>& out) {
  // The pack is built in a local pointer and reaches `out` only at the very end. Callers pass
  // their cache as `out` or copy the result into it, so a half-filled pack must not get there.
  CInterfacePtr<IPack> runtime;
  CXString table;
  if (!newRecordPack(runtime) || !putCatalog(event.catalog, runtime)) return 0;
  if (content.oldData && comFailed(runtime->putPack("oRec"_4cc, content.oldData))) return 0;
  if (content.newData && comFailed(runtime->putPack("nRec"_4cc, content.newData))) return 0;
  if (content.deletedData && comFailed(runtime->putPack("Reco"_4cc, content.deletedData))) return 0;
  if (!tableName(event.table, &table) || comFailed(runtime->putString("Tabl"_4cc, table))) return 0;
  if (content.kind == kFieldValueChanged && !putChangedField(event.table, content.changedField, runtime)) return 0;
  // The table's name alone decides between category and record, and with it the keys: 'ctID' and
  // 'CNam' for "Categories", 'rcID' and 'RNam' for any other table.
  const bool category = table == CXString("Categories");
  if (comFailed(runtime->putLong(category ? "ctID"_4cc : "rcID"_4cc, event.recordID))) return 0;
  // A deletion brings its values in `deletedData`, the other two events in `newData`; the name is
  // looked up in whichever applies.
  IPack* const values = content.deletedData ? content.deletedData : content.newData;
  if (!putRecordName(event.table, category, values, content.oldData, runtime)) return 0;
  if (content.kind == kRecordDeleted && category && !putCategoryPath(event.catalog, event.recordID, runtime)) return 0;
  out = runtime;
  return 1;
}

// Hands out the cached runtime data with a new reference.
int handOut(IPack* runtime, IPack** out) {
  // The caller receives a reference of its own to release, and the checker's cached one stays
  // valid for the next trigger.
  runtime->AddRef();
  *out = runtime;
  return 1;
}

// The item of `key` in `pack` as type, size and bytes; 0 when it is absent.
struct tItem {
  unsigned type = 0;
  unsigned size = 0;
  std::vector<unsigned char> bytes;
};

// An item of size 0 counts as present with no bytes, which keeps an empty value apart from an
// absent one. An item whose type and size cannot be read is treated like an absent one.
int readItem(IPack* pack, unsigned key, tItem* item) {
  if (!packHasKey(pack, key) || comFailed(pack->getItemInfo(key, &item->type, &item->size))) return 0;
  item->bytes.resize(item->size);
  // Passed as a copy because the call takes the size by pointer and could write to it.
  unsigned size = item->size;
  return item->size == 0 || !comFailed(pack->getItemPtr(key, nullptr, item->bytes.data(), &size));
}

template <class T>
int compareNumbers(int oper, T value, T operand) {
  // The operator codes are 1 equal, 2 not equal, 3 less and 4 greater, with the record's value on
  // the left: value 5, operand 8 and operator 3 give 1. Any other code is never satisfied,
  // including 5, which only strings know.
  switch (oper) {
    case 1:
      return value == operand;
    case 2:
      return value != operand;
    case 3:
      return value < operand;
    case 4:
      return value > operand;
    default:
      return 0;
  }
}

// The view borrows the string's buffer, so it must not outlive `text` or a change to it. A null
// buffer becomes an empty view.
std::u16string_view unitsOf(const CXString& text) {
  u32 count = 0;
  const unsigned short* units = text.getUCharPtrReadOnly(&count);
  return units ? std::u16string_view(reinterpret_cast<const char16_t*>(units), count) : std::u16string_view();
}

int compareStrings(int oper, const CXString& value, const CXString& operand) {
  switch (oper) {
    case 1:
      return value == operand;
    case 2:
      return value != operand;
    case 5:
      // "Contains" compares UTF-16 units exactly, so case matters: "Blue Car" contains "Car" but
      // not "car". An empty operand is contained in every value.
      return unitsOf(value).find(unitsOf(operand)) != std::u16string_view::npos;
    default:
      return 0;
  }
}

}  // namespace

// Answers 0 also when the catalog lacks the mirroring interface or the query fails, so such a
// catalog runs its triggers like an ordinary one.
int isMirroringSlave(IDatabase* catalog) {
  CInterfacePtr<IDBMirroring2> mirroring = queryOf<IDBMirroring2>(catalog, IID_IDBMirroring2);
  int slave = 0;
  return mirroring && !comFailed(mirroring->isMirroringSlave(&slave)) && slave;
}

// ---- Catalog settings

CCatalogSettingsChangedTrigger::CCatalogSettingsChangedTrigger(IDatabase* catalog) : m_catalog(catalog) {}

// The runtime data depends on the catalog alone, so it is built for the first matching trigger and
// reused for later ones. A failed build leaves the cache empty, and the next call tries again.
int CCatalogSettingsChangedTrigger::shouldPerformAction(int conditionType, IPack*, IPack** runtimeData) {
  if (conditionType != kCatalogSettingsChanged || isMirroringSlave(m_catalog)) return 0;
  if (!m_runtimeData) {
    CInterfacePtr<IPack> runtime;
    if (!newRecordPack(runtime) || !putCatalog(m_catalog, runtime)) return 0;
    m_runtimeData = runtime;
  }
  return handOut(m_runtimeData, runtimeData);
}

// ---- Records added and deleted

CRecordEventTrigger::CRecordEventTrigger(int ownType, IDatabase* catalog, ITable* table, int recordID,
                                         IPack* recordData)
    : m_ownType(ownType), m_recordData(recordData) {
  m_event.catalog = catalog;
  m_event.table = table;
  m_event.recordID = recordID;
}

// One object serves a whole trigger list: it is asked once per trigger and answers only for the
// type it was constructed with. The condition data plays no part, since the event itself is the
// condition.
int CRecordEventTrigger::shouldPerformAction(int conditionType, IPack*, IPack** runtimeData) {
  if (conditionType != m_ownType || isMirroringSlave(m_event.catalog)) return 0;
  if (!m_runtimeData) {
    // Sets `kind` only; the pointers keep their null defaults, and a null pointer means that its
    // item is left out of the runtime data.
    tRuntimeContent content{m_ownType};
    (m_ownType == kRecordAdded ? content.newData : content.deletedData) = m_recordData;
    if (!buildRuntimeData(m_event, content, m_runtimeData)) return 0;
  }
  return handOut(m_runtimeData, runtimeData);
}

CRecordAddedTrigger::CRecordAddedTrigger(IDatabase* catalog, ITable* table, int recordID, IPack* recordData)
    : CRecordEventTrigger(kRecordAdded, catalog, table, recordID, recordData) {}

CRecordDeletedTrigger::CRecordDeletedTrigger(IDatabase* catalog, ITable* table, int recordID, IPack* recordData)
    : CRecordEventTrigger(kRecordDeleted, catalog, table, recordID, recordData) {}

// ---- Field values changed

CFieldValueChangedTrigger::CFieldValueChangedTrigger(IDatabase* catalog, ITable* table, int recordID, IPack* oldData,
                                                     IPack* newData)
    : m_oldData(oldData), m_newData(newData) {
  m_event.catalog = catalog;
  m_event.table = table;
  m_event.recordID = recordID;
}

// Decides in stages: the type and mirroring check, then which field counts, then whether it
// changed, then the optional condition on its new value. Runtime data is made only after all of
// them pass, because its content depends on the field found.
int CFieldValueChangedTrigger::shouldPerformAction(int conditionType, IPack* conditionData, IPack** runtimeData) {
  if (conditionType != kFieldValueChanged || isMirroringSlave(m_event.catalog)) return 0;
  unsigned fieldID = 0;
  // With 'DNUF' set, 'Fild', 'Wait' and 'Cond' are not consulted: any changed field will do, and
  // the first one found is reported.
  if (flagOf(conditionData, "DNUF"_4cc)) {
    if (!findChangedField(&fieldID)) return 0;
  } else {
    int watched = 0;
    if (!packHasKey(conditionData, "Fild"_4cc) || comFailed(conditionData->getLong("Fild"_4cc, &watched))) return 0;
    fieldID = unsigned(watched);
    if (!valueChanged(fieldID)) return 0;
    // Without 'Wait' any change of the watched field is enough, even the loss of its value, and
    // 'Cond' is ignored.
    if (flagOf(conditionData, "Wait"_4cc)) {
      // The field must have a value after the update, and it must satisfy
      // 'Cond' when there is one.
      CInterfacePtr<IPack> condition;
      if (!packHasKey(m_newData, fieldID)) return 0;
      if (packHasKey(conditionData, "Cond"_4cc) &&
          (comFailed(conditionData->getPack("Cond"_4cc, &condition)) || !newValueSatisfies(fieldID, condition)))
        return 0;
    }
  }
  if (!createRuntimeData(fieldID)) return 0;
  return handOut(m_runtimeData, runtimeData);
}

// Walks the new data in pack order and stops at the first item that differs from the old data. An
// item that cannot be read ends the search with 0.
int CFieldValueChangedTrigger::findChangedField(unsigned* fieldID) {
  unsigned count = 0;
  if (comFailed(m_newData->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    unsigned key = 0;
    tItem now, before;
    if (comFailed(m_newData->getIndKey(i, &key)) || !readItem(m_newData, key, &now)) return 0;
    // The type is compared as well as the bytes, because two items of different types can hold
    // identical bytes.
    if (!readItem(m_oldData, key, &before) || before.type != now.type || before.bytes != now.bytes) {
      *fieldID = key;
      return 1;
    }
  }
  return 0;
}

// A value that appears or disappears counts as changed; with one on both sides the bytes decide.
// Going from 5 to 7 gives 1, from 5 to 5 gives 0, and a field absent from both gives 0.
int CFieldValueChangedTrigger::valueChanged(unsigned fieldID) {
  tItem now, before;
  const int inNew = readItem(m_newData, fieldID, &now);
  const int inOld = readItem(m_oldData, fieldID, &before);
  // Item types are not compared here: only whether a value is there and
  // its bytes.
  return inNew != inOld || (inNew && before.bytes != now.bytes);
}

int CFieldValueChangedTrigger::newValueSatisfies(unsigned fieldID, IPack* condition) {
  int oper = 0;
  unsigned type = 0;
  if (comFailed(condition->getLong("Oper"_4cc, &oper)) || comFailed(m_newData->getItemInfo(fieldID, &type, nullptr)))
    return 0;
  // The type of the new value selects how both sides are read, so 'Valu' has to be readable as
  // that same type or the condition fails.
  switch (type) {
    case "Long"_4cc: {
      int value = 0, operand = 0;
      return !comFailed(m_newData->getLong(fieldID, &value)) && !comFailed(condition->getLong("Valu"_4cc, &operand)) &&
             compareNumbers(oper, value, operand);
    }
    case "Lo64"_4cc: {
      unsigned long long value = 0, operand = 0;
      // The pack delivers 64-bit numbers unsigned, but they are compared as signed. With all bits
      // set the value is -1, and "less than 0" holds; an unsigned comparison would deny it.
      return !comFailed(m_newData->getUInt64(fieldID, &value)) &&
             !comFailed(condition->getUInt64("Valu"_4cc, &operand)) &&
             compareNumbers(oper, static_cast<long long>(value), static_cast<long long>(operand));
    }
    case "Dble"_4cc: {
      double value = 0, operand = 0;
      // Equality is exact, so a computed 0.1 + 0.2 does not equal 0.3.
      return !comFailed(m_newData->getDouble(fieldID, &value)) &&
             !comFailed(condition->getDouble("Valu"_4cc, &operand)) && compareNumbers(oper, value, operand);
    }
    case "Bool"_4cc: {
      // A missing 'Valu' counts as true.
      int value = 0, operand = 1;
      if (comFailed(m_newData->getBool(fieldID, &value)) ||
          (packHasKey(condition, "Valu"_4cc) && comFailed(condition->getBool("Valu"_4cc, &operand))))
        return 0;
      // Only operator 1 applies to booleans; "not equal" gives 0 whatever the values are.
      return oper == 1 && value == operand;
    }
    case "UChr"_4cc: {
      // A missing 'Valu' counts as the empty string.
      CXString value, operand;
      if (comFailed(m_newData->getString(fieldID, &value)) ||
          (packHasKey(condition, "Valu"_4cc) && comFailed(condition->getString("Valu"_4cc, &operand))))
        return 0;
      return compareStrings(oper, value, operand);
    }
    default:
      return 0;
  }
}

// The cache is good for one field only, since 'FTyp' and 'FNam' describe it. If triggers watch
// fields 3, 3 and 8 in turn, the second reuses the pack and the third builds a new one.
int CFieldValueChangedTrigger::createRuntimeData(unsigned fieldID) {
  if (m_runtimeData && m_fieldID == fieldID) return 1;
  tRuntimeContent content{kFieldValueChanged};
  content.newData = m_newData;
  content.oldData = m_oldData;
  content.changedField = fieldID;
  CInterfacePtr<IPack> runtime;
  if (!buildRuntimeData(m_event, content, runtime)) return 0;
  // Pack and field number are replaced together and only after a successful build, so `m_fieldID`
  // always names the field that the cached pack describes.
  m_runtimeData = runtime;
  m_fieldID = fieldID;
  return 1;
}
