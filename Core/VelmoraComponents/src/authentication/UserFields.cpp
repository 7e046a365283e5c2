// The fields of the user records as the user administration reads and
// writes them (AuthenticationManagerServer.h): the field definitions a
// client may edit, the users' field values, and the write of a user pack's
// values into a record. Binary, picture and audio values do not travel;
// the categories (roles and department) are saved on their own, and a
// password travels only towards the server, where it becomes its hash.
// The users catalog is read as the server: the caller's rights are those
// the gate computed.

#include "CCatalog.h"
#include "CCategoriesFieldValue.h"
#include "CCategoryItemCollection.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CStringEnumFieldValue.h"
#include "FieldIdentifiers.h"
#include "IQuery.h"
#include "authentication/AuthenticationManagerServer.h"
#include "authentication/AuthenticationProtocol.h"
#include "authentication/AuthenticatorSupport.h"
#include "authentication/UserAdministrationScope.h"
#include "common/ComponentCalls.h"
#include "common/VelmoraComponentsErrors.h"
#include "oiuTime.h"
#include "secPassword.h"

namespace {

constexpr u32 kFieldKey = "GUID"_4cc;
constexpr u32 kValueKey = "Valu"_4cc;
constexpr u32 kLoginNameKey = "LNam"_4cc;
constexpr u32 kFieldValuesKey = "FVal"_4cc;

bool isUnlisted(u32 type) { return type == kFieldTypeBinary || type == kFieldTypePicture || type == kFieldTypeAudio; }

// The fields that a user pack never writes, whatever it carries.
bool isProtected(const _GUID& field) {
  for (const _GUID* fixed : {&g_fidCategories, &g_fidCatalogName, &g_fidRecordID, &g_fidRecordCreationDate,
                             &g_fidRecordModificationDate}) {
    if (field == *fixed) return true;
  }
  return false;
}

int layoutOf(CRecordItem* record, CLayout** layout) {
  CInterfacePtr<CItemCollection> collection;
  return record->getParent(&collection) && collection->getLayout(layout);
}

// The field's definition when the layout has it; none, with success,
// otherwise.
int definitionOf(CLayout* layout, const _GUID& field, CFieldDefinition** definition) {
  int has = 0;
  return layout->hasFieldDefinition(field, &has) && (!has || layout->getFieldDefinition(field, definition));
}

// Puts the record's value of `field` (of `type`) as 'Valu'; types without
// a wire form put nothing.
int putValue(CRecordItem* record, const _GUID& field, u32 type, IPack* pack) {
  switch (type) {
    case kFieldTypeString: {
      CXString text;
      return record->getStringValue(field, &text) && succeeded(pack->putString(kValueKey, text));
    }
    case kFieldTypeBoolean: {
      int value = 0;
      return record->getBooleanValue(field, &value) && succeeded(pack->putBool(kValueKey, value));
    }
    case kFieldTypeInt32: {
      int value = 0;
      return record->getInt32Value(field, &value) && succeeded(pack->putLong(kValueKey, value));
    }
    case kFieldTypeReal: {
      double value = 0;
      return record->getRealValue(field, &value) && succeeded(pack->putDouble(kValueKey, value));
    }
    case kFieldTypeDate: {
      unsigned seconds = 0;
      return record->getDateValue(field, &seconds) && succeeded(pack->putLong(kValueKey, int(seconds)));
    }
    case kFieldTypeStringEnum: {
      CInterfacePtr<CStringEnumFieldValue> value;
      int id = 0;
      return record->getStringEnumValue(field, &value) && value->getID(&id) &&
             succeeded(pack->putLong(kValueKey, id));
    }
    case kFieldTypeInt64: {
      long long value = 0;
      return record->getInt64Value(field, &value) &&
             succeeded(pack->putUInt64(kValueKey, static_cast<unsigned long long>(value)));
    }
    default:
      return 1;
  }
}

// Writes 'Valu' of `entry` into the record's `field` of `type`.
int writeValue(CRecordItem* record, CLayout* layout, const _GUID& field, u32 type, IPack* entry) {
  switch (type) {
    case kFieldTypeString: {
      CXString text;
      if (comFailed(entry->getString(kValueKey, &text))) return 0;
      if (!(field == g_fidPassword)) return record->setStringValue(field, text);
      CXString hash;
      int dated = 0;
      return layout->hasFieldDefinition(g_fidPasswordModificationDate, &dated) &&
             (!dated || record->setDateValue(g_fidPasswordModificationDate, oiuCurrentTime())) &&
             secHashPassword(text, &hash) && record->setStringValue(field, hash);
    }
    case kFieldTypeBoolean: {
      int value = 0;
      return succeeded(entry->getBool(kValueKey, &value)) && record->setBooleanValue(field, value);
    }
    case kFieldTypeInt32: {
      int value = 0;
      return succeeded(entry->getLong(kValueKey, &value)) && record->setInt32Value(field, value);
    }
    case kFieldTypeReal: {
      double value = 0;
      return succeeded(entry->getDouble(kValueKey, &value)) && record->setRealValue(field, value);
    }
    case kFieldTypeDate: {
      int seconds = 0;
      return succeeded(entry->getLong(kValueKey, &seconds)) && record->setDateValue(field, unsigned(seconds));
    }
    case kFieldTypeStringEnum: {
      int id = 0;
      CInterfacePtr<CStringEnumFieldValue> value;
      return succeeded(entry->getLong(kValueKey, &id)) && record->getStringEnumValue(field, &value) &&
             value->setID(id) && record->setStringEnumValue(field, value);
    }
    case kFieldTypeInt64: {
      unsigned long long value = 0;
      return succeeded(entry->getUInt64(kValueKey, &value)) && record->setInt64Value(field, (long long)value);
    }
    default:
      return 1;
  }
}

// The listed fields of "AssetRecords", each handed to `visit`.
template <class Visit>
int forEachListedField(CCatalog* usersCatalog, Visit visit) {
  CInterfacePtr<CLayout> layout;
  CStdSet<_GUID> fields;
  CStdSet<_GUID>::CIterator it;
  if (!usersCatalog->getLayout(CXString(kUsersTable), &layout) || !layout->getFieldUIDs(0, &fields) ||
      !fields.iterator(&it)) {
    return 0;
  }
  for (_GUID field; it.next(&field);) {
    CInterfacePtr<CFieldDefinition> definition;
    u32 type = 0;
    if (!layout->getFieldDefinition(field, &definition) || !definition->getFieldType(&type)) return 0;
    if (!isUnlisted(type) && !visit(field, definition)) return 0;
  }
  return 1;
}

// The department among the record's categories: the last in ID order below
// "$Configuration:$Departments"; -1 for none.
int departmentOf(CRecordItem* record, CCatalog* usersCatalog, int* department) {
  *department = -1;
  CInterfacePtr<CCategoriesFieldValue> assigned;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  CStdSet<int> ids;
  CStdSet<int>::CIterator it;
  if (!record->getCategoriesValue(&assigned) || !assigned->getIDs(&ids) || !ids.iterator(&it) ||
      !usersCatalog->getAllCategoriesItemCollection(&categories)) {
    return 0;
  }
  const CXString departments(kDepartmentsPath);
  for (int id = 0; it.next(&id);) {
    CXString path;
    if (!silently([&] { return categories->getCategoryTreePath(id, &path); })) continue;
    if (path.startsWith(departments, kStringCompareExact)) *department = id;
  }
  return 1;
}

}  // namespace

int CAuthenticationManagerServer::getFieldDefinitions(IPack** reply) {
  *reply = nullptr;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<IPack> list;
  int isUserAdministrator = 0;
  if (!checkConsistency(&isUserAdministrator, nullptr, nullptr, nullptr, &catalog) ||
      comFailed(createListPackInstance(&list)) ||
      !forEachListedField(catalog, [&](const _GUID&, CFieldDefinition* definition) {
        CInterfacePtr<IPack> pack;
        return CAuthenticator::convertFieldDefinitionToPack(definition, &pack) && succeeded(list->appendPack(pack));
      })) {
    return 0;
  }
  *reply = list.detach();
  return 1;
}

int CAuthenticationManagerServer::getFieldDefinitionGUIDs(IPack** reply) {
  *reply = nullptr;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<IPack> list;
  int isUserAdministrator = 0;
  if (!checkConsistency(&isUserAdministrator, nullptr, nullptr, nullptr, &catalog) ||
      comFailed(createListPackInstance(&list)) ||
      !forEachListedField(catalog, [&](const _GUID& field, CFieldDefinition*) {
        return succeeded(list->appendPtr(kauthGUIDType, reinterpret_cast<const unsigned char*>(&field), sizeof field));
      })) {
    return 0;
  }
  *reply = list.detach();
  return 1;
}

int CAuthenticationManagerServer::getUsersFieldValues(IPack* request, IPack** reply) {
  *reply = nullptr;
  int isUserAdministrator = 0;
  tDepartmentMap readWrite, readOnly;
  CInterfacePtr<CCatalog> catalog;
  CStdSet<_GUID> wanted;
  unsigned count = 0;
  if (!checkConsistency(&isUserAdministrator, &readWrite, &readOnly, nullptr, &catalog)) return 0;
  if (!request || comFailed(request->countItems(&count))) return 0;
  const CWithoutSessionContext asServer;
  for (unsigned index = 0; index < count; ++index) {
    _GUID field = {};
    unsigned type = 0, size = sizeof field;
    if (comFailed(request->getIndPtr(index, &type, nullptr, &size))) return 0;
    if (size != sizeof field) return uerNoError(kgdbErrInvalidArgument);
    if (comFailed(request->getIndPtr(index, &type, reinterpret_cast<unsigned char*>(&field), &size)) ||
        !wanted.add(field)) {
      return 0;
    }
  }
  CInterfacePtr<IQuery> query;
  if (!isUserAdministrator) {
    CStdSet<int> departments;
    if (!addDepartmentIDs(&readWrite, &departments) || !addDepartmentIDs(&readOnly, &departments) ||
        comFailed(createQueryInstance(&query)) || comFailed(query->setTable(CXString(kUsersTable))) ||
        !appendUsersCategoryCondition(query, kQueryOr, departments, kDepartmentSearchOptions)) {
      return 0;
    }
  }
  CInterfacePtr<CRecordItemCollection> users;
  CInterfacePtr<IPack> list;
  CStdVector<int> ids;
  int found = 0;
  if (!(query ? catalog->newRecordItemCollection(query, &users) : catalog->newRecordItemCollection(1, &users)) ||
      !users || !users->countItems(&found, nullptr) || (found > 0 && !users->getItemIDs(0, found, &ids)) ||
      comFailed(createListPackInstance(&list))) {
    return 0;
  }
  for (u32 at = 0; at < ids.size(); ++at) {
    int id = 0;
    int has = 0;
    int department = -1;
    CXString login;
    CInterfacePtr<CRecordItem> record;
    CInterfacePtr<IPack> user, values;
    if (!ids.get(at, &id) || !users->getRecordItemByID(id, &record) || !record->hasValue(g_fidLoginName, &has)) {
      return 0;
    }
    if (!has) continue;
    if (!record->getStringValue(g_fidLoginName, &login) || comFailed(createRecPackInstance(&user)) ||
        comFailed(user->putString(kLoginNameKey, login)) || !getUserFieldValues(record, wanted, &values) ||
        comFailed(user->putPack(kFieldValuesKey, values)) || !departmentOf(record, catalog, &department) ||
        (department != -1 && comFailed(user->putLong(kauthDepartmentKey, department))) ||
        comFailed(list->appendPack(user))) {
      return 0;
    }
  }
  *reply = list.detach();
  return 1;
}

int CAuthenticationManagerServer::getUserFieldValues(CRecordItem* record, const CStdSet<_GUID>& fields,
                                                     IPack** values) {
  *values = nullptr;
  if (!record) return uerNoError(kgdbErrInvalidArgument);
  CXString login;
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<IPack> list;
  CStdSet<_GUID>::CIterator it;
  if (!record->getStringValue(g_fidLoginName, &login) || !layoutOf(record, &layout) ||
      comFailed(createListPackInstance(&list)) || !fields.iterator(&it)) {
    return 0;
  }
  for (_GUID field; it.next(&field);) {
    if (field == g_fidCategories || field == g_fidPassword) continue;
    CInterfacePtr<CFieldDefinition> definition;
    CInterfacePtr<IPack> entry;
    int has = 0;
    u32 type = 0;
    if (!definitionOf(layout, field, &definition)) return 0;
    if (!definition) continue;
    if (!record->hasValue(field, &has) || (has && !definition->getFieldType(&type))) return 0;
    // A value without a wire form gets no entry: an entry without a value
    // would clear the field when the pack is saved back.
    if (!has || isUnlisted(type)) continue;
    if (comFailed(createRecPackInstance(&entry)) || comFailed(entry->putGUID(kFieldKey, field)) ||
        !putValue(record, field, type, entry) || comFailed(list->appendPack(entry))) {
      return 0;
    }
  }
  *values = list.detach();
  return 1;
}

int CAuthenticationManagerServer::saveUserFieldValues(CRecordItem* record, IPack* userPack) {
  if (!record || !userPack) return uerNoError(kgdbErrInvalidArgument);
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<IPack> entries;
  CStdSet<_GUID> written;
  unsigned count = 0;
  if (!layoutOf(record, &layout) || comFailed(userPack->getPack(kFieldValuesKey, &entries)) ||
      comFailed(entries->countItems(&count))) {
    return 0;
  }
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> entry;
    CInterfacePtr<CFieldDefinition> definition;
    _GUID field = {};
    int hasValue = 0;
    tFieldValueMode mode = 0;
    u32 type = 0;
    if (comFailed(entries->getIndPack(index, &entry)) || comFailed(entry->getGUID(kFieldKey, &field)) ||
        comFailed(entry->hasKey(kValueKey, &hasValue)) || !definitionOf(layout, field, &definition)) {
      return 0;
    }
    if (!definition || isProtected(field)) continue;
    if (!definition->getValueMode(&mode) || !definition->getFieldType(&type)) return 0;
    // Binary, picture and audio values do not travel: an entry of such a
    // field (an older pack's, without a value) leaves the record's value.
    if (mode != 0 || isUnlisted(type)) continue;
    if (!(hasValue ? writeValue(record, layout, field, type, entry) : record->clearValue(field)) ||
        !written.add(field)) {
      return 0;
    }
    // A new password sets its modification date, which must then stay.
    if (hasValue && field == g_fidPassword && !written.add(g_fidPasswordModificationDate)) return 0;
  }
  // What the pack leaves out is cleared: the pack holds the whole user.
  CStdSet<_GUID> fields;
  CStdSet<_GUID>::CIterator it;
  if (!layout->getFieldUIDs(0, &fields) || !fields.iterator(&it)) return 0;
  for (_GUID field; it.next(&field);) {
    if (written.contains(field) || isProtected(field) || field == g_fidLoginName || field == g_fidPassword) continue;
    CInterfacePtr<CFieldDefinition> definition;
    tFieldValueMode mode = 0;
    u32 type = 0;
    if (!layout->getFieldDefinition(field, &definition) || !definition->getValueMode(&mode) ||
        !definition->getFieldType(&type)) {
      return 0;
    }
    // Table values do not travel in a user pack, so they are kept.
    if (mode != 0 || isUnlisted(type) || type == kFieldTypeTable) continue;
    int has = 0;
    if (!record->hasValue(field, &has) || (has && !record->clearValue(field))) return 0;
  }
  return 1;
}
