// The values of the fields of one record or one category, as the field
// entries of metadata packs (CMetadataPackUtils.h) are read into and
// written from them: one holder over the asset information or the
// category information, so that a field entry is read and written by type
// in one place for both.

#ifndef METADATA_PACK_VALUES_H
#define METADATA_PACK_VALUES_H

#include "CInterfacePtr.h"
#include "IAssetInformation.h"
#include "ICategoryInformation.h"
#include "IPack.h"
#include "OrvanGUID.h"

class CFieldValues {
 public:
  // The fields of an asset's record; 64-bit values through
  // IAssetInformation4, which fails them when the information lacks it.
  explicit CFieldValues(IAssetInformation* record) : m_record(record) {}
  // The fields of category `id`.
  CFieldValues(ICategoryInformation* categories, int id) : m_categories(categories), m_category(id) {}
  CFieldValues(const CFieldValues&) = delete;
  CFieldValues& operator=(const CFieldValues&) = delete;

  // The highest type code the holder keeps values of: a record's 64-bit
  // integer, a category's audio; fields of higher types are stored as
  // 'FTyp' alone and never read.
  unsigned lastType() const;

  tResultCode setBoolean(const _GUID& field, int value);
  tResultCode setInteger(const _GUID& field, int value);
  tResultCode setEnum(const _GUID& field, int value);
  tResultCode setReal(const _GUID& field, double value);
  tResultCode setDate(const _GUID& field, unsigned value);
  tResultCode setString(const _GUID& field, unsigned short* text);
  tResultCode setBinary(const _GUID& field, void* data, int size);
  tResultCode setInt64(const _GUID& field, long long value);

  tResultCode getBoolean(const _GUID& field, int* value);
  tResultCode getInteger(const _GUID& field, int* value);
  tResultCode getEnum(const _GUID& field, int* value);
  tResultCode getReal(const _GUID& field, double* value);
  tResultCode getDate(const _GUID& field, unsigned* value);
  // A new UTF-16 text for the caller to free (uStringDispose).
  tResultCode getString(const _GUID& field, unsigned short** text);
  tResultCode getBinarySize(const _GUID& field, int* size);
  tResultCode getBinary(const _GUID& field, void* data, int size, int* copied);
  tResultCode getInt64(const _GUID& field, long long* value);

 private:
  // The record's IAssetInformation4, or null.
  CInterfacePtr<IAssetInformation4> wide() const;

  IAssetInformation* const m_record = nullptr;
  ICategoryInformation* const m_categories = nullptr;
  const int m_category = 0;
};

// Sets the 'FVal' of `entry` as a value of `type` into `field`: for the
// text types either text item, for an enumeration also a text naming the
// value, for a 64-bit integer also a long taken sign-extended; any other
// item type, a size that does not fit the type, or no 'FVal' fails. Types
// above lastType() are passed over (1).
int readFieldValue(IPack* entry, const _GUID& field, unsigned type, CFieldValues* values);
// Puts 'FTyp' and, for types up to lastType(), the field's value as 'FVal'
// into `entry`.
int writeFieldValue(IPack* entry, const _GUID& field, unsigned type, CFieldValues* values);

#endif  // METADATA_PACK_VALUES_H
