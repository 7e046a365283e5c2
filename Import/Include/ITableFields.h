// ITableFields and ITableRecord: a server plug-in's views of a catalog
// table (ICatalogTransaction.h): the table's fields, their names and
// string-enum values, and typed access to one record's values by short
// field ID. Texts handed out are new NUL-terminated UTF-16 buffers of the
// base library's string functions, freed by the plug-in. Every operation
// returns 0 on success and 0x80000008 on failure; an out-parameter that may
// be null is only filled when given. The slot orders and identifiers are
// the contract with plug-in modules.

#ifndef I_TABLE_FIELDS_H
#define I_TABLE_FIELDS_H

#include "IUnknown.h"

class IPixmap;

// {8E5D91F0-3B9D-11D4-9FE3-0080AD783050}
inline constexpr _GUID IID_ITableFields = {
    0x8E5D91F0, 0x3B9D, 0x11D4, {0x9F, 0xE3, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
// {7E54EAA0-3AEC-11D4-9FE3-0080AD783050}
inline constexpr _GUID IID_ITableRecord = {
    0x7E54EAA0, 0x3AEC, 0x11D4, {0x9F, 0xE3, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};

class ITableFields : public IUnknown {
 public:
  virtual tResultCode countFields(unsigned int* count) = 0;
  // The field at `index`: its ID, GUID and type code.
  virtual tResultCode getIndField(unsigned int index, unsigned int* fieldID, _GUID* guid, unsigned int* type) = 0;
  virtual tResultCode getFieldByUID(_GUID guid, unsigned int* fieldID, unsigned int* type) = 0;
  // *found 1 when the field has a name in `language`, which then goes to
  // *name; without one *name is left as it is.
  virtual tResultCode getFieldName(unsigned int fieldID, unsigned int language, int* found, unsigned short** name) = 0;
  // The values of a string-enum field; any other field fails.
  virtual tResultCode countStringEnumValues(unsigned int fieldID, unsigned int* count) = 0;
  virtual tResultCode getIndStringEnumValue(unsigned int fieldID, unsigned int index, int* entryID,
                                            unsigned int language, int* found, unsigned short** text) = 0;

 protected:
  ~ITableFields() = default;
};

class ITableRecord : public IUnknown {
 public:
  virtual tResultCode isFieldValueSet(unsigned int fieldID, int* set) = 0;
  virtual tResultCode getFieldBinaryValueSize(unsigned int fieldID, int* size) = 0;
  virtual tResultCode getFieldBooleanValue(unsigned int fieldID, int* value) = 0;
  virtual tResultCode getFieldIntegerValue(unsigned int fieldID, int* value) = 0;
  virtual tResultCode getFieldEnumValue(unsigned int fieldID, int* value) = 0;
  virtual tResultCode getFieldRealValue(unsigned int fieldID, double* value) = 0;
  virtual tResultCode getFieldDateValue(unsigned int fieldID, unsigned int* value) = 0;
  virtual tResultCode getFieldStringValue(unsigned int fieldID, unsigned short** value) = 0;
  // *size goes in as the buffer's capacity and comes out as the value's
  // size.
  virtual tResultCode getFieldBinaryValue(unsigned int fieldID, void* buffer, int capacity, int* size) = 0;
  virtual tResultCode getFieldPixmapValue(unsigned int fieldID, IPixmap** pixmap) = 0;
  // Marks the value undefined, so that storing the record clears it.
  virtual tResultCode clearValue(unsigned int fieldID) = 0;
  virtual tResultCode setFieldBooleanValue(unsigned int fieldID, int value) = 0;
  virtual tResultCode setFieldIntegerValue(unsigned int fieldID, int value) = 0;
  virtual tResultCode setFieldEnumValue(unsigned int fieldID, int value) = 0;
  virtual tResultCode setFieldRealValue(unsigned int fieldID, double value) = 0;
  virtual tResultCode setFieldDateValue(unsigned int fieldID, unsigned int value) = 0;
  virtual tResultCode setFieldStringValue(unsigned int fieldID, unsigned short* value) = 0;
  virtual tResultCode setFieldBinaryValue(unsigned int fieldID, void* data, int size) = 0;
  virtual tResultCode setFieldPixmapValue(unsigned int fieldID, IPixmap* pixmap) = 0;

 protected:
  ~ITableRecord() = default;
};

#endif  // I_TABLE_FIELDS_H
