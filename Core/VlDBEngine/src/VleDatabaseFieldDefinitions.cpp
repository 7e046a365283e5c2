// The field definition packs of a catalog's fields and the layouts of its
// tables, as clients read them (VleDatabaseObject.h).

#include <vector>

#include "CInterfacePtr.h"
#include "FieldClasses.h"
#include "FieldIdentifiers.h"
#include "FieldTypeCodes.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IStringListTable.h"
#include "ITable.h"
#include "OrvanGUID.h"
#include "VlDBEngineErrors.h"
#include "VleDatabaseObject.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

int ok(tResultCode result) { return !comFailed(result); }

constexpr unsigned kGlobalIDKey = "GUID"_4cc;
constexpr unsigned kFieldIDKey = "ShID"_4cc;
constexpr unsigned kTypeKey = "FTyp"_4cc;
constexpr unsigned kNamesKey = "FNam"_4cc;
constexpr unsigned kIndexingKey = "Indx"_4cc;
constexpr unsigned kDeletableKey = "ISDl"_4cc;
constexpr unsigned kReadOnlyKey = "ISRO"_4cc;
constexpr unsigned kOptionsKey = "OpFl"_4cc;
constexpr unsigned kSortLanguagesKey = "SorL"_4cc;
constexpr unsigned kListTableKey = "SELK"_4cc;
constexpr unsigned kListValuesKey = "SEVl"_4cc;
constexpr unsigned kSubTableKey = "TaNa"_4cc;
constexpr unsigned kSubLayoutKey = "FiLi"_4cc;
constexpr unsigned kFlagsKey = "Flgs"_4cc;
constexpr unsigned kInterpretationKey = "VInt"_4cc;

constexpr unsigned kCategoriesFieldFlags = 0xED;
constexpr unsigned kFieldFlags = 0x8C;

enum class tDefault { none, emptyString, flags, interpretation, emptyList, emptyRecord };

// A setting as the definition pack and the additional-properties pack name
// it, and what a definition reads when nothing is stored.
struct tSetting {
  unsigned definitionKey;
  unsigned storedKey;
  tDefault absent;
};

const tSetting kSettings[] = {
    {"IniV"_4cc, "fIVl"_4cc, tDefault::emptyString}, {kFlagsKey, "fFlg"_4cc, tDefault::flags},
    {kInterpretationKey, "fVlI"_4cc, tDefault::interpretation}, {"LMFL"_4cc, "fMtL"_4cc, tDefault::emptyList},
    {"LAFL"_4cc, "fLnk"_4cc, tDefault::emptyList},   {"SEVS"_4cc, "fESL"_4cc, tDefault::emptyRecord},
    {"ERLs"_4cc, "ERLs"_4cc, tDefault::none},         {"VRLs"_4cc, "VRLs"_4cc, tDefault::none},
    {"Desc"_4cc, "Desc"_4cc, tDefault::none},         {"VlCn"_4cc, "VlCn"_4cc, tDefault::none},
    {"FVMd"_4cc, "FVMd"_4cc, tDefault::none},         {"DFFm"_4cc, "DFFm"_4cc, tDefault::none},
    {"DEFB"_4cc, "DEFB"_4cc, tDefault::none},         {"FalV"_4cc, "FalV"_4cc, tDefault::none},
    {"AUEL"_4cc, "AUEL"_4cc, tDefault::none},         {"MlFT"_4cc, "MlFT"_4cc, tDefault::none},
    {"Lang"_4cc, "Lang"_4cc, tDefault::none},         {"MLPF"_4cc, "MLPF"_4cc, tDefault::none}};

// How clients read the values of a field that has no stored interpretation.
unsigned defaultInterpretation(const _GUID& field) {
  struct tInterpretation {
    const _GUID* field;
    unsigned value;
  };
  static const tInterpretation kInterpretations[] = {
      {&g_fidAssetReference, 1}, {&g_fidCheckoutLocation, 1},   {&g_fidHorizontalResolution, 2},
      {&g_fidVerticalResolution, 2}, {&g_fidWidth, 3},          {&g_fidHeight, 3},
      {&g_fidAssetDataSize, 4},  {&g_fidAssetRsrcSize, 4}};
  for (const tInterpretation& known : kInterpretations) {
    if (*known.field == field) return known.value;
  }
  return 0;
}

int hasKey(IPack* pack, unsigned key) {
  int has = 0;
  return pack && ok(pack->hasKey(key, &has)) && has;
}

// Copies the item under `from` in `source` to `to` in `target`, whatever
// its type.
int copyItem(IPack* source, unsigned from, IPack* target, unsigned to) {
  unsigned type = 0, size = 0;
  if (!ok(source->getItemInfo(from, &type, &size))) return 0;
  std::vector<unsigned char> bytes(size);
  return ok(source->getItemPtr(from, &type, bytes.data(), &size)) &&
         ok(target->putItemPtr(to, type, bytes.data(), size));
}

int putEmptyPack(IPack* target, unsigned key, bool list) {
  CInterfacePtr<IPack> empty;
  return ok(list ? createListPackInstance(&empty) : createRecPackInstance(&empty)) && ok(target->putPack(key, empty));
}

int putDefault(const _GUID& field, const tSetting& setting, IPack* definition) {
  switch (setting.absent) {
    case tDefault::none:
      return 1;
    case tDefault::emptyString:
      return ok(definition->putString(setting.definitionKey, CXString()));
    case tDefault::flags:
      return ok(definition->putLong(setting.definitionKey,
                                    int(field == g_fidCategories ? kCategoriesFieldFlags : kFieldFlags)));
    case tDefault::interpretation:
      return ok(definition->putLong(setting.definitionKey, int(defaultInterpretation(field))));
    case tDefault::emptyList:
      return putEmptyPack(definition, setting.definitionKey, true);
    case tDefault::emptyRecord:
      return putEmptyPack(definition, setting.definitionKey, false);
  }
  return 1;
}

// The field's sort languages as 'SorL', left out when it has none.
int putSortLanguages(IFieldProperties5* properties, unsigned fieldID, IPack* definition) {
  unsigned** handle = nullptr;
  if (!ok(properties->getSortLanguages(fieldID, &handle))) return 0;
  if (!handle) return 1;
  auto* const bytes = reinterpret_cast<unsigned char**>(handle);
  const unsigned count = ommGetHdlSize(bytes) / sizeof(unsigned);
  const int put = count == 0 || ok(definition->putLongArray(kSortLanguagesKey, reinterpret_cast<int*>(*handle), count));
  ommDisposeHdl(bytes);
  return put;
}

template <class Interface>
int queryTable(ITable* table, const _GUID& iid, Interface** out) {
  return ok(table->QueryInterface(iid, reinterpret_cast<void**>(out)));
}

}  // namespace

int CVleDatabaseObject::getFieldDefFromPack(const _GUID& field, IPack* additional, IPack* definition) {
  for (const tSetting& setting : kSettings) {
    const int copied = hasKey(additional, setting.storedKey)
                           ? copyItem(additional, setting.storedKey, definition, setting.definitionKey)
                           : putDefault(field, setting, definition);
    if (!copied) return 0;
  }
  return 1;
}

int CVleDatabaseObject::getFieldProperties(ITable* table, const _GUID& field, IPack** definition) {
  CInterfacePtr<IFieldProperties2> properties;
  CInterfacePtr<IFieldProperties5> languages;
  CInterfacePtr<IPack> pack, names, additional;
  unsigned fieldID = 0, indexing = 0;
  tFieldType type;
  if (!table || !definition) return uerNoError(kdbeErrBadArgument);
  if (!queryTable(table, IID_IFieldProperties2, &properties) || !queryTable(table, IID_IFieldProperties5, &languages) ||
      !ok(properties->getFieldProperties(field, &fieldID, &type, &indexing, nullptr, nullptr, nullptr, &names,
                                         &additional)) ||
      !ok(createRecPackInstance(&pack))) {
    return 0;
  }
  if (!ok(pack->putLong(kIndexingKey, int(indexing))) || !ok(pack->putGUID(kGlobalIDKey, field)) ||
      !ok(pack->putLong(kDeletableKey, isFieldDeletable(field))) ||
      !ok(pack->putLong(kReadOnlyKey, isFieldReadOnly(field))) || !ok(pack->putLong(kOptionsKey, 1)) ||
      !ok(pack->putLong(kFieldIDKey, int(fieldID))) || (names && !ok(pack->putPack(kNamesKey, names))) ||
      !ok(pack->putLong(kTypeKey, int(type.type))) || !putTypeParts(languages, fieldID, type, pack) ||
      !getFieldDefFromPack(field, additional, pack)) {
    return 0;
  }
  *definition = pack.detach();
  return 1;
}

// A string-enum field shows its list table and values, a table field its
// sub-table and that table's layout, a text field its sort languages.
int CVleDatabaseObject::putTypeParts(IFieldProperties5* properties, unsigned fieldID, const tFieldType& type,
                                     IPack* definition) {
  switch (type.type) {
    case kFieldCodeText:
      return putSortLanguages(properties, fieldID, definition);
    case kFieldCodeStringEnum:
      return ok(definition->putString(kListTableKey, type.qualifier)) &&
             putListValues(type.qualifier, definition);
    case kFieldCodeTable: {
      CInterfacePtr<IPack> layout;
      return ok(definition->putString(kSubTableKey, type.qualifier)) && getLayoutProperties(type.qualifier, &layout) &&
             ok(definition->putPack(kSubLayoutKey, layout));
    }
    default:
      return 1;
  }
}

int CVleDatabaseObject::putListValues(const CXString& listTable, IPack* definition) {
  if (listTable.isEmpty()) return putEmptyPack(definition, kListValuesKey, false);
  CInterfacePtr<IStringListTable> list;
  CInterfacePtr<IPack> values;
  return getStringListTable(listTable, &list) && ok(list->getEntriesPack(&values)) &&
         ok(definition->putPack(kListValuesKey, values));
}

int CVleDatabaseObject::getLayoutProperties(const CXString& table, IPack** layout) {
  CInterfacePtr<ITable> opened;
  CInterfacePtr<IFieldProperties2> properties;
  CInterfacePtr<IPack> list;
  if (!layout) return uerNoError(kdbeErrBadArgument);
  if (!getTable(table, &opened) || !queryTable(opened, IID_IFieldProperties2, &properties) ||
      !ok(createListPackInstance(&list))) {
    return 0;
  }
  int count = 0;
  if (!ok(opened->countFields(&count))) return 0;
  for (int index = 0; index < count; ++index) {
    int hasGUID = 0;
    _GUID field{};
    CInterfacePtr<IPack> definition;
    if (!ok(properties->getIndFieldProperties(index, nullptr, &hasGUID, &field, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, nullptr))) {
      return 0;
    }
    if (hasGUID && !(getFieldProperties(opened, field, &definition) && ok(list->appendPack(definition)))) return 0;
  }
  *layout = list.detach();
  return 1;
}
