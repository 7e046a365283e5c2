// CTableFields: a server plug-in's read-only view of a catalog table's
// fields (ITableFields, ITableFields.h): their IDs, GUIDs and types, their
// names and the values of string-enum fields, passed through to the
// engine's table, field properties and string-list tables. It holds the
// string-list table of the last string-enum field asked about. A query for
// IID_ITable answers the engine table.

#ifndef TABLE_FIELDS_H
#define TABLE_FIELDS_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IDatabase.h"
#include "IStringListTable.h"
#include "ITable.h"
#include "ITableFields.h"

class CTableFields : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  CTableFields();
  ~CTableFields() override;

  // Keeps both and the table's field properties: 1, or 0.
  int initialize(IDatabase* catalog, ITable* table);

  int countFields(unsigned int* count);
  int getIndField(unsigned int index, unsigned int* fieldID, _GUID* guid, unsigned int* type);
  int getFieldByUID(_GUID guid, unsigned int* fieldID, unsigned int* type);
  int getFieldName(unsigned int fieldID, unsigned int language, int* found, unsigned short** name);
  int countStringEnumValues(unsigned int fieldID, unsigned int* count);
  int getIndStringEnumValue(unsigned int fieldID, unsigned int index, int* entryID, unsigned int language,
                            int* found, unsigned short** text);

 private:
  // The parts' QueryInterface: IID_ITable is the engine table's.
  tResultCode queryInterface(const _GUID& iid, void** out);

  // The string-list table of a string-enum field, opened once per field in
  // a row; 0 for any other field.
  int getStringListTable(unsigned int fieldID, IStringListTable** list);

  ORVAN_BEGIN_INTERFACE_PART(ITableFields, ITableFields)
  tResultCode countFields(unsigned int* count) override;
  tResultCode getIndField(unsigned int index, unsigned int* fieldID, _GUID* guid, unsigned int* type) override;
  tResultCode getFieldByUID(_GUID guid, unsigned int* fieldID, unsigned int* type) override;
  tResultCode getFieldName(unsigned int fieldID, unsigned int language, int* found, unsigned short** name) override;
  tResultCode countStringEnumValues(unsigned int fieldID, unsigned int* count) override;
  tResultCode getIndStringEnumValue(unsigned int fieldID, unsigned int index, int* entryID, unsigned int language,
                                    int* found, unsigned short** text) override;
  ORVAN_END_INTERFACE_PART(ITableFields)

  CInterfacePtr<IDatabase> m_catalog;
  CInterfacePtr<ITable> m_table;
  CInterfacePtr<IFieldProperties> m_fieldProperties;
  CInterfacePtr<IStringListTable> m_stringList;
  unsigned m_stringListFieldID = 0;
};

#endif  // TABLE_FIELDS_H
