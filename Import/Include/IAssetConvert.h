// IAssetConvert to IAssetConvert4: answered by asset processors, the
// plug-in modules that turn one asset into another (a low-resolution
// stand-in into its original, a separated file into its plates). The
// asset-store manager chains the active processors through IAssetConvert;
// the class library's asset actions and side-car routines also ask for
// IAssetConvert2 (converting into a given container), IAssetConvert3 (the
// processor's parameters) and IAssetConvert4 (where a conversion would
// put its result). Result codes and texts as in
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

// {7389FD12-F93A-484F-B85B-1757E36E5A8D}
inline constexpr _GUID IID_IAssetConvert3 = {
    0x7389FD12, 0xF93A, 0x484F, {0xB8, 0x5B, 0x17, 0x57, 0xE3, 0x6E, 0x5A, 0x8D}};
// {C1BA0BC1-7318-11D6-B65A-0050BAEBA6C7}
inline constexpr _GUID IID_IAssetConvert4 = {
    0xC1BA0BC1, 0x7318, 0x11D6, {0xB6, 0x5A, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

class IAssetConvert3 : public IUnknown {
 public:
  virtual tResultCode getParameters(unsigned short** parameters) = 0;

 protected:
  ~IAssetConvert3() = default;
};

class IAssetConvert4 : public IUnknown {
 public:
  // Where converting `asset` with `parameters` would put its result, as
  // four new texts.
  virtual tResultCode getDestinationInfo(IAssetAccess* asset, unsigned short* parameters, unsigned short** first,
                                         unsigned short** second, unsigned short** third,
                                         unsigned short** fourth) = 0;
  // The same for an asset known by name only.
  virtual tResultCode getDestinationInfoByName(unsigned short* name, unsigned short* parameters,
                                               unsigned short** first, unsigned short** second,
                                               unsigned short** third, unsigned short** fourth) = 0;

 protected:
  ~IAssetConvert4() = default;
};

#endif  // I_ASSET_CONVERT_H
