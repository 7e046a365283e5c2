// CRecordObj: the record object (IRecord.h), the field values of one catalog
// record in a data pack (a pack object of this module, made on first use),
// the set of fields explicitly undefined and the record's ID.
//
// No lock: one thread uses a record at a time. Records may share one data
// pack (getDataPack, putDataPack); writers then share its contents.

#ifndef CRECORD_OBJ_H
#define CRECORD_OBJ_H

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CStdSet.h"
#include "IPack.h"
#include "IRecord.h"

// The IRecord operations, as X(name, parameters, arguments). Each has a
// method of the same name that returns a success flag and records the error.
// clang-format off
#define CRECORD_OPERATIONS(X)                                                                     \
  X(putBool, (unsigned field, int value), (field, value))                                         \
  X(putInteger, (unsigned field, int value), (field, value))                                      \
  X(putIntegerArray, (unsigned field, int* values, unsigned count), (field, values, count))       \
  X(putLongInteger, (unsigned field, unsigned long long value), (field, value))                   \
  X(putReal, (unsigned field, double value), (field, value))                                      \
  X(putString, (unsigned field, const CXString& value), (field, value))                           \
  X(putDate, (unsigned field, unsigned value), (field, value))                                    \
  X(putStringEnum, (unsigned field, int index), (field, index))                                   \
  X(putBinary, (unsigned field, unsigned char* data, int size), (field, data, size))              \
  X(putPicture, (unsigned field, unsigned char* data, int size), (field, data, size))             \
  X(putAudio, (unsigned field, unsigned char* data, int size), (field, data, size))               \
  X(putUndefined, (unsigned field), (field))                                                      \
  X(hasFieldEntry, (unsigned field, int* has), (field, has))                                      \
  X(countEntries, (int* count), (count))                                                          \
  X(getIndEntry, (int index, unsigned* field), (index, field))                                    \
  X(getBool, (unsigned field, int* value), (field, value))                                        \
  X(getInteger, (unsigned field, int* value), (field, value))                                     \
  X(getIntegerArray, (unsigned field, int* values, unsigned* count), (field, values, count))      \
  X(getLongInteger, (unsigned field, unsigned long long* value), (field, value))                  \
  X(getReal, (unsigned field, double* value), (field, value))                                     \
  X(getString, (unsigned field, CXString* value), (field, value))                                 \
  X(getDate, (unsigned field, unsigned* value), (field, value))                                   \
  X(getStringEnum, (unsigned field, int* index), (field, index))                                  \
  X(getBinary, (unsigned field, unsigned char* buffer, int* size), (field, buffer, size))         \
  X(getPicture, (unsigned field, unsigned char* buffer, int* size), (field, buffer, size))        \
  X(getAudio, (unsigned field, unsigned char* buffer, int* size), (field, buffer, size))          \
  X(getEntryIntegerValue, (unsigned field, int* value), (field, value))                           \
  X(getEntryStringValue, (unsigned field, CXString* value), (field, value))                       \
  X(deleteEntry, (unsigned field), (field))                                                       \
  X(getDataPack, (IPack** pack), (pack))                                                          \
  X(putDataPack, (IPack* pack), (pack))                                                           \
  X(getIPack, (IPack** pack), (pack))                                                             \
  X(mountPack, (IPack* pack), (pack))                                                             \
  X(merge, (IRecord* other), (other))                                                             \
  X(setID, (int id), (id))                                                                        \
  X(getID, (int* id), (id))                                                                       \
  X(getUndefinedEntries, (CStdSet<unsigned int>* fields), (fields))                               \
  X(setEntryUndefined, (unsigned field), (field))                                                 \
  X(isEntryUndefined, (unsigned field, int* undefined), (field, undefined))                       \
  X(clearUndefinedEntries, (), ())
// clang-format on

class CRecordObj : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CRecordObj)
 public:
  CRecordObj();
  ~CRecordObj() override;

#define CRECORD_DECLARE_METHOD(name, parameters, arguments) int name parameters;
  CRECORD_OPERATIONS(CRECORD_DECLARE_METHOD)
#undef CRECORD_DECLARE_METHOD

  ORVAN_BEGIN_INTERFACE_PART(IRecord, IRecord)
#define CRECORD_DECLARE_OPERATION(name, parameters, arguments) tResultCode name parameters override;
  CRECORD_OPERATIONS(CRECORD_DECLARE_OPERATION)
#undef CRECORD_DECLARE_OPERATION
  ORVAN_END_INTERFACE_PART(IRecord)

 private:
  // Makes an empty data pack when there is none.
  int ensureDataPack();
  // `put(pack)` (a result code) on the data pack, made first when needed;
  // then the field is no longer undefined.
  template <class Put>
  int store(unsigned field, Put put);
  // `get(pack)` (a result code) on the data pack; error 1003 without one.
  template <class Get>
  int read(Get get);
  // putByteArray of `size` bytes, refusing a negative size (error 10).
  int putBytes(unsigned field, unsigned char* data, int size);
  // getByteArray into a buffer of *size bytes.
  int getBytes(unsigned field, unsigned char* buffer, int* size);
  // The first element of an array item (error 1003 when it has none).
  int getFirstElement(unsigned field, int* value);
  // getEntryIntegerValue through the item's type, then its value.
  int getEntryIntegerValueInSteps(unsigned field, int* value);
  // The record pack under 'Data' of the pack form `form` as the data pack.
  int mountDataPack(IPack* form);
  // Removes the field's stored value, if there is one.
  int removeValue(unsigned field);

  CStdSet<unsigned int> m_undefined;
  CInterfacePtr<IPack> m_data;  // null until first needed
  int m_id = -1;
};

#endif  // CRECORD_OBJ_H
