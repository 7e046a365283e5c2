// ITIFFFilter: what the TIFF filter (CLSID_TiffImport, SubFilterClassIDs.h)
// offers other filters beside IFilter1 to IFilter4: writing the metadata of
// an information into the TIFF structure an asset holds, and previews of
// it.
//
// The slot order, after QueryInterface, AddRef and Release, is the
// interface's contract: writeAssetInformation, then getPreview. Every
// operation returns a result code (IUnknown.h): 0 success, 0x80000001 not
// provided, other values with the top bit set failures.

#ifndef I_TIFF_FILTER_H
#define I_TIFF_FILTER_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccess;
class IAssetInformation;

// {5B361DFF-AE6A-4A9E-A4BE-46B97E9C70EC}
inline constexpr _GUID IID_ITIFFFilter = {
    0x5B361DFF, 0xAE6A, 0x4A9E, {0xA4, 0xBE, 0x46, 0xB9, 0x7E, 0x9C, 0x70, 0xEC}};

// The flag of writeAssetInformation that writes the EXIF fields only.
inline constexpr unsigned kTIFFWriteExifOnly = 8;

class ITIFFFilter : public IUnknown {
 public:
  // Writes the fields of `info` selected by `flags` into the TIFF
  // structure that the asset's data hold, as format `formatIndex` of the
  // filter.
  virtual tResultCode writeAssetInformation(IAssetInformation* info, unsigned int formatIndex, unsigned int flags,
                                            IAssetAccess* asset) = 0;
  // A preview of the interface `type` at about width x height, in *preview
  // with one reference.
  virtual tResultCode getPreview(IAssetAccess* asset, unsigned int formatIndex, _GUID type, unsigned int width,
                                 unsigned int height, int extraFlag, void** preview) = 0;

 protected:
  ~ITIFFFilter() = default;
};

#endif  // I_TIFF_FILTER_H
