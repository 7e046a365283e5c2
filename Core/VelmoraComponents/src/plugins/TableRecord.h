// CTableRecord: a server plug-in's typed access to the values of one
// record by field ID (ITableRecord, ITableFields.h), passed through to the
// engine record. Pictures are stored as binary values: the bytes of the
// pixmap's compressed pack in the stored byte order. A query for
// IID_IRecord answers the engine record.

#ifndef TABLE_RECORD_H
#define TABLE_RECORD_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IPixmap.h"
#include "IRecord.h"
#include "ITableFields.h"
#include "tables/GDBObject.h"

// The operations of ITableRecord, as X(name, parameters, arguments).
#define ITABLERECORD_OPERATIONS(X)                                                                          \
  X(isFieldValueSet, (unsigned int fieldID, int* set), (fieldID, set))                                      \
  X(getFieldBinaryValueSize, (unsigned int fieldID, int* size), (fieldID, size))                            \
  X(getFieldBooleanValue, (unsigned int fieldID, int* value), (fieldID, value))                             \
  X(getFieldIntegerValue, (unsigned int fieldID, int* value), (fieldID, value))                             \
  X(getFieldEnumValue, (unsigned int fieldID, int* value), (fieldID, value))                                \
  X(getFieldRealValue, (unsigned int fieldID, double* value), (fieldID, value))                             \
  X(getFieldDateValue, (unsigned int fieldID, unsigned int* value), (fieldID, value))                       \
  X(getFieldStringValue, (unsigned int fieldID, unsigned short** value), (fieldID, value))                  \
  X(getFieldBinaryValue, (unsigned int fieldID, void* buffer, int capacity, int* size),                     \
    (fieldID, buffer, capacity, size))                                                                      \
  X(getFieldPixmapValue, (unsigned int fieldID, IPixmap** pixmap), (fieldID, pixmap))                       \
  X(clearValue, (unsigned int fieldID), (fieldID))                                                          \
  X(setFieldBooleanValue, (unsigned int fieldID, int value), (fieldID, value))                              \
  X(setFieldIntegerValue, (unsigned int fieldID, int value), (fieldID, value))                              \
  X(setFieldEnumValue, (unsigned int fieldID, int value), (fieldID, value))                                 \
  X(setFieldRealValue, (unsigned int fieldID, double value), (fieldID, value))                              \
  X(setFieldDateValue, (unsigned int fieldID, unsigned int value), (fieldID, value))                        \
  X(setFieldStringValue, (unsigned int fieldID, unsigned short* value), (fieldID, value))                   \
  X(setFieldBinaryValue, (unsigned int fieldID, void* data, int size), (fieldID, data, size))               \
  X(setFieldPixmapValue, (unsigned int fieldID, IPixmap* pixmap), (fieldID, pixmap))

class CTableRecord : public COrvanTarget, private CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  CTableRecord();
  ~CTableRecord() override;

  // Keeps the record: 1.
  int initialize(IRecord* record);

#define TABLE_RECORD_DECLARE(name, parameters, arguments) int name parameters;
  ITABLERECORD_OPERATIONS(TABLE_RECORD_DECLARE)
#undef TABLE_RECORD_DECLARE

 private:
  // The parts' QueryInterface: IID_IRecord is the engine record's.
  tResultCode queryInterface(const _GUID& iid, void** out);

  ORVAN_BEGIN_INTERFACE_PART(ITableRecord, ITableRecord)
#define TABLE_RECORD_DECLARE_PART(name, parameters, arguments) tResultCode name parameters override;
  ITABLERECORD_OPERATIONS(TABLE_RECORD_DECLARE_PART)
#undef TABLE_RECORD_DECLARE_PART
  ORVAN_END_INTERFACE_PART(ITableRecord)

  CInterfacePtr<IRecord> m_record;
};

#endif  // TABLE_RECORD_H
