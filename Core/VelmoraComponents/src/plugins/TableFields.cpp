// A plug-in's view of a table's fields (TableFields.h).

#include "plugins/TableFields.h"

#include "ModuleIdentity.h"
#include "common/ComponentCalls.h"

namespace {

// The string-enum field type: its qualifier names the string-list table.
constexpr u32 kStringEnumType = 7;

// A new UTF-16 copy of `text` into *out: 1, or 0.
int newText(const CXString& text, unsigned short** out) { return text.getNewUString(out); }

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CTableFields, COrvanTarget)
ORVAN_INTERFACE_PART(CTableFields, IID_ITableFields, ITableFields)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CTableFields, ITableFields, queryInterface)
GDB_FORWARD_PART(CTableFields, ITableFields, countFields, (unsigned int* count), (count))
GDB_FORWARD_PART(CTableFields, ITableFields, getIndField,
                 (unsigned int index, unsigned int* fieldID, _GUID* guid, unsigned int* type),
                 (index, fieldID, guid, type))
GDB_FORWARD_PART(CTableFields, ITableFields, getFieldByUID, (_GUID guid, unsigned int* fieldID, unsigned int* type),
                 (guid, fieldID, type))
GDB_FORWARD_PART(CTableFields, ITableFields, getFieldName,
                 (unsigned int fieldID, unsigned int language, int* found, unsigned short** name),
                 (fieldID, language, found, name))
GDB_FORWARD_PART(CTableFields, ITableFields, countStringEnumValues, (unsigned int fieldID, unsigned int* count),
                 (fieldID, count))
GDB_FORWARD_PART(CTableFields, ITableFields, getIndStringEnumValue,
                 (unsigned int fieldID, unsigned int index, int* entryID, unsigned int language, int* found,
                  unsigned short** text),
                 (fieldID, index, entryID, language, found, text))

CTableFields::CTableFields() { increaseModuleUsage(__FILE__, __LINE__); }

CTableFields::~CTableFields() { decreaseModuleUsage(__FILE__, __LINE__); }

tResultCode CTableFields::queryInterface(const _GUID& iid, void** out) {
  if (iid == IID_ITable && m_table) return m_table->QueryInterface(iid, out);
  return ExternalQueryInterface(iid, out);
}

int CTableFields::initialize(IDatabase* catalog, ITable* table) {
  m_catalog = catalog;
  m_table = table;
  return interfaceOf(table, IID_IFieldProperties, &m_fieldProperties);
}

int CTableFields::countFields(unsigned int* count) {
  int fields = 0;
  if (!count || !m_table || comFailed(m_table->countFields(&fields))) return 0;
  *count = unsigned(fields);
  return 1;
}

int CTableFields::getIndField(unsigned int index, unsigned int* fieldID, _GUID* guid, unsigned int* type) {
  unsigned id = 0;
  CXString name;
  tFieldType fieldType;
  if (!m_table || comFailed(m_table->getIndField(int(index), &id, &name, &fieldType))) return 0;
  if (fieldID) *fieldID = id;
  if (type) *type = fieldType.type;
  if (!guid) return 1;
  int found = 0;
  return succeeded(m_fieldProperties->getGlobalID(id, guid, &found)) && found;
}

int CTableFields::getFieldByUID(_GUID guid, unsigned int* fieldID, unsigned int* type) {
  unsigned id = 0, flags = 0;
  CXString name;
  tFieldType fieldType;
  int found = 0;
  if (!m_fieldProperties || comFailed(m_fieldProperties->getByGlobalID(guid, &id, &name, &fieldType, &flags, &found)) ||
      !found) {
    return 0;
  }
  if (fieldID) *fieldID = id;
  if (type) *type = fieldType.type;
  return 1;
}

int CTableFields::getFieldName(unsigned int fieldID, unsigned int language, int* found, unsigned short** name) {
  CXString external;
  int has = 0;
  if (!m_fieldProperties || comFailed(m_fieldProperties->getExternalName(fieldID, language, &external, &has))) {
    return 0;
  }
  if (found) *found = has;
  return !has || !name || newText(external, name);
}

int CTableFields::getStringListTable(unsigned int fieldID, IStringListTable** list) {
  if (m_stringList && m_stringListFieldID == fieldID) {
    *list = m_stringList;
    return 1;
  }
  m_stringList = nullptr;
  _GUID guid = {};
  unsigned id = 0, flags = 0;
  CXString name;
  tFieldType type;
  int found = 0;
  if (!m_fieldProperties || comFailed(m_fieldProperties->getGlobalID(fieldID, &guid, &found)) || !found ||
      comFailed(m_fieldProperties->getByGlobalID(guid, &id, &name, &type, &flags, &found)) || !found ||
      type.type != kStringEnumType || !m_catalog ||
      comFailed(m_catalog->getStringListTable(type.qualifier, &m_stringList)) || !m_stringList) {
    m_stringList = nullptr;
    return 0;
  }
  m_stringListFieldID = fieldID;
  *list = m_stringList;
  return 1;
}

int CTableFields::countStringEnumValues(unsigned int fieldID, unsigned int* count) {
  IStringListTable* list = nullptr;
  int entries = 0;
  if (!count || !getStringListTable(fieldID, &list) || comFailed(list->countEntries(&entries))) return 0;
  *count = unsigned(entries);
  return 1;
}

int CTableFields::getIndStringEnumValue(unsigned int fieldID, unsigned int index, int* entryID,
                                        unsigned int language, int* found, unsigned short** text) {
  if (text) *text = nullptr;
  IStringListTable* list = nullptr;
  int id = 0, inLanguage = 0;
  CXString entry;
  if (!getStringListTable(fieldID, &list) || comFailed(list->getIndEntry(int(index), language, &id, &entry, &inLanguage))) {
    return 0;
  }
  if (entryID) *entryID = id;
  if (found) *found = !entry.isEmpty();
  return entry.isEmpty() || !found || !text || newText(entry, text);
}
