// ICameraRawFilter: what the camera raw filter (CLSID_CameraRawFilter)
// offers other filters beside IFilter1 to IFilter4: whether it takes an
// asset as a camera raw image. The TIFF filter asks before it reads or
// writes a file, since most raw formats are TIFF files whose images are
// the sensor's data rather than pictures: such a file is the raw filter's
// to catalog, and an original that no write-back may change. The ZIP
// filter reaches the same filter by its class ID for the raw image of an
// EIP package.
//
// The slot order, after QueryInterface, AddRef and Release, is the
// interface's contract. The operation returns a result code (IUnknown.h).

#ifndef I_CAMERA_RAW_FILTER_H
#define I_CAMERA_RAW_FILTER_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccess;

// {B7FA5E54-9938-4D04-BDBF-05B588DCEA93}
inline constexpr _GUID CLSID_CameraRawFilter = {
    0xB7FA5E54, 0x9938, 0x4D04, {0xBD, 0xBF, 0x05, 0xB5, 0x88, 0xDC, 0xEA, 0x93}};
// {D977AB45-4ECB-4518-AE6D-BFFC6A410EA9}: an identifier of this system's
// own.
inline constexpr _GUID IID_ICameraRawFilter = {
    0xD977AB45, 0x4ECB, 0x4518, {0xAE, 0x6D, 0xBF, 0xFC, 0x6A, 0x41, 0x0E, 0xA9}};

class ICameraRawFilter : public IUnknown {
 public:
  // 0 when the asset's data are a raw image of one of the filter's
  // formats, the one its reads and previews would take; 1 when they are
  // not. Records no error either way.
  virtual tResultCode isCameraRaw(IAssetAccess* asset) = 0;

 protected:
  ~ICameraRawFilter() = default;
};

#endif  // I_CAMERA_RAW_FILTER_H
