// IAssetConvert and IAssetConvert2: answered by asset processors, the
// plug-in modules that turn one asset into another (a low-resolution
// stand-in into its original, a separated file into its plates). The
// asset-store manager chains the active processors through IAssetConvert;
// the class library's asset operations also ask for IAssetConvert2, which
// converts into a given container. Result codes and texts as in
// IAssetAccess.h; 0x80000001 from a slot means that the processor has
// nothing to do for the asset.

#ifndef I_ASSET_CONVERT_H
#define I_ASSET_CONVERT_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccess;
class IAssetInformation;

// {B9AD3260-CCC1-11D2-8FA0-0000C0E166DC}
inline constexpr _GUID IID_IAssetConvert = {
    0xB9AD3260, 0xCCC1, 0x11D2, {0x8F, 0xA0, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {60957500-979B-11D3-A97C-000502BBDBCD}
inline constexpr _GUID IID_IAssetConvert2 = {
    0x60957500, 0x979B, 0x11D3, {0xA9, 0x7C, 0x00, 0x05, 0x02, 0xBB, 0xDB, 0xCD}};

class IAssetConvert : public IUnknown {
 public:
  // The parameters of a conversion of `asset`, chosen by the user where the
  // processor has a dialog; the caller frees them after the conversion.
  virtual tResultCode showConversionParameterDialog(IAssetAccess* asset, unsigned short** parameters) = 0;
  // The converted asset; `mode` is the caller's and passed on unchanged.
  virtual tResultCode convertAsset(IAssetAccess* asset, int mode, unsigned short* parameters,
                                   IAssetAccess** converted) = 0;

 protected:
  ~IAssetConvert() = default;
};

class IAssetConvert2 : public IUnknown {
 public:
  // Converts `asset`, described by `info`, into a new asset inside
  // `container`.
  virtual tResultCode convertAssetInContainer(IAssetAccess* asset, IAssetInformation* info,
                                              unsigned short* parameters, IAssetAccess* container,
                                              IAssetAccess** converted) = 0;

 protected:
  ~IAssetConvert2() = default;
};

#endif  // I_ASSET_CONVERT_H
