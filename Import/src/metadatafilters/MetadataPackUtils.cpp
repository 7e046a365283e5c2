// The field level of metadata packs (CMetadataPackUtils.h): finding a
// catalog field by GUID or name, and setting the values of field entries
// into an asset information.

#include "CMetadataPackUtils.h"

#include <string>

#include "CFieldDefinition.h"
#include "CInterfacePtr.h"
#include "CLocaleDescriptor.h"
#include "CStdSet.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IAssetInformation.h"
#include "IFieldSupport.h"
#include "IPack.h"
#include "ModuleIdentity.h"
#include "uStringUtils.h"

namespace {

constexpr u32 kFieldsKey = "Flds"_4cc;
constexpr u32 kFieldIDKey = "FID "_4cc;
constexpr u32 kFieldNameKey = "FNam"_4cc;
constexpr u32 kFieldValueKey = "FVal"_4cc;

constexpr u32 kItemText = "text"_4cc;
constexpr u32 kItemUnicode = "UChr"_4cc;
constexpr u32 kItemBool = "Bool"_4cc;
constexpr u32 kItemLong = "Long"_4cc;
constexpr u32 kItemDouble = "Dble"_4cc;
constexpr u32 kItemInt64 = "Lo64"_4cc;
constexpr u32 kItemBytes = "Byte"_4cc;

CInterfacePtr<IFieldSupport> fieldSupportOf(IAssetInformation* information) {
  CInterfacePtr<IFieldSupport> support;
  if (information->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&support)) != kcomSuccess) {
    return CInterfacePtr<IFieldSupport>();
  }
  return support;
}

// The field's name in `language`; *found 0 (and success) when it has none.
int fieldName(IFieldSupport* support, const _GUID& field, unsigned language, CXString* name, int* found) {
  unsigned short* units = nullptr;
  *found = 0;
  if (support->getFieldName(field, language, found, &units) != kcomSuccess) return 0;
  if (*found && units) *name = CXString(units);
  uStringDispose(units);
  return 1;
}

// Whether one of the field's names in `languages` equals `name` exactly.
int nameMatches(IFieldSupport* support, const _GUID& field, const CStdSet<unsigned>& languages, const CXString& name,
                int* matches) {
  *matches = 0;
  CStdSet<unsigned>::CIterator it;
  languages.iterator(&it);
  for (unsigned language = 0; it.next(&language);) {
    CXString text;
    int found = 0;
    if (!fieldName(support, field, language, &text, &found)) return 0;
    if (found && text == name) {
      *matches = 1;
      return 1;
    }
  }
  return 1;
}

bool isText(u32 itemType) { return itemType == kItemText || itemType == kItemUnicode; }

tResultCode setString(IAssetInformation* information, const _GUID& field, IPack* entry) {
  CXString text;
  unsigned short* units = nullptr;
  if (entry->getString(kFieldValueKey, &text) != kcomSuccess || !text.getNewUString(&units)) return kcomFailure;
  const tResultCode set = information->setFieldStringValue(field, units);
  uStringDispose(units);
  return set;
}

tResultCode setBytes(IAssetInformation* information, const _GUID& field, IPack* entry, unsigned size) {
  std::string bytes(size, '\0');
  unsigned got = size;
  if (size > 0x7FFFFFFFu ||
      entry->getByteArray(kFieldValueKey, reinterpret_cast<unsigned char*>(bytes.data()), &got) != kcomSuccess) {
    return kcomFailure;
  }
  return information->setFieldBinaryValue(field, bytes.data(), int(got));
}

tResultCode setInt64(IAssetInformation* information, const _GUID& field, IPack* entry, u32 itemType) {
  CInterfacePtr<IAssetInformation4> wide;
  if (information->QueryInterface(IID_IAssetInformation4, reinterpret_cast<void**>(&wide)) != kcomSuccess) {
    return kcomFailure;
  }
  if (itemType == kItemInt64) {
    unsigned long long value = 0;
    if (entry->getUInt64(kFieldValueKey, &value) != kcomSuccess) return kcomFailure;
    return wide->setFieldInt64Value(field, static_cast<long long>(value));
  }
  int value = 0;
  if (entry->getLong(kFieldValueKey, &value) != kcomSuccess) return kcomFailure;
  return wide->setFieldInt64Value(field, value);
}

}  // namespace

int CMetadataPackUtils::getRecordFieldInfo(IAssetInformation* information, _GUID* field, CXString* name,
                                           unsigned* type) {
  const CInterfacePtr<IFieldSupport> support = fieldSupportOf(information);
  unsigned count = 0;
  if (!support || support->countFields(&count) != kcomSuccess) return 0;
  const bool byName = name && !name->isEmpty();
  CStdSet<unsigned> installed;
  if (byName && !CLocaleDescriptor::getInstalledLanguageIDs(&installed)) return 0;
  CStdSet<unsigned> defaultLanguage, languageZero;
  defaultLanguage.add(getModuleDefaultLanguage());
  languageZero.add(0);
  for (unsigned index = 0; index < count; ++index) {
    _GUID candidate = NULL_GUID;
    if (support->getIndFieldID(index, &candidate) != kcomSuccess) return 0;
    int matches = candidate == *field;
    for (const CStdSet<unsigned>* languages : {&defaultLanguage, &languageZero, &installed}) {
      if (matches || !byName) break;
      if (!nameMatches(support, candidate, *languages, *name, &matches)) return 0;
    }
    if (!matches) continue;
    if (type && support->getFieldType(candidate, type) != kcomSuccess) return 0;
    *field = candidate;
    return 1;
  }
  return 0;
}

int CMetadataPackUtils::readRecordFieldValues(IPack* record, IAssetInformation* information) {
  const CInterfacePtr<IFieldSupport> support = fieldSupportOf(information);
  CInterfacePtr<IPack> entries;
  unsigned fields = 0, entryCount = 0;
  if (!support || record->getPack(kFieldsKey, &entries) != kcomSuccess || !entries ||
      entries->countItems(&entryCount) != kcomSuccess || support->countFields(&fields) != kcomSuccess) {
    return 0;
  }
  const unsigned language = getModuleDefaultLanguage();
  for (unsigned index = 0; index < fields; ++index) {
    _GUID field = NULL_GUID;
    int canSet = 0, found = 0;
    CXString name;
    if (support->getIndFieldID(index, &field) != kcomSuccess ||
        information->canSetFieldValue(field, &canSet) != kcomSuccess) {
      return 0;
    }
    if (!canSet) continue;
    if (!fieldName(support, field, language, &name, &found)) return 0;
    // Every entry is tried by GUID before any is tried by name.
    CInterfacePtr<IPack> match;
    for (const u32 key : {kFieldIDKey, kFieldNameKey}) {
      if (match || (key == kFieldNameKey && name.isEmpty())) break;
      for (unsigned e = 0; e < entryCount && !match; ++e) {
        CInterfacePtr<IPack> entry;
        int has = 0;
        if (entries->getIndPack(e, &entry) != kcomSuccess || !entry || entry->hasKey(key, &has) != kcomSuccess) {
          return 0;
        }
        if (!has) continue;
        _GUID id = NULL_GUID;
        CXString text;
        if (key == kFieldIDKey ? entry->getGUID(key, &id) != kcomSuccess
                               : entry->getString(key, &text) != kcomSuccess) {
          return 0;
        }
        if (key == kFieldIDKey ? id == field : text == name) match = entry;
      }
    }
    unsigned type = 0;
    if (match &&
        (support->getFieldType(field, &type) != kcomSuccess || !readFieldMetadata(match, field, type, information))) {
      return 0;
    }
  }
  return 1;
}

int CMetadataPackUtils::readFieldMetadata(IPack* entry, const _GUID& field, unsigned type,
                                          IAssetInformation* information) {
  if (type > kFieldTypeInt64) return 1;
  unsigned itemType = 0, size = 0;
  if (entry->getItemInfo(kFieldValueKey, &itemType, &size) != kcomSuccess) return 0;
  tResultCode set = kcomFailure;
  int flag = 0, number = 0;
  double real = 0;
  switch (type) {
    case kFieldTypeString:
      if (isText(itemType)) set = setString(information, field, entry);
      break;
    case kFieldTypeBoolean:
      if (itemType == kItemBool && entry->getBool(kFieldValueKey, &flag) == kcomSuccess) {
        set = information->setFieldBooleanValue(field, flag);
      }
      break;
    case kFieldTypeInt32:
    case kFieldTypeDate:
      if (itemType != kItemLong || size != sizeof(int32) || entry->getLong(kFieldValueKey, &number) != kcomSuccess) {
        break;
      }
      set = type == kFieldTypeInt32 ? information->setFieldIntegerValue(field, number)
                                    : information->setFieldDateValue(field, unsigned(number));
      break;
    case kFieldTypeReal:
      if (itemType == kItemDouble && size == sizeof(double) && entry->getDouble(kFieldValueKey, &real) == kcomSuccess) {
        set = information->setFieldRealValue(field, real);
      }
      break;
    case kFieldTypeStringEnum:
      if (isText(itemType)) {
        set = setString(information, field, entry);
      } else if (itemType == kItemLong && size == sizeof(int32) &&
                 entry->getLong(kFieldValueKey, &number) == kcomSuccess) {
        set = information->setFieldEnumValue(field, number);
      }
      break;
    case kFieldTypeInt64:
      if ((itemType == kItemInt64 && size == sizeof(int64)) || (itemType == kItemLong && size == sizeof(int32))) {
        set = setInt64(information, field, entry, itemType);
      }
      break;
    default:  // binary, picture and audio
      if (itemType == kItemBytes) set = setBytes(information, field, entry, size);
      break;
  }
  return set == kcomSuccess ? 1 : 0;
}
