// CCatalogFieldSupport: the fields of one table of a catalog described to
// plug-ins through the field-support interfaces that filters implement
// themselves (IFieldSupport.h): IFieldSupport, IFieldSupport5 and
// ICategoryFieldSupport, answered from the table's layout (CLayout.h). A
// filter that fills category fields while cataloging thus learns the real
// fields, types, localised names and string-enumeration values of the
// catalog it writes into. Unlike CFieldSupport.h, which serves a module's
// static field table, this one reads the catalog.
//
// Interface operations answer 0 on success and 0x80000008 on any failure,
// an index past the end included. Every per-field operation looks the
// field up in the layout, so the layout's language-field GUIDs answer as
// their fields. The order of countFields and getIndFieldID (ascending GUID
// order) is taken once and kept for the object's life, while per-field
// lookups see the table as it is. Live objects keep the class library
// loaded.

#ifndef C_CATALOG_FIELD_SUPPORT_H
#define C_CATALOG_FIELD_SUPPORT_H

#include <mutex>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CStdVector.h"
#include "IFieldSupport.h"

class CAppEnv;
class CCatalog;
class CFieldDefinition;
class CLayout;

// Which table of the catalog a field support describes.
enum tLayoutTable : int32 {
  kLayoutTableRecords = 0,
  // Any value but 0 selects the categories table.
  kLayoutTableCategories = 1,
};

class CCatalogFieldSupport : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The field support of `table` in `catalog` for a plug-in of `env`,
  // asked for `iid`: 1 with that interface (one reference), or 0 (error
  // 1000 when memory runs out, the catalog's when it has no such layout).
  static int newObject(CAppEnv* env, CCatalog* catalog, tLayoutTable table, const _GUID& iid, void** out);

  // Keeps the three and takes the table's layout from the catalog.
  int initialize(CAppEnv* env, CCatalog* catalog, tLayoutTable table);

  // The class's operations, which the parts answer; success flags.
  int countFields(unsigned* count);
  int getIndFieldID(unsigned index, _GUID* field);
  // The text is handed out, as a new buffer, only when `*found` is 1.
  int getFieldName(const _GUID& field, unsigned language, int* found, unsigned short** name);
  int getFieldType(const _GUID& field, unsigned* type);
  int countStringEnumValues(const _GUID& field, unsigned* count);
  int getIndStringEnumValue(const _GUID& field, unsigned language, unsigned index, unsigned* valueID,
                            unsigned short** name, int* found);
  // The field support of the catalog's categories table, made once.
  int getCategoryFieldSupport(IFieldSupport** support);
  // The column fields of a table field in ascending GUID order: without
  // `subFields` their number in `*count`, else as many as fit `*count`,
  // which becomes the number copied. 0 for a field of another type.
  int getTableFieldUIDs(const _GUID& field, _GUID* subFields, unsigned* count);
  int getMultipleLanguagesInformation(const _GUID& field, kMultipleLanguagesFieldType* kind, unsigned* language,
                                      _GUID* uid);

  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport, IFieldSupport)
  tResultCode countFields(unsigned* count) override;
  tResultCode getIndFieldID(unsigned index, _GUID* field) override;
  tResultCode getFieldName(_GUID field, unsigned language, int* found, unsigned short** name) override;
  tResultCode getFieldType(_GUID field, unsigned* type) override;
  tResultCode countStringEnumValues(_GUID field, unsigned* count) override;
  tResultCode getIndStringEnumValue(_GUID field, unsigned language, unsigned index, unsigned* valueID,
                                    unsigned short** name, int* found) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport)
  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport5, IFieldSupport5)
  tResultCode getTableFieldUIDs(const _GUID& field, _GUID* subFields, unsigned* count) override;
  tResultCode getMultipleLanguagesInformation(const _GUID& field, kMultipleLanguagesFieldType* kind,
                                              unsigned* language, _GUID* uid) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport5)
  ORVAN_BEGIN_INTERFACE_PART(ICategoryFieldSupport, ICategoryFieldSupport)
  tResultCode getCategoryFieldSupport(IFieldSupport** support) override;
  ORVAN_END_INTERFACE_PART(ICategoryFieldSupport)

 private:
  CCatalogFieldSupport();
  ~CCatalogFieldSupport() override;
  void OnFinalRelease() override;

  int fieldDefinition(const _GUID& field, CFieldDefinition** definition);
  // Fills the indexed fields on first use.
  int indexFields_locked();

  CAppEnv* m_env = nullptr;
  CInterfacePtr<CCatalog> m_catalog;
  tLayoutTable m_table = kLayoutTableRecords;
  CInterfacePtr<CLayout> m_layout;
  // Guards the two members filled on first use.
  std::mutex m_lazy;
  CInterfacePtr<IFieldSupport> m_categoryFieldSupport;
  CStdVector<_GUID> m_indexedFields;
};

#endif  // C_CATALOG_FIELD_SUPPORT_H
