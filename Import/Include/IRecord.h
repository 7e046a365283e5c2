// IRecord: the field values of one catalog record as the catalog engine, the
// server components and the class library pass them between them. Records
// are made by OrvanComponents (createRecordInstance, comsComponentsFactory.h,
// or by CLSID_CRecordObj).
//
// A record holds a data pack (IPack.h) with one item per stored value, keyed
// by the field's 32-bit number, a set of field numbers whose value is
// explicitly undefined, and the record's ID (-1 in a new record). A field is
// stored, undefined or absent: the puts and setEntryUndefined keep the first
// two apart, putUndefined alone leaves a stored value in place.
//
// Value kinds and their items: boolean 'Bool'; integer, date and
// string-enumeration index 'Long'; integer array 'Long' array; 64-bit
// integer 'Lo64'; real 'Dble'; string 'UChr'; binary, picture and audio
// 'Byte'.
//
// Pack form (getIPack, mountPack): a record pack with 'Data', the data pack
// nested, when the record has one, and 'Undf', a list pack of 4-byte 'Long'
// items in ascending order, when fields are undefined. The record ID is not
// part of it; a record with neither gives a pack object without contents.
//
// Every operation returns 0 or kcomFailure. The getters, getIndEntry and
// deleteEntry fail with error 1003 while the record has no data pack; a
// missing field fails with error 1003 as the pack's getters do. The slot
// order below is the interface's contract. One thread uses a record at a
// time.

#ifndef I_RECORD_H
#define I_RECORD_H

#include "IUnknown.h"

class CXString;
class IPack;
template <typename T>
class CStdSet;

// {64095F44-5C47-11D2-A72C-0000C000CDD3}
inline constexpr _GUID CLSID_CRecordObj = {
    0x64095F44, 0x5C47, 0x11D2, {0xA7, 0x2C, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// {B55CC174-5C42-11D2-A72C-0000C000CDD3}
inline constexpr _GUID IID_IRecord = {0xB55CC174, 0x5C42, 0x11D2, {0xA7, 0x2C, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

class IRecord : public IUnknown {
 public:
  // Each put stores the value and takes the field out of the undefined set.
  // A negative `size` is error 10.
  virtual tResultCode putBool(unsigned field, int value) = 0;
  virtual tResultCode putInteger(unsigned field, int value) = 0;
  virtual tResultCode putIntegerArray(unsigned field, int* values, unsigned count) = 0;
  virtual tResultCode putLongInteger(unsigned field, unsigned long long value) = 0;
  virtual tResultCode putReal(unsigned field, double value) = 0;
  virtual tResultCode putString(unsigned field, const CXString& value) = 0;
  virtual tResultCode putDate(unsigned field, unsigned value) = 0;
  virtual tResultCode putStringEnum(unsigned field, int index) = 0;
  virtual tResultCode putBinary(unsigned field, unsigned char* data, int size) = 0;
  virtual tResultCode putPicture(unsigned field, unsigned char* data, int size) = 0;
  virtual tResultCode putAudio(unsigned field, unsigned char* data, int size) = 0;
  // Adds the field to the undefined set; a stored value stays.
  virtual tResultCode putUndefined(unsigned field) = 0;

  // Without a data pack: *has 0, *count 0, success.
  virtual tResultCode hasFieldEntry(unsigned field, int* has) = 0;
  virtual tResultCode countEntries(int* count) = 0;
  // The field number of the stored value at `index`.
  virtual tResultCode getIndEntry(int index, unsigned* field) = 0;

  virtual tResultCode getBool(unsigned field, int* value) = 0;
  virtual tResultCode getInteger(unsigned field, int* value) = 0;
  // As IPack::getLongArray: up to *count values, *count set to the item's.
  virtual tResultCode getIntegerArray(unsigned field, int* values, unsigned* count) = 0;
  virtual tResultCode getLongInteger(unsigned field, unsigned long long* value) = 0;
  virtual tResultCode getReal(unsigned field, double* value) = 0;
  virtual tResultCode getString(unsigned field, CXString* value) = 0;
  virtual tResultCode getDate(unsigned field, unsigned* value) = 0;
  // The first element of a 'Long', 'Shrt', 'Byte' or 'Bool' item, widened
  // with its sign; an item without elements is error 1003.
  virtual tResultCode getStringEnum(unsigned field, int* index) = 0;
  // Copy up to *size bytes (the whole item when it fits) and set *size to
  // the item's size; with a null buffer only the size. A negative *size
  // with a buffer is error 10.
  virtual tResultCode getBinary(unsigned field, unsigned char* buffer, int* size) = 0;
  virtual tResultCode getPicture(unsigned field, unsigned char* buffer, int* size) = 0;
  virtual tResultCode getAudio(unsigned field, unsigned char* buffer, int* size) = 0;
  // A 'Bool' item as 1 (any non-zero byte) or 0, a 'Long' item's first
  // value; any other type is error 1003.
  virtual tResultCode getEntryIntegerValue(unsigned field, int* value) = 0;
  virtual tResultCode getEntryStringValue(unsigned field, CXString* value) = 0;
  // Removes the stored value (none stored: success); the undefined set
  // stays.
  virtual tResultCode deleteEntry(unsigned field) = 0;

  // The record's own data pack with a reference added, made empty first when
  // there is none; changes through it change the record.
  virtual tResultCode getDataPack(IPack** pack) = 0;
  // Shares `pack` (a reference added) as the data pack; null removes it. The
  // undefined set stays.
  virtual tResultCode putDataPack(IPack* pack) = 0;
  // A new pack object holding the pack form.
  virtual tResultCode getIPack(IPack** pack) = 0;
  // Replaces values and undefined set by the pack form in `pack`; on failure
  // what was read so far stays. The ID stays.
  virtual tResultCode mountPack(IPack* pack) = 0;
  // Merges `other` into this record, its values winning: the fields it
  // stores leave this record's undefined set, and the fields it has
  // undefined lose their value here and become undefined.
  virtual tResultCode merge(IRecord* other) = 0;
  // Both return 0.
  virtual tResultCode setID(int id) = 0;
  virtual tResultCode getID(int* id) = 0;
  // Empties `fields`, then adds the undefined set.
  virtual tResultCode getUndefinedEntries(CStdSet<unsigned int>* fields) = 0;
  // Removes a stored value, then adds the field to the undefined set.
  virtual tResultCode setEntryUndefined(unsigned field) = 0;
  // Returns 0.
  virtual tResultCode isEntryUndefined(unsigned field, int* undefined) = 0;
  virtual tResultCode clearUndefinedEntries() = 0;

 protected:
  ~IRecord() = default;
};

#endif  // I_RECORD_H
