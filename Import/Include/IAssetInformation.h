// IAssetInformation: the receiver of the field values that a filter reads
// from an asset. The caller decides which fields may be set; the filter
// asks canSetFieldValue and sets typed values by field identifier
// (FieldIdentifiers.h). IAssetInformationSrc2 records which information
// source delivered the values.
//
// Slots after those of IUnknown, in this order; GUIDs are passed by value.
// Texts are NUL-terminated UTF-16; a text handed out is a new copy that the
// caller frees with uStringDispose (uStringUtils.h).

#ifndef I_ASSET_INFORMATION_H
#define I_ASSET_INFORMATION_H

#include "IUnknown.h"

class IFieldSupport;
class IPixmap;

// {D734EF60-3B64-11D2-8CB2-0000C000CDD3}
inline constexpr _GUID IID_IAssetInformation = {
    0xD734EF60, 0x3B64, 0x11D2, {0x8C, 0xB2, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// {1C60C836-2B33-11D4-B23C-000502BBDBCD}
inline constexpr _GUID IID_IAssetInformationSrc2 = {
    0x1C60C836, 0x2B33, 0x11D4, {0xB2, 0x3C, 0x00, 0x05, 0x02, 0xBB, 0xDB, 0xCD}};

class IAssetInformation : public IUnknown {
 public:
  virtual tResultCode canSetFieldValue(_GUID field, int* canSet) = 0;
  virtual tResultCode isFieldValueSet(_GUID field, int* isSet) = 0;
  virtual tResultCode clearField(_GUID field) = 0;
  virtual tResultCode setFieldBooleanValue(_GUID field, int value) = 0;
  virtual tResultCode setFieldIntegerValue(_GUID field, int value) = 0;
  virtual tResultCode setFieldEnumValue(_GUID field, int value) = 0;
  virtual tResultCode setFieldRealValue(_GUID field, double value) = 0;
  // A date and time: seconds since 1970 UTC.
  virtual tResultCode setFieldDateValue(_GUID field, unsigned value) = 0;
  virtual tResultCode setFieldStringValue(_GUID field, unsigned short* text) = 0;
  virtual tResultCode setFieldBinaryValue(_GUID field, void* data, int size) = 0;
  virtual tResultCode setFieldPixmapValue(_GUID field, IPixmap* pixmap) = 0;
  virtual tResultCode getFieldBooleanValue(_GUID field, int* value) = 0;
  virtual tResultCode getFieldIntegerValue(_GUID field, int* value) = 0;
  virtual tResultCode getFieldEnumValue(_GUID field, int* value) = 0;
  virtual tResultCode getFieldRealValue(_GUID field, double* value) = 0;
  virtual tResultCode getFieldDateValue(_GUID field, unsigned* value) = 0;
  virtual tResultCode getFieldStringValue(_GUID field, unsigned short** text) = 0;
  virtual tResultCode getFieldBinaryValueSize(_GUID field, int* size) = 0;
  virtual tResultCode getFieldBinaryValue(_GUID field, void* data, int size, int* written) = 0;
  virtual tResultCode getFieldPixmapValue(_GUID field, IPixmap** pixmap) = 0;

 protected:
  ~IAssetInformation() = default;
};

class IAssetInformationSrc2 : public IUnknown {
 public:
  // The source that delivered the values and its field descriptions
  // (null for none), held with a reference.
  virtual tResultCode setInformationSource(_GUID source, IFieldSupport* support) = 0;
  // The recorded source, and its field descriptions with a reference added
  // for the caller (null when none).
  virtual tResultCode getInformationSource(_GUID* source, IFieldSupport** support) = 0;

 protected:
  ~IAssetInformationSrc2() = default;
};

#endif  // I_ASSET_INFORMATION_H
