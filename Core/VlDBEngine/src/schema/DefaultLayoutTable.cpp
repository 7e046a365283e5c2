// The default layout's tables and string lists (DefaultLayoutTable.h).

#include "schema/DefaultLayoutTable.h"

#include "CInterfacePtr.h"
#include "common/ResultFlags.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "comsComponentsFactory.h"

namespace {

constexpr unsigned char kRecordTableType = 1;
constexpr unsigned char kStringListTableType = 2;
constexpr u32 kFieldFlagsKey = "fFlg"_4cc;
constexpr u32 kValueInterpretationKey = "fVlI"_4cc;

int newRecordPack(IPack** pack) { return ok(createRecPackInstance(pack)); }

}  // namespace

// ---- CDefaultLayoutTable

CDefaultLayoutTable::CDefaultLayoutTable(const tTableDefinition* table) : m_table(table) {}

CDefaultLayoutTable::~CDefaultLayoutTable() = default;

const tStandardFieldDefinition* CDefaultLayoutTable::field(unsigned fieldID) const {
  for (u32 index = 0; index < m_table->fieldCount; ++index) {
    if (m_table->fields[index].fieldID == fieldID) return &m_table->fields[index];
  }
  return nullptr;
}

int CDefaultLayoutTable::getName(CXString* name) {
  *name = CXString(m_table->name);
  return 1;
}

int CDefaultLayoutTable::getName_alreadyLocked(CXString* name) { return getName(name); }

int CDefaultLayoutTable::getType_alreadyLocked(unsigned char* type) {
  *type = kRecordTableType;
  return 1;
}

int CDefaultLayoutTable::countFields(int* count) {
  *count = int(m_table->fieldCount);
  return 1;
}

int CDefaultLayoutTable::getIndField(int position, unsigned* fieldID, CXString* name, tFieldType* type) {
  if (position < 0 || unsigned(position) >= m_table->fieldCount) return uerNoError(kdbeErrOutOfRange);
  const tStandardFieldDefinition& definition = m_table->fields[position];
  *fieldID = definition.fieldID;
  *name = CXString(definition.name);
  type->type = definition.type;
  type->qualifier = CXString(definition.stringList);
  return 1;
}

int CDefaultLayoutTable::getIndexing(unsigned fieldID, unsigned* flags) {
  const tStandardFieldDefinition* definition = field(fieldID);
  if (!definition) return 0;
  *flags = definition->indexing;
  return 1;
}

int CDefaultLayoutTable::getGlobalID(unsigned fieldID, _GUID* guid, int* found) {
  const tStandardFieldDefinition* definition = field(fieldID);
  *found = definition ? 1 : 0;
  if (definition) *guid = *definition->guid;
  return 1;
}

int CDefaultLayoutTable::getGlobalID_alreadyLocked(unsigned fieldID, _GUID* guid, int* found) {
  return getGlobalID(fieldID, guid, found);
}

int CDefaultLayoutTable::getExternalName(unsigned fieldID, unsigned language, CXString* name, int* found) {
  const tStandardFieldDefinition* definition = field(fieldID);
  if (!definition) return 0;
  name->loadFieldNameRsrc(*definition->guid, language);
  *found = name->isEmpty() ? 0 : 1;
  return 1;
}

int CDefaultLayoutTable::getExternalName_alreadyLocked(unsigned fieldID, unsigned language, CXString* name,
                                                       int* found) {
  return getExternalName(fieldID, language, name, found);
}

int CDefaultLayoutTable::getFieldAdditionalProperties(unsigned fieldID, IPack** properties) {
  const tStandardFieldDefinition* definition = field(fieldID);
  if (!definition) return 0;
  CInterfacePtr<IPack> pack;
  if (!newRecordPack(&pack) || !ok(pack->putLong(kFieldFlagsKey, int(standardFieldFlags(*definition)))) ||
      !ok(pack->putLong(kValueInterpretationKey, int(definition->valueInterpretation)))) {
    return 0;
  }
  *properties = pack.detach();
  return 1;
}

int CDefaultLayoutTable::getFieldAdditionalProperties_alreadyLocked(unsigned fieldID, IPack** properties) {
  return getFieldAdditionalProperties(fieldID, properties);
}

int CDefaultLayoutTable::getGlobalAdditionalProperties(IPack** properties) { return newRecordPack(properties); }

int CDefaultLayoutTable::getGlobalAdditionalProperties_alreadyLocked(IPack** properties) {
  return newRecordPack(properties);
}

ORVAN_BEGIN_INTERFACE_MAP(CDefaultLayoutTable, COrvanTarget)
ORVAN_INTERFACE_PART(CDefaultLayoutTable, IID_ITablePrivate, ITablePrivate)
ORVAN_INTERFACE_PART(CDefaultLayoutTable, IID_ITable, ITable)
ORVAN_INTERFACE_PART(CDefaultLayoutTable, IID_IFieldProperties, IFieldProperties)
ORVAN_INTERFACE_PART(CDefaultLayoutTable, IID_IFieldPropertiesPrivate, IFieldPropertiesPrivate)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CDefaultLayoutTable, ITablePrivate)
ORVAN_IMPLEMENT_IUNKNOWN(CDefaultLayoutTable, ITable)
ORVAN_IMPLEMENT_IUNKNOWN(CDefaultLayoutTable, IFieldProperties)
ORVAN_IMPLEMENT_IUNKNOWN(CDefaultLayoutTable, IFieldPropertiesPrivate)

#define DEFAULT_TABLE_FORWARD_PRIVATE(name, parameters, arguments) \
  DEFAULT_LAYOUT_FORWARD(CDefaultLayoutTable, ITablePrivate, name, parameters, arguments)
#define DEFAULT_TABLE_FORWARD_TABLE(name, parameters, arguments) \
  DEFAULT_LAYOUT_FORWARD(CDefaultLayoutTable, ITable, name, parameters, arguments)
#define DEFAULT_TABLE_FORWARD_PROPERTIES(name, parameters, arguments) \
  DEFAULT_LAYOUT_FORWARD(CDefaultLayoutTable, IFieldProperties, name, parameters, arguments)
#define DEFAULT_TABLE_FORWARD_PROPERTIES_PRIVATE(name, parameters, arguments) \
  DEFAULT_LAYOUT_FORWARD(CDefaultLayoutTable, IFieldPropertiesPrivate, name, parameters, arguments)
ITABLEPRIVATE_OPERATIONS(DEFAULT_TABLE_FORWARD_PRIVATE)
ITABLE_OPERATIONS(DEFAULT_TABLE_FORWARD_TABLE)
IFIELDPROPERTIES_OPERATIONS(DEFAULT_TABLE_FORWARD_PROPERTIES)
IFIELDPROPERTIESPRIVATE_OPERATIONS(DEFAULT_TABLE_FORWARD_PROPERTIES_PRIVATE)
#undef DEFAULT_TABLE_FORWARD_PRIVATE
#undef DEFAULT_TABLE_FORWARD_TABLE
#undef DEFAULT_TABLE_FORWARD_PROPERTIES
#undef DEFAULT_TABLE_FORWARD_PROPERTIES_PRIVATE

// ---- CDefaultStringListTable

CDefaultStringListTable::CDefaultStringListTable(u32 fieldID) : m_fieldID(fieldID) {}

CDefaultStringListTable::~CDefaultStringListTable() = default;

const tStringEnumValue* CDefaultStringListTable::value(int position) const {
  if (position < 0) return nullptr;
  for (const tStringEnumValue& entry : g_STbl_StringEnumValues) {
    if (entry.fieldID == m_fieldID && position-- == 0) return &entry;
  }
  return nullptr;
}

int CDefaultStringListTable::isValid(int* valid) {
  *valid = 1;
  return 1;
}

int CDefaultStringListTable::getName(CXString* name) {
  const tStringEnumValue* first = value(0);
  if (!first) return uerNoError(kdbeErrOutOfRange);
  *name = CXString(first->stringList);
  return 1;
}

int CDefaultStringListTable::getName_alreadyLocked(CXString* name) { return getName(name); }

int CDefaultStringListTable::getType_alreadyLocked(unsigned char* type) {
  *type = kStringListTableType;
  return 1;
}

int CDefaultStringListTable::countEntries(int* count) {
  *count = 0;
  for (const tStringEnumValue& entry : g_STbl_StringEnumValues) *count += entry.fieldID == m_fieldID ? 1 : 0;
  return 1;
}

int CDefaultStringListTable::getIndEntry(int position, unsigned language, int* id, CXString* text, int* inLanguage) {
  // Asking beyond the values is refused rather than leaving the outputs
  // unset: a caller would otherwise read whatever they held before.
  const tStringEnumValue* entry = value(position);
  if (!entry) return uerNoError(kdbeErrOutOfRange);
  *id = entry->valueID;
  text->loadStringEnumRsrc(*entry->guid, unsigned(entry->valueID), language);
  *inLanguage = text->isEmpty() ? 0 : 1;
  if (!*inLanguage) *text = CXString(entry->text);
  return 1;
}

ORVAN_BEGIN_INTERFACE_MAP(CDefaultStringListTable, COrvanTarget)
ORVAN_INTERFACE_PART(CDefaultStringListTable, IID_ITablePrivate, ITablePrivate)
ORVAN_INTERFACE_PART(CDefaultStringListTable, IID_IStringListTable, IStringListTable)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CDefaultStringListTable, ITablePrivate)
ORVAN_IMPLEMENT_IUNKNOWN(CDefaultStringListTable, IStringListTable)

#define DEFAULT_LIST_FORWARD_PRIVATE(name, parameters, arguments) \
  DEFAULT_LAYOUT_FORWARD(CDefaultStringListTable, ITablePrivate, name, parameters, arguments)
#define DEFAULT_LIST_FORWARD_LIST(name, parameters, arguments) \
  DEFAULT_LAYOUT_FORWARD(CDefaultStringListTable, IStringListTable, name, parameters, arguments)
ITABLEPRIVATE_OPERATIONS(DEFAULT_LIST_FORWARD_PRIVATE)
ISTRINGLISTTABLE_OPERATIONS(DEFAULT_LIST_FORWARD_LIST)
#undef DEFAULT_LIST_FORWARD_PRIVATE
#undef DEFAULT_LIST_FORWARD_LIST
