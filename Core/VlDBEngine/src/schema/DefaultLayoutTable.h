// The built-in template of a new catalog: the tables "AssetRecords" and
// "Categories" with their standard fields, and one string list for each
// string-enumeration field of those tables with its built-in values. A new
// catalog is cloned from it through the interfaces an open catalog's
// tables answer, read-only and from the compiled-in tables below.
//
// CDefaultLayoutTable serves one table definition through ITablePrivate,
// ITable, IFieldProperties and IFieldPropertiesPrivate; it answers the
// names, types, indexing, GUIDs, localised names and additional properties
// of its fields and refuses every change, search and record operation
// (kdbeErrNotOffered). A field's additional properties are 'fFlg' (4, plus
// 1 with flag A, plus 8 with flag B, plus 0x80 without flag C) and 'fVlI'
// (the value interpretation).
//
// CDefaultStringListTable serves the values of one field through
// ITablePrivate and IStringListTable, with their localised texts where the
// field-name resources have them and the built-in texts otherwise.
//
// Operations return 1 on success and 0 with the error raised.

#ifndef DEFAULT_LAYOUT_TABLE_H
#define DEFAULT_LAYOUT_TABLE_H

#include "COrvanTarget.h"
#include "CXString.h"
#include "schema/DefaultLayoutParts.h"
#include "IStringListTable.h"
#include "ITable.h"
#include "StandardRecordFields.h"

struct tTableDefinition {
  const char* name;
  const tStandardFieldDefinition* fields;
  u32 fieldCount;
};

struct tStringEnumValue {
  u32 fieldID;
  const char* text;
  int32 valueID;
  const char* stringList;
  const _GUID* guid;
};

inline constexpr u32 kStandardTableCount = 2;
inline constexpr u32 kStringEnumValueCount = 27;
extern const tTableDefinition g_StandardTableDefinitions[kStandardTableCount];
extern const tStringEnumValue g_STbl_StringEnumValues[kStringEnumValueCount];

// The field flags handed out as 'fFlg'.
u32 standardFieldFlags(const tStandardFieldDefinition& field);

class CDefaultLayoutTable : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  explicit CDefaultLayoutTable(const tTableDefinition* table);
  ~CDefaultLayoutTable() override;

  int getName(CXString* name);
  int getName_alreadyLocked(CXString* name);
  int getType_alreadyLocked(unsigned char* type);
  int countFields(int* count);
  // A position at or beyond the count: kdbeErrOutOfRange.
  int getIndField(int position, unsigned* fieldID, CXString* name, tFieldType* type);
  // An unknown field fails without an error.
  int getIndexing(unsigned fieldID, unsigned* flags);
  // An unknown field gives *found 0 and succeeds.
  int getGlobalID(unsigned fieldID, _GUID* guid, int* found);
  int getGlobalID_alreadyLocked(unsigned fieldID, _GUID* guid, int* found);
  // The name that the field-name resources hold for the field in the
  // language; an unknown field fails without an error.
  int getExternalName(unsigned fieldID, unsigned language, CXString* name, int* found);
  int getExternalName_alreadyLocked(unsigned fieldID, unsigned language, CXString* name, int* found);
  // A new record pack with 'fFlg' and 'fVlI'; an unknown field fails
  // without an error.
  int getFieldAdditionalProperties(unsigned fieldID, IPack** properties);
  int getFieldAdditionalProperties_alreadyLocked(unsigned fieldID, IPack** properties);
  // A new empty record pack.
  int getGlobalAdditionalProperties(IPack** properties);
  int getGlobalAdditionalProperties_alreadyLocked(IPack** properties);

  ORVAN_BEGIN_INTERFACE_PART(ITablePrivate, ITablePrivate)
  ITABLEPRIVATE_OPERATIONS(DEFAULT_LAYOUT_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(ITablePrivate)
  ORVAN_BEGIN_INTERFACE_PART(ITable, ITable)
  ITABLE_OPERATIONS(DEFAULT_LAYOUT_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(ITable)
  ORVAN_BEGIN_INTERFACE_PART(IFieldProperties, IFieldProperties)
  IFIELDPROPERTIES_OPERATIONS(DEFAULT_LAYOUT_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IFieldProperties)
  ORVAN_BEGIN_INTERFACE_PART(IFieldPropertiesPrivate, IFieldPropertiesPrivate)
  IFIELDPROPERTIESPRIVATE_OPERATIONS(DEFAULT_LAYOUT_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IFieldPropertiesPrivate)

 private:
  // The field's definition, or null.
  const tStandardFieldDefinition* field(unsigned fieldID) const;

  const tTableDefinition* const m_table;
};

class CDefaultStringListTable : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  explicit CDefaultStringListTable(u32 fieldID);
  ~CDefaultStringListTable() override;

  int isValid(int* valid);
  // The string list of the field's first value.
  int getName(CXString* name);
  int getName_alreadyLocked(CXString* name);
  int getType_alreadyLocked(unsigned char* type);
  int countEntries(int* count);
  // The position-th value of the field; *inLanguage tells whether the text
  // is a localised one. A position outside the values: kdbeErrOutOfRange.
  int getIndEntry(int position, unsigned language, int* id, CXString* text, int* inLanguage);

  ORVAN_BEGIN_INTERFACE_PART(ITablePrivate, ITablePrivate)
  ITABLEPRIVATE_OPERATIONS(DEFAULT_LAYOUT_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(ITablePrivate)
  ORVAN_BEGIN_INTERFACE_PART(IStringListTable, IStringListTable)
  ISTRINGLISTTABLE_OPERATIONS(DEFAULT_LAYOUT_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IStringListTable)

 private:
  // The position-th value of the field, or null.
  const tStringEnumValue* value(int position) const;

  const u32 m_fieldID;
};

#endif  // DEFAULT_LAYOUT_TABLE_H
