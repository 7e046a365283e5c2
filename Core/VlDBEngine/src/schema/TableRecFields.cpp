// The field definitions of a table entry (TableRecFields.h).

#include "schema/TableRecFields.h"

#include <algorithm>
#include <string>

#include "CGUIDUtils.h"
#include "common/ResultFlags.h"
#include "CPackUtils.h"
#include "ModuleIdentity.h"
#include "common/VlDBEngineErrors.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

constexpr u32 kRecordType = "reco"_4cc;
constexpr u32 kFieldListKey = "Flis"_4cc;
constexpr u32 kUsedFieldsKey = "UsdF"_4cc;
constexpr u32 kFieldIDKey = "FiID"_4cc;
constexpr u32 kNameKey = "FINm"_4cc;
constexpr u32 kExternalNamesKey = "FENm"_4cc;
constexpr u32 kTypeKey = "BasT"_4cc;
constexpr u32 kQualifierKey = "SENm"_4cc;
constexpr u32 kGlobalIDKey = "GlID"_4cc;
constexpr u32 kPropertiesKey = "FPro"_4cc;
constexpr u32 kMultiLanguageKey = "MlFT"_4cc;
constexpr u32 kLanguageKey = "Lang"_4cc;
constexpr u32 kNameLanguageKey = "LaID"_4cc;
constexpr u32 kExternalNameKey = "ExNm"_4cc;

constexpr u32 kDateType = 4;
constexpr u32 kBinaryType = 5;
constexpr u32 kStringEnumType = 7;
constexpr u32 kTableType = 10;
// The trigger and permission fields, which have no global identifier.
constexpr unsigned kPermissionsField = 0xFFFFFFFC;
constexpr unsigned kTriggersField = 0xFFFFFFFD;

constexpr u32 kUniqueNameUnits = 31;
constexpr u32 kNumberedNameUnits = 27;
constexpr int kLastNameNumber = 999;

// The Long under `key`, left as it is when the pack has none.
int getOptionalLong(IPack* pack, u32 key, int* value) {
  return !packHasKey(pack, key) || ok(pack->getLong(key, value));
}

int newRecordPack(IPack** out) { return ok(createRecPackInstance(out)); }
int newListPack(IPack** out) { return ok(createListPackInstance(out)); }

// The first `units` units of `text`.
CXString leading(const CXString& text, u32 units) { return text.substring(0, std::min(units, text.length())); }

// ---- External names: a list of {'LaID', 'ExNm'} packs

int extNamesPutEntry(IPack* list, unsigned language, const CXString& name) {
  unsigned count = 0;
  if (!ok(list->countItems(&count))) return 0;
  int found = -1;
  bool hasDefault = false;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> entry;
    int entryLanguage = -1;
    if (!ok(list->getIndPack(i, &entry)) || !ok(entry->getLong(kNameLanguageKey, &entryLanguage))) return 0;
    if (unsigned(entryLanguage) == language && found < 0) found = int(i);
    if (entryLanguage == 0) hasDefault = true;
  }
  if (found >= 0 && !ok(list->deleteIndItem(unsigned(found)))) return 0;
  auto append = [&](unsigned entryLanguage) {
    CInterfacePtr<IPack> entry;
    return newRecordPack(&entry) && ok(entry->putLong(kNameLanguageKey, int(entryLanguage))) &&
           ok(entry->putString(kExternalNameKey, name)) && ok(list->appendPack(entry));
  };
  return append(language) && (language == 0 || hasDefault || append(0));
}

int extNamesGetEntry(IPack* list, unsigned language, CXString* name, int* found) {
  unsigned count = 0;
  if (!ok(list->countItems(&count))) return 0;
  CXString fallback;
  *found = 0;
  for (unsigned i = 0; i < count && !*found; ++i) {
    CInterfacePtr<IPack> entry;
    int entryLanguage = -1;
    CXString entryName;
    if (!ok(list->getIndPack(i, &entry)) || !ok(entry->getLong(kNameLanguageKey, &entryLanguage)) ||
        !ok(entry->getString(kExternalNameKey, &entryName))) {
      return 0;
    }
    if (unsigned(entryLanguage) == language) {
      *name = entryName;
      *found = 1;
    } else if (entryLanguage == 0) {
      fallback = entryName;
    }
  }
  if (!*found) *name = fallback;
  return 1;
}

int getExternalNames(IPack* field, IPack** names) {
  return packHasKey(field, kExternalNamesKey) ? ok(field->getPack(kExternalNamesKey, names)) : newListPack(names);
}

// The external names as a record pack keyed by language.
int externalNamesByLanguage(IPack* field, IPack** byLanguage) {
  CInterfacePtr<IPack> list;
  CInterfacePtr<IPack> result;
  unsigned count = 0;
  if (!getExternalNames(field, &list) || !newRecordPack(&result) || !ok(list->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> entry;
    int language = 0;
    CXString name;
    if (!ok(list->getIndPack(i, &entry)) || !ok(entry->getLong(kNameLanguageKey, &language)) ||
        !ok(entry->getString(kExternalNameKey, &name)) || !ok(result->putString(unsigned(language), name))) {
      return 0;
    }
  }
  *byLanguage = result.detach();
  return 1;
}

int getAdditionalProperties(IPack* field, IPack** properties) {
  return packHasKey(field, kPropertiesKey) ? ok(field->getPack(kPropertiesKey, properties)) : newRecordPack(properties);
}

int getFieldGlobalID(IPack* field, _GUID* guid, int* has) {
  *has = packHasKey(field, kGlobalIDKey);
  return !*has || ok(field->getGUID(kGlobalIDKey, guid));
}

}  // namespace

int getFieldType(IPack* field, tFieldType* type) {
  int code = 0;
  if (!ok(field->getLong(kTypeKey, &code))) return 0;
  type->type = u32(code);
  type->qualifier = "";
  if (type->type == kStringEnumType) return ok(field->getString(kQualifierKey, &type->qualifier));
  if (type->type == kTableType) {
    if (packHasKey(field, kQualifierKey) && !ok(field->getString(kQualifierKey, &type->qualifier))) return 0;
    if (type->qualifier.isEmpty()) type->type = kBinaryType;
  }
  return 1;
}

int putFieldType(IPack* field, const tFieldType& type) {
  return ok(field->putLong(kTypeKey, int(type.type))) &&
         (type.type != kStringEnumType && type.type != kTableType ? 1
                                                                   : ok(field->putString(kQualifierKey, type.qualifier)));
}

CTableRecFields::CTableRecFields(IPack* entry) : m_entry(entry) {}

CTableRecFields::~CTableRecFields() = default;

// ---- The lists

int CTableRecFields::assureFieldList() {
  if (m_fields) return 1;
  if (!packHasKey(m_entry, kFieldListKey)) return newRecordPack(&m_fields);
  CInterfacePtr<IPack> stored;
  unsigned type = 0;
  if (!ok(m_entry->getPack(kFieldListKey, &stored)) || !ok(stored->getType(&type))) return 0;
  if (type == kRecordType) {
    m_fields = stored;
    return 1;
  }
  CInterfacePtr<IPack> fields;
  unsigned count = 0;
  if (!newRecordPack(&fields) || !ok(stored->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> field;
    int id = 0;
    if (!ok(stored->getIndPack(i, &field)) || !ok(field->getLong(kFieldIDKey, &id)) ||
        !ok(fields->putPack(unsigned(id), field))) {
      return 0;
    }
  }
  if (!ok(m_entry->putPack(kFieldListKey, fields))) return 0;
  m_fields = fields;
  return 1;
}

int CTableRecFields::usedFieldIDs(std::vector<int32>* ids) {
  unsigned type = 0, size = 0;
  if (!packHasKey(m_entry, kUsedFieldsKey)) return 1;
  if (!ok(m_entry->getItemInfo(kUsedFieldsKey, &type, &size))) return 0;
  ids->resize(size / sizeof(int32) + 1);
  unsigned count = unsigned(ids->size());
  if (!ok(m_entry->getLongArray(kUsedFieldsKey, ids->data(), &count))) return 0;
  ids->resize(count);
  return 1;
}

int CTableRecFields::assureUsedFieldList() {
  if (packHasKey(m_entry, kUsedFieldsKey)) return 1;
  unsigned count = 0;
  if (!assureFieldList() || !ok(m_fields->countItems(&count))) return 0;
  if (count == 0) return 1;
  std::vector<int32> ids(count);
  for (unsigned i = 0; i < count; ++i) {
    if (!ok(m_fields->getIndKey(i, reinterpret_cast<unsigned*>(&ids[i])))) return 0;
  }
  return ok(m_entry->putLongArray(kUsedFieldsKey, ids.data(), count));
}

int CTableRecFields::fieldPack(unsigned id, IPack** field) {
  return assureFieldList() && ok(m_fields->getPack(id, field));
}

int CTableRecFields::updateFieldPack(IPack* field, unsigned id) {
  return assureFieldList() && ok(m_fields->putPack(id, field)) && ok(m_entry->putPack(kFieldListKey, m_fields));
}

// ---- Fields

int CTableRecFields::countFields(int* count) {
  unsigned items = 0;
  if (!assureFieldList() || !ok(m_fields->countItems(&items))) return 0;
  *count = int(items);
  return 1;
}

int CTableRecFields::getIndField(int index, IPack** field) {
  unsigned key = 0;
  return assureFieldList() && index >= 0 && ok(m_fields->getIndKey(unsigned(index), &key)) &&
         ok(m_fields->getPack(key, field));
}

int CTableRecFields::getIndField(int index, unsigned* id, CXString* name, tFieldType* type) {
  unsigned key = 0;
  if (!assureFieldList() || index < 0 || !ok(m_fields->getIndKey(unsigned(index), &key))) return 0;
  if (id) *id = key;
  return (!name && !type) || getField(key, name, type);
}

int CTableRecFields::getField(unsigned id, CXString* name, tFieldType* type) {
  CInterfacePtr<IPack> field;
  return fieldPack(id, &field) && (!name || ok(field->getString(kNameKey, name))) && (!type || getFieldType(field, type));
}

int CTableRecFields::hasField(unsigned id, int* has) {
  if (!assureFieldList()) return 0;
  *has = packHasKey(m_fields, id);
  return 1;
}

int CTableRecFields::createField(unsigned id, const CXString& name, const tFieldType& type) {
  int has = 0;
  if (!hasField(id, &has)) return 0;
  if (has) return uerNoError(kdbeErrFieldExists);
  CXString unique;
  return getUniqueName(name, &unique) && addField(id, unique, type);
}

int CTableRecFields::getUniqueName(const CXString& name, CXString* unique) {
  const CXString base = name.isEmpty() ? CXString("Field") : leading(name, kUniqueNameUnits);
  int count = 0;
  if (!countFields(&count)) return 0;
  std::vector<CXString> names(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (!getIndField(i, nullptr, &names[size_t(i)], nullptr)) return 0;
  }
  auto taken = [&](const CXString& candidate) {
    return std::any_of(names.begin(), names.end(),
                       [&](const CXString& other) { return other.equals(candidate, kStringCompareIgnoreCase); });
  };
  *unique = base;
  const CXString stem = leading(base, kNumberedNameUnits) + " ";
  for (int number = 0; number <= kLastNameNumber && taken(*unique); ++number) {
    *unique = stem + std::to_string(number).c_str();
  }
  return 1;
}

int CTableRecFields::addField(unsigned id, const CXString& name, const tFieldType& type) {
  CInterfacePtr<IPack> field;
  CInterfacePtr<IPack> names;
  if (!newRecordPack(&field) || !ok(field->putLong(kFieldIDKey, int(id))) || !ok(field->putString(kNameKey, name)) ||
      !newListPack(&names) || !extNamesPutEntry(names, 0, name) || !ok(field->putPack(kExternalNamesKey, names)) ||
      !putFieldType(field, type) || !updateFieldPack(field, id) || !assureUsedFieldList()) {
    return 0;
  }
  std::vector<int32> used;
  if (!usedFieldIDs(&used)) return 0;
  if (std::find(used.begin(), used.end(), int32(id)) != used.end()) return 1;
  used.push_back(int32(id));
  return ok(m_entry->putLongArray(kUsedFieldsKey, used.data(), unsigned(used.size())));
}

int CTableRecFields::deleteField(unsigned id) {
  return assureFieldList() && ok(m_fields->deleteItem(id)) && ok(m_entry->putPack(kFieldListKey, m_fields));
}

// The lowest free ID from one sorted walk: a search of the list for every
// candidate took time in the square of the IDs made, and a client could
// make the server spin with requests for new IDs.
int CTableRecFields::makeNewFieldID(unsigned* id) {
  std::vector<int32> used;
  if (!assureUsedFieldList() || !usedFieldIDs(&used)) return 0;
  std::vector<u32> taken(used.begin(), used.end());
  std::sort(taken.begin(), taken.end());
  u32 candidate = kFirstFieldID;
  for (const u32 value : taken) {
    if (value > candidate) break;
    if (value == candidate) ++candidate;
  }
  used.push_back(int32(candidate));
  if (!ok(m_entry->putLongArray(kUsedFieldsKey, used.data(), unsigned(used.size())))) return 0;
  *id = candidate;
  return 1;
}

int CTableRecFields::getDateFields(CStdSet<unsigned>* ids) {
  int count = 0;
  if (!ids->clear() || !countFields(&count)) return 0;
  for (int i = 0; i < count; ++i) {
    CInterfacePtr<IPack> field;
    unsigned key = 0;
    int code = -1;
    if (!ok(m_fields->getIndKey(unsigned(i), &key)) || !ok(m_fields->getPack(key, &field))) return 0;
    if (!getOptionalLong(field, kTypeKey, &code)) return 0;
    if (u32(code) == kDateType && !ids->add(key)) return 0;
  }
  return 1;
}

int CTableRecFields::getFieldsProperties(IPack** fields) {
  if (!assureFieldList()) return 0;
  m_fields->AddRef();
  *fields = m_fields;
  return 1;
}

int CTableRecFields::getByGlobalID(const _GUID& guid, unsigned* id, int* found) {
  int count = 0;
  *found = 0;
  if (!countFields(&count)) return 0;
  for (int pass = 0; pass < 2 && !*found; ++pass) {
    for (int i = 0; i < count && !*found; ++i) {
      CInterfacePtr<IPack> field;
      unsigned key = 0;
      _GUID stored = {};
      int has = 0;
      if (!ok(m_fields->getIndKey(unsigned(i), &key)) || !ok(m_fields->getPack(key, &field)) ||
          !getFieldGlobalID(field, &stored, &has)) {
        return 0;
      }
      if (!has) continue;
      if (pass == 1) {
        CInterfacePtr<IPack> properties;
        int multiLanguage = 0, language = 0;
        if (stored == NULL_GUID || !getAdditionalProperties(field, &properties) ||
            !getOptionalLong(properties, kMultiLanguageKey, &multiLanguage) || multiLanguage != 1 ||
            !getOptionalLong(properties, kLanguageKey, &language) || language == 0 ||
            !CGUIDUtils::createLanguageFieldUID(stored, unsigned(language), &stored)) {
          continue;
        }
      }
      if (stored == guid) {
        *found = 1;
        *id = key;
      }
    }
  }
  return 1;
}

// ---- External names, global identifiers, properties

int CTableRecFields::setExternalName(unsigned id, const CXString& name, unsigned language) {
  CInterfacePtr<IPack> field;
  CInterfacePtr<IPack> names;
  return fieldPack(id, &field) && getExternalNames(field, &names) && extNamesPutEntry(names, language, name) &&
         ok(field->putPack(kExternalNamesKey, names)) && updateFieldPack(field, id);
}

int CTableRecFields::getExternalName(unsigned id, unsigned language, CXString* name, int* found) {
  CInterfacePtr<IPack> field;
  CInterfacePtr<IPack> names;
  return fieldPack(id, &field) && getExternalNames(field, &names) && extNamesGetEntry(names, language, name, found);
}

int CTableRecFields::setGlobalID(unsigned id, const _GUID& guid) {
  CInterfacePtr<IPack> field;
  return fieldPack(id, &field) && ok(field->putGUID(kGlobalIDKey, guid)) && updateFieldPack(field, id);
}

int CTableRecFields::getGlobalID(unsigned id, _GUID* guid, int* has) {
  if (id == kPermissionsField || id == kTriggersField) {
    *has = 0;
    return 1;
  }
  CInterfacePtr<IPack> field;
  return fieldPack(id, &field) && getFieldGlobalID(field, guid, has);
}

int CTableRecFields::getFieldAdditionalProperties(unsigned id, IPack** properties) {
  CInterfacePtr<IPack> field;
  return fieldPack(id, &field) && getAdditionalProperties(field, properties);
}

int CTableRecFields::setFieldAdditionalProperties(unsigned id, IPack* properties) {
  CInterfacePtr<IPack> field;
  return fieldPack(id, &field) && ok(field->putPack(kPropertiesKey, properties)) && updateFieldPack(field, id);
}

int CTableRecFields::getFieldProperties(unsigned id, int* hasGUID, _GUID* guid, tFieldType* type, CXString* name,
                                        unsigned* language, CXString* externalName, IPack** externalNames,
                                        IPack** additionalProperties) {
  CInterfacePtr<IPack> field;
  if (!fieldPack(id, &field)) return 0;
  _GUID stored = {};
  int has = 0;
  if ((hasGUID || guid) && !getFieldGlobalID(field, &stored, &has)) return 0;
  if (hasGUID) *hasGUID = has;
  if (guid && has) *guid = stored;
  CXString fieldName;
  if ((type && !getFieldType(field, type)) || !ok(field->getString(kNameKey, &fieldName))) return 0;
  if (name) *name = fieldName;
  if (externalName || externalNames) {
    CInterfacePtr<IPack> byLanguage;
    if (!externalNamesByLanguage(field, &byLanguage)) return 0;
    if (externalName) {
      unsigned asked = language ? *language : getModuleDefaultLanguage();
      if (packHasKey(byLanguage, asked)) {
        if (!ok(byLanguage->getString(asked, externalName))) return 0;
      } else {
        asked = 0;
        if (!packHasKey(byLanguage, 0)) {
          *externalName = fieldName;
        } else if (!ok(byLanguage->getString(0, externalName))) {
          return 0;
        }
      }
      if (language) *language = asked;
    }
    if (externalNames) *externalNames = byLanguage.detach();
  }
  return !additionalProperties || getAdditionalProperties(field, additionalProperties);
}

int CTableRecFields::getFieldProperties(const _GUID& guid, unsigned* id, tFieldType* type, CXString* name,
                                        unsigned* language, CXString* externalName, IPack** externalNames,
                                        IPack** additionalProperties) {
  unsigned found = 0;
  int has = 0;
  if (!getByGlobalID(guid, &found, &has)) return 0;
  if (!has) return uerNoError(kdbeErrUnknownField);
  if (id) *id = found;
  return getFieldProperties(found, nullptr, nullptr, type, name, language, externalName, externalNames,
                            additionalProperties);
}

int CTableRecFields::getIndFieldProperties(int index, unsigned* id, int* hasGUID, _GUID* guid, tFieldType* type,
                                           CXString* name, unsigned* language, CXString* externalName,
                                           IPack** externalNames, IPack** additionalProperties) {
  unsigned key = 0;
  if (!getIndField(index, &key, nullptr, nullptr)) return 0;
  if (id) *id = key;
  return getFieldProperties(key, hasGUID, guid, type, name, language, externalName, externalNames,
                            additionalProperties);
}

int CTableRecFields::setFieldProperties(unsigned id, const CXString& name, unsigned language,
                                        const CXString& externalName, IPack* externalNames,
                                        IPack* additionalProperties) {
  CInterfacePtr<IPack> field;
  if (!fieldPack(id, &field) || (!name.isEmpty() && !ok(field->putString(kNameKey, name)))) return 0;
  if (externalNames || !externalName.isEmpty()) {
    CInterfacePtr<IPack> list;
    if (!getExternalNames(field, &list) && !newListPack(&list)) return 0;
    unsigned count = 0;
    if (externalNames && !ok(externalNames->countItems(&count))) return 0;
    for (unsigned i = 0; i < count; ++i) {
      unsigned key = 0;
      CXString text;
      if (!ok(externalNames->getIndKey(i, &key)) || !ok(externalNames->getString(key, &text)) ||
          !extNamesPutEntry(list, key, text)) {
        return 0;
      }
    }
    if ((!externalName.isEmpty() && !extNamesPutEntry(list, language, externalName)) ||
        !ok(field->putPack(kExternalNamesKey, list))) {
      return 0;
    }
  }
  if (additionalProperties && !ok(field->putPack(kPropertiesKey, additionalProperties))) return 0;
  return updateFieldPack(field, id);
}
