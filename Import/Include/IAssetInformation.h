// IAssetInformation: the receiver of the field values that a filter reads
// from an asset. The caller decides which fields may be set; the filter
// asks canSetFieldValue and sets typed values by field identifier
// (FieldIdentifiers.h). IAssetInformationSrc and IAssetInformationSrc2
// record which information source delivered the values. IAssetInformation2 and IAssetInformation4
// are optional extensions, asked for with QueryInterface: whether a field
// can be read, 64-bit and multiple-value fields, and display texts.
//
// Slots after those of IUnknown, in this order; GUIDs are passed by value.
// Texts are NUL-terminated UTF-16; a text handed out is a new copy that the
// caller frees with uStringDispose (uStringUtils.h).

#ifndef I_ASSET_INFORMATION_H
#define I_ASSET_INFORMATION_H

#include "IUnknown.h"

class CXString;
class IFieldSupport;
class IPixmap;

// {D734EF60-3B64-11D2-8CB2-0000C000CDD3}
inline constexpr _GUID IID_IAssetInformation = {
    0xD734EF60, 0x3B64, 0x11D2, {0x8C, 0xB2, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// {8B29A740-F039-11D2-A92E-06381C000000}
inline constexpr _GUID IID_IAssetInformationSrc = {
    0x8B29A740, 0xF039, 0x11D2, {0xA9, 0x2E, 0x06, 0x38, 0x1C, 0x00, 0x00, 0x00}};
// {1C60C836-2B33-11D4-B23C-000502BBDBCD}
inline constexpr _GUID IID_IAssetInformationSrc2 = {
    0x1C60C836, 0x2B33, 0x11D4, {0xB2, 0x3C, 0x00, 0x05, 0x02, 0xBB, 0xDB, 0xCD}};
// {5F0E3A21-8C4D-4B7E-9A61-2D7B3C95E104}
inline constexpr _GUID IID_IAssetInformation2 = {
    0x5F0E3A21, 0x8C4D, 0x4B7E, {0x9A, 0x61, 0x2D, 0x7B, 0x3C, 0x95, 0xE1, 0x04}};
// {A4C81D57-3E92-4F0B-8D26-71E5B09C4F34}
inline constexpr _GUID IID_IAssetInformation4 = {
    0xA4C81D57, 0x3E92, 0x4F0B, {0x8D, 0x26, 0x71, 0xE5, 0xB0, 0x9C, 0x4F, 0x34}};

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

// The older form of IAssetInformationSrc2, which cannot tell the recorded
// source.
class IAssetInformationSrc : public IUnknown {
 public:
  virtual tResultCode setInformationSource(_GUID source, IFieldSupport* support) = 0;

 protected:
  ~IAssetInformationSrc() = default;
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

class IAssetInformation2 : public IUnknown {
 public:
  virtual tResultCode canGetFieldValue(_GUID field, int* canGet) = 0;

 protected:
  ~IAssetInformation2() = default;
};

class IAssetInformation4 : public IUnknown {
 public:
  // A set of integers (enumeration value IDs). With a null buffer *count
  // receives the number held; otherwise *count is the buffer's capacity in
  // and the number copied out.
  virtual tResultCode getFieldIntArrayValue(_GUID field, int* values, unsigned* count) = 0;
  virtual tResultCode setFieldIntArrayValue(_GUID field, int* values, unsigned count) = 0;
  virtual tResultCode getFieldInt64Value(_GUID field, long long* value) = 0;
  virtual tResultCode setFieldInt64Value(_GUID field, long long value) = 0;
  // The value as it is shown to the user.
  virtual tResultCode getFieldDisplayValue(_GUID field, CXString* text) = 0;

 protected:
  ~IAssetInformation4() = default;
};

#endif  // I_ASSET_INFORMATION_H
