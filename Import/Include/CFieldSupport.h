// CFieldSupport: the ready-made implementation of IFieldSupport to
// IFieldSupport5 (IFieldSupport.h) over a module's static table of field
// entries. Filters, asset stores and the class library describe the fields
// they supply with it; a subclass overrides any of its operations.
//
// Compiled into every deliverable that uses it (Import/src). Names come
// from the module's field-name resources (CXString::loadFieldNameRsrc and
// loadStringEnumRsrc), not from the table.

#ifndef CFIELD_SUPPORT_H
#define CFIELD_SUPPORT_H

#include "COrvanTarget.h"
#include "IFieldSupport.h"
#include "OrvanTypes.h"

// One row of a module's field table: read-only data of the module.
struct tFieldEntry3 {
  _GUID field;
  // 0 string, 1 Boolean, 2 32-bit integer, 3 real, 4 date, 5 binary,
  // 6 picture, 7 string enumeration, 8 audio, 9 64-bit integer, 10 table.
  u32 type;
  // The bits of the field definitions; a plain field carries 0x28.
  u32 flags;
  // 0 none, 1 reference to a file or folder, 2 resolution, 3 length
  // (width, height), 4 size in bytes, 6 period.
  u32 valueInterpretation;
  u32 reserved;  // 0
  u32 stringEnumCount;
  // The value IDs of a string-enumeration field, in display order, or null.
  const u32* stringEnumValues;
  u64 subFieldCount;
  // The column fields of a table field, or null.
  const _GUID* subFields;
};

class CFieldSupport : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // No entries and no table.
  CFieldSupport();
  // `count` entries of `table`, which is not copied and must outlive the
  // object.
  CFieldSupport(unsigned long count, const tFieldEntry3* table);
  ~CFieldSupport() override;

  // Each operation answers a result code, unless said otherwise. Looking a
  // field up takes its first entry in table order; a field that has none
  // (or an object without a table) answers kcomIndexOutOfRange.

  // The number of entries; 0.
  virtual tResultCode countFields(unsigned* count);
  // kcomNotImplemented without a table; kcomIndexOutOfRange when `index`
  // is not below the count.
  virtual tResultCode getIndFieldID(unsigned index, _GUID* field);
  // The field's name from the resources, whether or not the table lists
  // the field: 0 with *found 1 and a new copy in *name; 0 with *found 0 and
  // *name untouched when it has no name; kcomFailure when the copy cannot
  // be made.
  virtual tResultCode getFieldName(_GUID field, unsigned language, int* found, unsigned short** name);
  virtual tResultCode getFieldType(_GUID field, unsigned* type);
  virtual tResultCode countStringEnumValues(_GUID field, unsigned* count);
  // Looks the field up; kcomIndexOutOfRange when `index` is not below its
  // count of values. Otherwise *valueID is the value ID at `index` and the
  // value's name is answered as getFieldName answers names.
  virtual tResultCode getIndStringEnumValue(_GUID field, unsigned language, unsigned index, unsigned* valueID,
                                            unsigned short** name, int* found);
  virtual tResultCode getFieldFlags(_GUID field, unsigned* flags);
  // kcomNotImplemented.
  virtual tResultCode getDefaultMasterCategoryName(unsigned short** name);
  virtual tResultCode getValueInterpretation(_GUID field, unsigned* interpretation);
  // A flag: 0 for a field without an entry. With `subFields` null stores
  // the number of column fields in *count; otherwise copies the smaller of
  // *count and that number of them into `subFields`, *count unchanged.
  virtual int getTableFieldUIDs(const _GUID& field, _GUID* subFields, unsigned* count);
  // A flag: always 0, storing nothing.
  virtual int getMultipleLanguagesInformation(const _GUID& field, kMultipleLanguagesFieldType* kind, unsigned* count,
                                              _GUID* fields);

  // The parts of IFieldSupport to IFieldSupport4 pass the result code on;
  // those of IFieldSupport5 answer 0 or kcomFailure for the flag.
  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport, IFieldSupport)
  tResultCode countFields(unsigned* count) override;
  tResultCode getIndFieldID(unsigned index, _GUID* field) override;
  tResultCode getFieldName(_GUID field, unsigned language, int* found, unsigned short** name) override;
  tResultCode getFieldType(_GUID field, unsigned* type) override;
  tResultCode countStringEnumValues(_GUID field, unsigned* count) override;
  tResultCode getIndStringEnumValue(_GUID field, unsigned language, unsigned index, unsigned* valueID,
                                    unsigned short** name, int* found) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport)

  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport2, IFieldSupport2)
  tResultCode getFieldFlags(_GUID field, unsigned* flags) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport2)

  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport3, IFieldSupport3)
  tResultCode getDefaultMasterCategoryName(unsigned short** name) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport3)

  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport4, IFieldSupport4)
  tResultCode getValueInterpretation(_GUID field, unsigned* interpretation) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport4)

  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport5, IFieldSupport5)
  tResultCode getTableFieldUIDs(const _GUID& field, _GUID* subFields, unsigned* count) override;
  tResultCode getMultipleLanguagesInformation(const _GUID& field, kMultipleLanguagesFieldType* kind, unsigned* count,
                                              _GUID* fields) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport5)

 protected:
  // The first entry of `field`, or null.
  const tFieldEntry3* findField(const _GUID& field) const;

 private:
  unsigned long m_count;
  const tFieldEntry3* m_table;
};

#endif  // CFIELD_SUPPORT_H
