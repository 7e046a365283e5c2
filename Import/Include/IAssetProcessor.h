// IAssetProcessor and IAssetPackaging: what asset processors offer besides
// conversion (IAssetConvert.h): processing an asset into a destination,
// which the asset-store manager's remote asset action runs, and packing
// several assets into one, which the class library's asset actions use.
//
// The slot order is the contract with plug-ins built apart. Result codes
// and texts as in IAssetAccess.h.

#ifndef I_ASSET_PROCESSOR_H
#define I_ASSET_PROCESSOR_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccess;
class IAssetAccessCollection2;
class IAssetInformation;
class IPackSDK;
class IProgressSDK;

// {8EF6890A-5362-4926-AD55-DF5ADC8AA3C4}
inline constexpr _GUID IID_IAssetProcessor = {
    0x8EF6890A, 0x5362, 0x4926, {0xAD, 0x55, 0xDF, 0x5A, 0xDC, 0x8A, 0xA3, 0xC4}};
// {E9AADBC4-705E-4263-89BC-83556549BE0D}
inline constexpr _GUID IID_IAssetPackaging = {
    0xE9AADBC4, 0x705E, 0x4263, {0x89, 0xBC, 0x83, 0x55, 0x65, 0x49, 0xBE, 0x0D}};

class IAssetProcessor : public IUnknown {
 public:
  // Processes `source` (described by `info`, which may be null) with
  // `parameters` (may be null) into `destination`.
  virtual tResultCode processAsset(IAssetAccess* source, IAssetInformation* info, IPackSDK* parameters, int first,
                                   IAssetAccess* destination, int second, int* flag, IAssetAccess** result) = 0;
  virtual tResultCode needsAssetAccess(int* needs) = 0;

 protected:
  ~IAssetProcessor() = default;
};

class IAssetPackaging : public IUnknown {
 public:
  // Packs `assets` into one asset in `destination`.
  virtual tResultCode packageAssets(IAssetAccessCollection2* assets, IPackSDK* parameters, IAssetAccess* destination,
                                    int mode, IProgressSDK* progress, int* flag, IAssetAccess** result) = 0;

 protected:
  ~IAssetPackaging() = default;
};

#endif  // I_ASSET_PROCESSOR_H
