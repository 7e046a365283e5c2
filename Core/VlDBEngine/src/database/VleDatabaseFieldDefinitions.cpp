// The field definition packs of a catalog's fields and the layouts of its
// tables, as clients read them (VleDatabaseObject.h).

#include <new>
#include <vector>

#include "CInterfacePtr.h"
#include "common/ResultFlags.h"
#include "schema/FieldClasses.h"
#include "tables/FieldDefinitionPack.h"
#include "FieldIdentifiers.h"
#include "schema/FieldTypeCodes.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IStringListTable.h"
#include "ITable.h"
#include "OrvanGUID.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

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

int putEmptyPack(IPack* target, unsigned key, bool list) {
  CInterfacePtr<IPack> empty;
  return ok(list ? createListPackInstance(&empty) : createRecPackInstance(&empty)) && ok(target->putPack(key, empty));
}

int putDefault(const _GUID& field, const tDefinitionSetting& setting, IPack* definition) {
  switch (setting.absent) {
    case tSettingDefault::none:
      return 1;
    case tSettingDefault::emptyString:
      return ok(definition->putString(setting.definitionKey, CXString()));
    case tSettingDefault::flags:
      return ok(definition->putLong(setting.definitionKey,
                                    int(field == g_fidCategories ? kCategoriesFieldFlags : kFieldFlags)));
    case tSettingDefault::interpretation:
      return ok(definition->putLong(setting.definitionKey, int(defaultInterpretation(field))));
    case tSettingDefault::emptyList:
      return putEmptyPack(definition, setting.definitionKey, true);
    case tSettingDefault::emptyRecord:
      return putEmptyPack(definition, setting.definitionKey, false);
  }
  return 1;
}

// The field's sort languages as 'SorL', left out when it has none.
int putSortLanguages(IFieldProperties5* properties, unsigned fieldID, IPack* definition) {
  std::vector<unsigned> languages;
  return dbeSortLanguagesOf(properties, fieldID, &languages) &&
         (languages.empty() || ok(definition->putLongArray(kDefSortLanguagesKey, reinterpret_cast<int*>(languages.data()),
                                                           unsigned(languages.size()))));
}

template <class Interface>
int queryTable(ITable* table, const _GUID& iid, Interface** out) {
  return ok(table->QueryInterface(iid, reinterpret_cast<void**>(out)));
}

}  // namespace

int dbePackHasKey(IPack* pack, unsigned key) {
  int has = 0;
  return pack && ok(pack->hasKey(key, &has)) && has;
}

int dbeCopyPackItem(IPack* source, unsigned from, IPack* target, unsigned to) {
  unsigned type = 0, size = 0;
  if (!ok(source->getItemInfo(from, &type, &size))) return 0;
  std::vector<unsigned char> bytes(size);
  return ok(source->getItemPtr(from, &type, bytes.data(), &size)) &&
         ok(target->putItemPtr(to, type, bytes.data(), size));
}

int dbeSortLanguagesOf(IFieldProperties5* properties, unsigned fieldID, std::vector<unsigned>* languages) {
  unsigned** handle = nullptr;
  if (!ok(properties->getSortLanguages(fieldID, &handle))) return 0;
  languages->clear();
  if (!handle) return 1;
  auto* const bytes = reinterpret_cast<unsigned char**>(handle);
  int copied = 1;
  try {
    languages->assign(*handle, *handle + ommGetHdlSize(bytes) / sizeof(unsigned));
  } catch (const std::bad_alloc&) {
    copied = uerNoError(kdbeErrOutOfMemory);
  }
  ommDisposeHdl(bytes);
  return copied;
}

int CVleDatabaseObject::getFieldDefFromPack(const _GUID& field, IPack* additional, IPack* definition) {
  for (const tDefinitionSetting& setting : kDefinitionSettings) {
    const int copied = dbePackHasKey(additional, setting.storedKey)
                           ? dbeCopyPackItem(additional, setting.storedKey, definition, setting.definitionKey)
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
  if (!ok(pack->putLong(kDefIndexingKey, int(indexing))) || !ok(pack->putGUID(kDefGlobalIDKey, field)) ||
      !ok(pack->putLong(kDefDeletableKey, isFieldDeletable(field))) ||
      !ok(pack->putLong(kDefReadOnlyKey, isFieldReadOnly(field))) || !ok(pack->putLong(kDefOptionsKey, 1)) ||
      !ok(pack->putLong(kDefFieldIDKey, int(fieldID))) || (names && !ok(pack->putPack(kDefNamesKey, names))) ||
      !ok(pack->putLong(kDefTypeKey, int(type.type))) || !putTypeParts(languages, fieldID, type, pack) ||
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
      return ok(definition->putString(kDefListTableKey, type.qualifier)) &&
             putListValues(type.qualifier, definition);
    case kFieldCodeTable: {
      CInterfacePtr<IPack> layout;
      return ok(definition->putString(kDefSubTableKey, type.qualifier)) && getLayoutProperties(type.qualifier, &layout) &&
             ok(definition->putPack(kDefSubLayoutKey, layout));
    }
    default:
      return 1;
  }
}

int CVleDatabaseObject::putListValues(const CXString& listTable, IPack* definition) {
  if (listTable.isEmpty()) return putEmptyPack(definition, kDefListValuesKey, false);
  CInterfacePtr<IStringListTable> list;
  CInterfacePtr<IPack> values;
  return getStringListTable(listTable, &list) && ok(list->getEntriesPack(&values)) &&
         ok(definition->putPack(kDefListValuesKey, values));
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
