// CPixelConverterAssetInformation: the asset information the pixel
// converter lets the filters fill when it converts an asset without the
// item's own information. The converter needs only the image's resolution,
// so the object keeps the horizontal and vertical resolution and accepts
// and ignores every other value; the image's extent (width and height in
// inches) it notes for the converter alone, which plans a reduced preview
// by it. One thread uses it at a time.

#ifndef PIXELRECAST_PIXEL_CONVERTER_ASSET_INFORMATION_H
#define PIXELRECAST_PIXEL_CONVERTER_ASSET_INFORMATION_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAssetInformation.h"
#include "IFieldSupport.h"

class CPixelConverterAssetInformation : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new object as IAssetInformation with one reference in *out, and 1;
  // 0 with *out null when it cannot be made (error 1000).
  static int newObject(IAssetInformation** out);
  // The same, with the object itself in *object, valid while *out is held.
  static int newObject(IAssetInformation** out, CPixelConverterAssetInformation** object);

  // The image's size in pixels from the extent and the resolutions the
  // filters set: 1, or 0 when one of the four is missing or the size does
  // not fit.
  int pixelSize(u32* width, u32* height) const;

  // Each answers 1 for success. Only the two resolution fields can be set;
  // a resolution of 0 or less counts as not set. Setters of other kinds
  // succeed and store nothing (the extent only noted); pixmaps are refused;
  // every getter but that of a resolution fails.
  int canSetFieldValue(const _GUID& field, int* canSet);
  int isFieldValueSet(const _GUID& field, int* isSet);
  int clearField(const _GUID& field);
  int setFieldRealValue(const _GUID& field, double value);
  int getFieldRealValue(const _GUID& field, double* value);

  // Records the source and holds `support` (null lets go of the one held).
  int setInformationSource(const _GUID& source, IFieldSupport* support);
  // The recorded source (NULL_GUID at first) and the held support with a
  // reference added, or null.
  int getInformationSource(_GUID* source, IFieldSupport** support);

  ORVAN_BEGIN_INTERFACE_PART(IAssetInformation, IAssetInformation)
  tResultCode canSetFieldValue(_GUID field, int* canSet) override;
  tResultCode isFieldValueSet(_GUID field, int* isSet) override;
  tResultCode clearField(_GUID field) override;
  tResultCode setFieldBooleanValue(_GUID field, int value) override;
  tResultCode setFieldIntegerValue(_GUID field, int value) override;
  tResultCode setFieldEnumValue(_GUID field, int value) override;
  tResultCode setFieldRealValue(_GUID field, double value) override;
  tResultCode setFieldDateValue(_GUID field, unsigned value) override;
  tResultCode setFieldStringValue(_GUID field, unsigned short* text) override;
  tResultCode setFieldBinaryValue(_GUID field, void* data, int size) override;
  tResultCode setFieldPixmapValue(_GUID field, IPixmap* pixmap) override;
  tResultCode getFieldBooleanValue(_GUID field, int* value) override;
  tResultCode getFieldIntegerValue(_GUID field, int* value) override;
  tResultCode getFieldEnumValue(_GUID field, int* value) override;
  tResultCode getFieldRealValue(_GUID field, double* value) override;
  tResultCode getFieldDateValue(_GUID field, unsigned* value) override;
  tResultCode getFieldStringValue(_GUID field, unsigned short** text) override;
  tResultCode getFieldBinaryValueSize(_GUID field, int* size) override;
  tResultCode getFieldBinaryValue(_GUID field, void* data, int size, int* written) override;
  tResultCode getFieldPixmapValue(_GUID field, IPixmap** pixmap) override;
  ORVAN_END_INTERFACE_PART(IAssetInformation)

  ORVAN_BEGIN_INTERFACE_PART(IAssetInformationSrc2, IAssetInformationSrc2)
  tResultCode setInformationSource(_GUID source, IFieldSupport* support) override;
  tResultCode getInformationSource(_GUID* source, IFieldSupport** support) override;
  ORVAN_END_INTERFACE_PART(IAssetInformationSrc2)

 private:
  CPixelConverterAssetInformation();
  ~CPixelConverterAssetInformation() override;

  // The stored resolution of `field`, or null for any other field.
  double* resolutionOf(const _GUID& field);

  _GUID m_source = NULL_GUID;
  CInterfacePtr<IFieldSupport> m_support;
  double m_horizontalResolution = 0;
  double m_verticalResolution = 0;
  double m_widthInches = 0;
  double m_heightInches = 0;
};

#endif  // PIXELRECAST_PIXEL_CONVERTER_ASSET_INFORMATION_H
