// The values of the fields of one record or one category, as the field
// entries of metadata packs (CMetadataPackUtils.h) are read into and
// written from them: one interface over the asset information and the
// category information, so that a field entry is read and written by type
// in one place for both.

#ifndef METADATA_PACK_VALUES_H
#define METADATA_PACK_VALUES_H

#include "IAssetInformation.h"
#include "ICategoryInformation.h"
#include "IPack.h"
#include "OrvanGUID.h"

class CFieldValues {
 public:
  CFieldValues() = default;
  virtual ~CFieldValues() = default;
  CFieldValues(const CFieldValues&) = delete;
  CFieldValues& operator=(const CFieldValues&) = delete;

  // The highest type code the holder keeps values of; fields of higher
  // types are stored as 'FTyp' alone and never read.
  virtual unsigned lastType() const = 0;

  virtual tResultCode setBoolean(const _GUID& field, int value) = 0;
  virtual tResultCode setInteger(const _GUID& field, int value) = 0;
  virtual tResultCode setEnum(const _GUID& field, int value) = 0;
  virtual tResultCode setReal(const _GUID& field, double value) = 0;
  virtual tResultCode setDate(const _GUID& field, unsigned value) = 0;
  virtual tResultCode setString(const _GUID& field, unsigned short* text) = 0;
  virtual tResultCode setBinary(const _GUID& field, void* data, int size) = 0;
  // REQUIRES: lastType() is at least the 64-bit integer type.
  virtual tResultCode setInt64(const _GUID& field, long long value) = 0;

  virtual tResultCode getBoolean(const _GUID& field, int* value) = 0;
  virtual tResultCode getInteger(const _GUID& field, int* value) = 0;
  virtual tResultCode getEnum(const _GUID& field, int* value) = 0;
  virtual tResultCode getReal(const _GUID& field, double* value) = 0;
  virtual tResultCode getDate(const _GUID& field, unsigned* value) = 0;
  // A new UTF-16 text for the caller to free (uStringDispose).
  virtual tResultCode getString(const _GUID& field, unsigned short** text) = 0;
  virtual tResultCode getBinarySize(const _GUID& field, int* size) = 0;
  virtual tResultCode getBinary(const _GUID& field, void* data, int size, int* copied) = 0;
  // REQUIRES: lastType() is at least the 64-bit integer type.
  virtual tResultCode getInt64(const _GUID& field, long long* value) = 0;
};

// The fields of an asset's record; 64-bit values through
// IAssetInformation4, which fails them when the information lacks it.
class CRecordFieldValues final : public CFieldValues {
 public:
  explicit CRecordFieldValues(IAssetInformation* information) : m_information(information) {}

  unsigned lastType() const override;
  tResultCode setBoolean(const _GUID& field, int value) override;
  tResultCode setInteger(const _GUID& field, int value) override;
  tResultCode setEnum(const _GUID& field, int value) override;
  tResultCode setReal(const _GUID& field, double value) override;
  tResultCode setDate(const _GUID& field, unsigned value) override;
  tResultCode setString(const _GUID& field, unsigned short* text) override;
  tResultCode setBinary(const _GUID& field, void* data, int size) override;
  tResultCode setInt64(const _GUID& field, long long value) override;
  tResultCode getBoolean(const _GUID& field, int* value) override;
  tResultCode getInteger(const _GUID& field, int* value) override;
  tResultCode getEnum(const _GUID& field, int* value) override;
  tResultCode getReal(const _GUID& field, double* value) override;
  tResultCode getDate(const _GUID& field, unsigned* value) override;
  tResultCode getString(const _GUID& field, unsigned short** text) override;
  tResultCode getBinarySize(const _GUID& field, int* size) override;
  tResultCode getBinary(const _GUID& field, void* data, int size, int* copied) override;
  tResultCode getInt64(const _GUID& field, long long* value) override;

 private:
  IAssetInformation* const m_information;
};

// The fields of one category; categories keep types up to audio.
class CCategoryFieldValues final : public CFieldValues {
 public:
  CCategoryFieldValues(ICategoryInformation* information, int category)
      : m_information(information), m_category(category) {}

  unsigned lastType() const override;
  tResultCode setBoolean(const _GUID& field, int value) override;
  tResultCode setInteger(const _GUID& field, int value) override;
  tResultCode setEnum(const _GUID& field, int value) override;
  tResultCode setReal(const _GUID& field, double value) override;
  tResultCode setDate(const _GUID& field, unsigned value) override;
  tResultCode setString(const _GUID& field, unsigned short* text) override;
  tResultCode setBinary(const _GUID& field, void* data, int size) override;
  tResultCode setInt64(const _GUID& field, long long value) override;
  tResultCode getBoolean(const _GUID& field, int* value) override;
  tResultCode getInteger(const _GUID& field, int* value) override;
  tResultCode getEnum(const _GUID& field, int* value) override;
  tResultCode getReal(const _GUID& field, double* value) override;
  tResultCode getDate(const _GUID& field, unsigned* value) override;
  tResultCode getString(const _GUID& field, unsigned short** text) override;
  tResultCode getBinarySize(const _GUID& field, int* size) override;
  tResultCode getBinary(const _GUID& field, void* data, int size, int* copied) override;
  tResultCode getInt64(const _GUID& field, long long* value) override;

 private:
  ICategoryInformation* const m_information;
  const int m_category;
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
