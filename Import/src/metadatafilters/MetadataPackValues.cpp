// Field entries of metadata packs read into and written from the values of
// a record or a category by type (MetadataPackValues.h).

#include "MetadataPackValues.h"

#include <vector>

#include "CFieldDefinition.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "MetadataPackItems.h"
#include "uStringUtils.h"

namespace {

// Moves a single field value between the 'FVal' item of a pack entry and the record or category
// behind a CFieldValues. On a read, the stored item's type, and for numbers its size, is checked
// against the field's type before the typed getter runs, so an item that does not fit fails the
// read. On a write, the field's type alone picks the kind of item. The inner helpers pass a
// tResultCode up, which readFieldValue and writeFieldValue turn into 1 or 0. The item codes here
// serve reading only; the put calls do not take them.
constexpr u32 kItemText = "text"_4cc;
constexpr u32 kItemUnicode = "UChr"_4cc;
constexpr u32 kItemBool = "Bool"_4cc;
constexpr u32 kItemLong = "Long"_4cc;
constexpr u32 kItemDouble = "Dble"_4cc;
constexpr u32 kItemInt64 = "Lo64"_4cc;
constexpr u32 kItemBytes = "Byte"_4cc;

bool isText(u32 itemType) { return itemType == kItemText || itemType == kItemUnicode; }

// The 'FVal' item is of `itemType` and exactly `size` bytes long.
bool isItem(u32 itemType, unsigned size, u32 expectedType, unsigned expectedSize) {
  // The size counts as well as the code: a 'Long' item passes with 4 bytes, but one reported with
  // 8 bytes is refused before getLong is called.
  return itemType == expectedType && size == expectedSize;
}

tResultCode setText(CFieldValues* values, const _GUID& field, IPack* entry) {
  CXString text;
  unsigned short* units = nullptr;
  // getNewUString hands over a buffer that this function owns from here on, so every path after
  // this line has to free it.
  if (entry->getString(kFieldValueKey, &text) != kcomSuccess || !text.getNewUString(&units)) return kcomFailure;
  // The result is kept so that the buffer is freed whether or not the field accepted the text.
  const tResultCode set = values->setString(field, units);
  uStringDispose(units);
  return set;
}

tResultCode setBytes(CFieldValues* values, const _GUID& field, IPack* entry, unsigned size) {
  // setBinary takes its length as an int; a larger size would turn negative in the cast below.
  if (size > 0x7FFFFFFFu) return kcomFailure;
  std::vector<unsigned char> bytes(size);
  // Goes in as the room in the buffer and comes back as the bytes delivered, which may be fewer;
  // only those are passed on.
  unsigned got = size;
  if (entry->getByteArray(kFieldValueKey, bytes.data(), &got) != kcomSuccess || got > size) return kcomFailure;
  return values->setBinary(field, bytes.data(), int(got));
}

// Shared by the types that may be stored as a 4-byte long. The caller has already checked the
// item's type and size.
tResultCode setLong(CFieldValues* values, const _GUID& field, unsigned type, IPack* entry) {
  int number = 0;
  if (entry->getLong(kFieldValueKey, &number) != kcomSuccess) return kcomFailure;
  switch (type) {
    case kFieldTypeInt32:
      return values->setInteger(field, number);
    case kFieldTypeDate:
      // Undoes the int cast in putValue: a date of 3000000000 is stored as -1294967296 and becomes
      // 3000000000 again here.
      return values->setDate(field, unsigned(number));
    case kFieldTypeStringEnum:
      return values->setEnum(field, number);
    default:  // a 64-bit integer written as a long
      // The int widens with its sign, so a stored -5 stays -5 as a 64-bit value.
      return values->setInt64(field, number);
  }
}

// The field's type selects the accepted items, and `itemType` and `size` must describe the 'FVal'
// of this same `entry`. The value is set only after the item has been fetched successfully.
tResultCode setFromItem(CFieldValues* values, const _GUID& field, unsigned type, IPack* entry, u32 itemType,
                        unsigned size) {
  int flag = 0;
  double real = 0;
  unsigned long long wide = 0;
  const bool isLong = isItem(itemType, size, kItemLong, sizeof(int32));
  switch (type) {
    case kFieldTypeString:
      return isText(itemType) ? setText(values, field, entry) : kcomFailure;
    case kFieldTypeBoolean:
      if (itemType != kItemBool || entry->getBool(kFieldValueKey, &flag) != kcomSuccess) return kcomFailure;
      return values->setBoolean(field, flag);
    case kFieldTypeInt32:
    case kFieldTypeDate:
      return isLong ? setLong(values, field, type, entry) : kcomFailure;
    case kFieldTypeReal:
      if (!isItem(itemType, size, kItemDouble, sizeof(double)) ||
          entry->getDouble(kFieldValueKey, &real) != kcomSuccess) {
        return kcomFailure;
      }
      return values->setReal(field, real);
    case kFieldTypeStringEnum:
      // A text goes in through setString, not setEnum. putValue writes enumerations as longs, so
      // this form does not come from writeFieldValue.
      if (isText(itemType)) return setText(values, field, entry);
      return isLong ? setLong(values, field, type, entry) : kcomFailure;
    case kFieldTypeInt64:
      if (isLong) return setLong(values, field, type, entry);
      if (!isItem(itemType, size, kItemInt64, sizeof(int64)) ||
          entry->getUInt64(kFieldValueKey, &wide) != kcomSuccess) {
        return kcomFailure;
      }
      // Reverses the unsigned cast made on writing: all 64 bits set reads back as -1.
      return values->setInt64(field, static_cast<long long>(wide));
    default:  // binary, picture and audio
      return itemType == kItemBytes ? setBytes(values, field, entry, size) : kcomFailure;
  }
}

tResultCode putText(CFieldValues* values, const _GUID& field, IPack* entry) {
  unsigned short* units = nullptr;
  if (values->getString(field, &units) != kcomSuccess) return kcomFailure;
  // takeText frees `units`, so it must not be disposed of here too; a field that hands out null is
  // stored as an empty text.
  return entry->putString(kFieldValueKey, takeText(units));
}

tResultCode putBytes(CFieldValues* values, const _GUID& field, IPack* entry) {
  int size = 0, copied = 0;
  // The sign is tested before the size is used for the buffer: -1 converted to size_t plus 1 would
  // wrap to 0 elements.
  if (values->getBinarySize(field, &size) != kcomSuccess || size < 0) return kcomFailure;
  // The spare byte keeps data() a real pointer for an empty value: size 0 allocates 1 byte and
  // stores an item of length 0.
  std::vector<unsigned char> bytes(size_t(size) + 1);
  if (values->getBinary(field, bytes.data(), size, &copied) != kcomSuccess || copied < 0 || copied > size) {
    return kcomFailure;
  }
  return entry->putByteArray(kFieldValueKey, bytes.data(), unsigned(copied));
}

tResultCode putValue(CFieldValues* values, const _GUID& field, unsigned type, IPack* entry) {
  int number = 0;
  unsigned date = 0;
  double real = 0;
  long long wide = 0;
  switch (type) {
    case kFieldTypeString:
      return putText(values, field, entry);
    case kFieldTypeBoolean:
      if (values->getBoolean(field, &number) != kcomSuccess) return kcomFailure;
      return entry->putBool(kFieldValueKey, number);
    case kFieldTypeInt32:
    case kFieldTypeStringEnum:
      // Both types share the long item; 'FTyp' in the same entry is what tells them apart later.
      if ((type == kFieldTypeInt32 ? values->getInteger(field, &number) : values->getEnum(field, &number)) !=
          kcomSuccess) {
        return kcomFailure;
      }
      return entry->putLong(kFieldValueKey, number);
    case kFieldTypeReal:
      if (values->getReal(field, &real) != kcomSuccess) return kcomFailure;
      return entry->putDouble(kFieldValueKey, real);
    case kFieldTypeDate:
      if (values->getDate(field, &date) != kcomSuccess) return kcomFailure;
      return entry->putLong(kFieldValueKey, int(date));
    case kFieldTypeInt64:
      if (values->getInt64(field, &wide) != kcomSuccess) return kcomFailure;
      return entry->putUInt64(kFieldValueKey, static_cast<unsigned long long>(wide));
    default:  // binary, picture and audio
      return putBytes(values, field, entry);
  }
}

}  // namespace

int readFieldValue(IPack* entry, const _GUID& field, unsigned type, CFieldValues* values) {
  // Must come before the 'FVal' lookup: writeFieldValue stores no 'FVal' for such types, so
  // looking first would fail the read of an entry that was written correctly.
  if (type > values->lastType()) return 1;
  unsigned itemType = 0, size = 0;
  if (entry->getItemInfo(kFieldValueKey, &itemType, &size) != kcomSuccess) return 0;
  return setFromItem(values, field, type, entry, itemType, size) == kcomSuccess;
}

int writeFieldValue(IPack* entry, const _GUID& field, unsigned type, CFieldValues* values) {
  // 'FTyp' goes in first and stays in `entry` even if the value then fails, so on 0 the caller
  // holds an incomplete entry.
  if (entry->putLong(kFieldTypeKey, int(type)) != kcomSuccess) return 0;
  return type > values->lastType() || putValue(values, field, type, entry) == kcomSuccess;
}

// ---- The holder

unsigned CFieldValues::lastType() const { return m_record ? kFieldTypeInt64 : kFieldTypeAudio; }

// Asks the record anew on each call and keeps no interface in the holder. A category holder stops
// at the null m_record test and gets null.
CInterfacePtr<IAssetInformation4> CFieldValues::wide() const {
  CInterfacePtr<IAssetInformation4> wide;
  if (!m_record || m_record->QueryInterface(IID_IAssetInformation4, reinterpret_cast<void**>(&wide)) != kcomSuccess) {
    return CInterfacePtr<IAssetInformation4>();
  }
  return wide;
}

// Each operation goes to the record, or to the category by its ID.
#define FIELD_VALUES_FORWARD(method, call, params, args)                        \
  tResultCode CFieldValues::method(const _GUID& field, ARGUMENTS_OF params) {   \
    return m_record ? m_record->call(field, ARGUMENTS_OF args)                  \
                    : m_categories->call(m_category, field, ARGUMENTS_OF args); \
  }
// Strips the parentheses around a list, so that a list with commas can travel as one macro
// argument. For setBinary, `(data, size)` becomes `data, size`, giving setFieldBinaryValue(field,
// data, size) on the record and setFieldBinaryValue(m_category, field, data, size) on the
// category.
#define ARGUMENTS_OF(...) __VA_ARGS__
FIELD_VALUES_FORWARD(setBoolean, setFieldBooleanValue, (int value), (value))
FIELD_VALUES_FORWARD(setInteger, setFieldIntegerValue, (int value), (value))
FIELD_VALUES_FORWARD(setEnum, setFieldEnumValue, (int value), (value))
FIELD_VALUES_FORWARD(setReal, setFieldRealValue, (double value), (value))
FIELD_VALUES_FORWARD(setDate, setFieldDateValue, (unsigned value), (value))
FIELD_VALUES_FORWARD(setString, setFieldStringValue, (unsigned short* text), (text))
FIELD_VALUES_FORWARD(setBinary, setFieldBinaryValue, (void* data, int size), (data, size))
FIELD_VALUES_FORWARD(getBoolean, getFieldBooleanValue, (int* value), (value))
FIELD_VALUES_FORWARD(getInteger, getFieldIntegerValue, (int* value), (value))
FIELD_VALUES_FORWARD(getEnum, getFieldEnumValue, (int* value), (value))
FIELD_VALUES_FORWARD(getReal, getFieldRealValue, (double* value), (value))
FIELD_VALUES_FORWARD(getDate, getFieldDateValue, (unsigned* value), (value))
FIELD_VALUES_FORWARD(getString, getFieldStringValue, (unsigned short** text), (text))
FIELD_VALUES_FORWARD(getBinarySize, getFieldBinaryValueSize, (int* size), (size))
FIELD_VALUES_FORWARD(getBinary, getFieldBinaryValue, (void* data, int size, int* copied), (data, size, copied))
#undef ARGUMENTS_OF
#undef FIELD_VALUES_FORWARD

tResultCode CFieldValues::setInt64(const _GUID& field, long long value) {
  // Not forwarded like the others, since 64-bit values exist only on IAssetInformation4; a
  // category, or a record without that interface, gets kcomFailure.
  const CInterfacePtr<IAssetInformation4> record = wide();
  return record ? record->setFieldInt64Value(field, value) : kcomFailure;
}

tResultCode CFieldValues::getInt64(const _GUID& field, long long* value) {
  const CInterfacePtr<IAssetInformation4> record = wide();
  return record ? record->getFieldInt64Value(field, value) : kcomFailure;
}
