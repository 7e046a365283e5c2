// The field definitions and field values of a user's context, and the
// definition pack of a users-catalog field (Authenticator.h).

#include "CFieldDefinition.h"
#include "CItem.h"
#include "CLayout.h"
#include "CLocaleDescriptor.h"
#include "CStringEnumFieldValue.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "authentication/Authenticator.h"
#include "authentication/UserFieldPacks.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"

namespace {

constexpr u32 kNamesKey = "Nmes"_4cc;
// What a user context shows instead of the stored password hash.
constexpr char kHiddenPassword[] = "******";

int putEnumValueNames(CFieldDefinition* definition, IPack* pack) {
  CStdVector<int> ids;
  CStdSet<unsigned> languages;
  if (!definition->getStringEnumIDs(&ids) || !CLocaleDescriptor::getInstalledLanguageIDs(&languages) ||
      !languages.add(0)) {
    return 0;
  }
  CInterfacePtr<IPack> values;
  if (comFailed(createRecPackInstance(&values))) return 0;
  for (u32 at = 0; at < ids.size(); ++at) {
    int id = 0;
    CInterfacePtr<IPack> names;
    if (!ids.get(at, &id) || comFailed(createRecPackInstance(&names))) return 0;
    CStdSet<unsigned>::CIterator walk;
    unsigned language = 0;
    languages.iterator(&walk);
    while (walk.next(&language)) {
      CXString name;
      int found = 0;
      if (!definition->getStringEnumName(id, language, &name, &found)) return 0;
      if (found && comFailed(names->putString(language, name))) return 0;
    }
    if (comFailed(values->putPack(u32(id), names))) return 0;
  }
  return succeeded(pack->putPack(kFieldValueNamesKey, values));
}

int isTextItem(unsigned type) { return type == "UChr"_4cc || type == "text"_4cc; }

// A string-enum value as the context shows it: the value's names, key 1
// the fall-back text, key 0 the value's ID.
int enumValuePack(IPack* definitionPack, int id, IPack** value) {
  CInterfacePtr<IPack> allNames;
  CInterfacePtr<IPack> names;
  int has = 0;
  if (comFailed(definitionPack->hasKey(kFieldValueNamesKey, &has))) return 0;
  if (has && succeeded(definitionPack->getPack(kFieldValueNamesKey, &allNames)) &&
      succeeded(allNames->hasKey(u32(id), &has)) && has) {
    CInterfacePtr<IPack> stored;
    if (comFailed(allNames->getPack(u32(id), &stored)) || comFailed(stored->createCopy(&names))) return 0;
  } else if (comFailed(createRecPackInstance(&names))) {
    return 0;
  }
  int hasDefault = 0;
  int hasFallBack = 0;
  unsigned type = 0;
  unsigned size = 0;
  if (comFailed(names->hasKey(0, &hasDefault)) || comFailed(names->hasKey(1, &hasFallBack))) return 0;
  if (hasDefault && !hasFallBack && succeeded(names->getItemInfo(0, &type, &size)) && isTextItem(type)) {
    CXString text;
    if (comFailed(names->getString(0, &text)) || comFailed(names->putString(1, text))) return 0;
  }
  if (comFailed(names->putLong(0, id))) return 0;
  *value = names.detach();
  return 1;
}

// Puts the record's value of the field under `key`; a field without a
// value, an empty text and the kinds a context leaves out put nothing.
int putFieldValue(CRecordItem* record, const _GUID& field, u32 type, IPack* definitionPack, u32 key,
                  IPack* values) {
  int has = 0;
  if (!record->hasValue(field, &has)) return 0;
  if (!has) return 1;
  switch (type) {
    case kUserFieldString: {
      CXString text;
      if (!record->getStringValue(field, &text)) return 0;
      if (field == g_fidPassword) text = CXString(kHiddenPassword);
      return text.isEmpty() || succeeded(values->putString(key, text));
    }
    case kUserFieldBoolean: {
      int value = 0;
      return record->getBooleanValue(field, &value) && succeeded(values->putBool(key, value));
    }
    case kUserFieldInteger: {
      int value = 0;
      return record->getInt32Value(field, &value) && succeeded(values->putLong(key, value));
    }
    case kUserFieldDate: {
      unsigned seconds = 0;
      return record->getDateValue(field, &seconds) && succeeded(values->putLong(key, int(seconds)));
    }
    case kUserFieldReal: {
      double value = 0;
      return record->getRealValue(field, &value) && succeeded(values->putDouble(key, value));
    }
    case kUserFieldInteger64: {
      long long value = 0;
      return record->getInt64Value(field, &value) &&
             succeeded(values->putUInt64(key, static_cast<unsigned long long>(value)));
    }
    case kUserFieldStringEnum: {
      CInterfacePtr<CStringEnumFieldValue> value;
      CInterfacePtr<IPack> names;
      int id = 0;
      return record->getStringEnumValue(field, &value) && value->getID(&id) &&
             enumValuePack(definitionPack, id, &names) && succeeded(values->putPack(key, names));
    }
    default:
      return 1;
  }
}

}  // namespace

int CAuthenticator::convertFieldDefinitionToPack(CFieldDefinition* definition, IPack** pack) {
  *pack = nullptr;
  _GUID field = {};
  u32 type = 0;
  CInterfacePtr<IPack> stored;
  CInterfacePtr<IPack> names;
  CInterfacePtr<IPack> made;
  int hasNames = 0;
  if (!definition->getFieldUID(&field) || !definition->getFieldType(&type) ||
      !definition->getFieldDefinitionPack(&stored) || comFailed(createRecPackInstance(&made)) ||
      comFailed(made->putGUID(kFieldGUIDKey, field)) || comFailed(made->putLong(kFieldTypeKey, int(type))) ||
      comFailed(made->putLong(kFieldFlagKey, kFieldOfUsersCatalog)) || comFailed(stored->hasKey(kNamesKey, &hasNames))) {
    return 0;
  }
  if (hasNames && comFailed(stored->getPack(kNamesKey, &names))) return 0;
  if (!hasNames && comFailed(createRecPackInstance(&names))) return 0;
  if (comFailed(made->putPack(kFieldNamesKey, names))) return 0;
  if (type == kUserFieldStringEnum && !putEnumValueNames(definition, made)) return 0;
  *pack = made.detach();
  return 1;
}

int CAuthenticator::getUserContextFieldValuesAndPrepareLayoutPack_locked(CRecordItem* record, CLayout* layout,
                                                                         IPack** definitions, IPack** values) {
  *definitions = nullptr;
  if (values) *values = nullptr;
  const bool withValues = record && values;
  CStdSet<_GUID> fields;
  CInterfacePtr<IPack> madeDefinitions;
  CInterfacePtr<IPack> madeValues;
  if (!layout->getFieldUIDs(0, &fields) || comFailed(createRecPackInstance(&madeDefinitions)) ||
      (withValues && comFailed(createRecPackInstance(&madeValues)))) {
    return 0;
  }
  CStdSet<_GUID>::CIterator walk;
  _GUID field = {};
  fields.iterator(&walk);
  while (walk.next(&field)) {
    if (field == g_fidCategories) continue;
    CInterfacePtr<CFieldDefinition> definition;
    CInterfacePtr<IPack> definitionPack;
    u32 key = 0;
    u32 type = 0;
    if (!layout->getFieldDefinition(field, &definition) || !definition->getShortID(&key) ||
        !definition->getFieldType(&type) || !convertFieldDefinitionToPack(definition, &definitionPack) ||
        comFailed(madeDefinitions->putPack(key, definitionPack))) {
      return 0;
    }
    if (withValues && !putFieldValue(record, field, type, definitionPack, key, madeValues)) return 0;
  }
  *definitions = madeDefinitions.detach();
  if (withValues) *values = madeValues.detach();
  return 1;
}
