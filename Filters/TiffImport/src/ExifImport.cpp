// ExifImport: the EXIF sub-filter (CLSID_EXIFFilter), which other filters
// call through ISubFilter on an asset holding an EXIF block, the TIFF
// structure of a JPEG file's EXIF marker with or without its "Exif\0\0"
// identifier in front. It reads the block's fields into the information
// and writes changed values back into the block (ExifFields.h). The filter
// manager never catalogs a file with it: its IFilter1 reading refuses every
// asset.

#include "COrvanObjectFactory.h"
#include "CRasterFilterModule.h"
#include "ComponentCategories.h"
#include "exif/ExifAsset.h"
#include "exif/ExifFields.h"
#include "OrvanModule.h"
#include "SubFilterClassIDs.h"

namespace {

// The format row exists because a sub-filter is called once per active
// format entry.
const tFilterFormatEntry kFormats[] = {
    {"exif", 201, "EXIF", "8BIM", "image/x-exif"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

class CExifImport : public CRasterFilterModule {
  ORVAN_DECLARE_CREATABLE(CExifImport)
 public:
  CExifImport() : CRasterFilterModule(1, 0, g_exfFieldEntryCount, g_exfFieldEntries, std::size(kFormats), kFormats) {}

  using CRasterFilterModule::getUIName;
  tResultCode getUIName(unsigned language, unsigned short** name) override {
    return CFilterModule::getUIName(language, kNameString, name);
  }

  tResultCode readAssetInformation(IAssetAccess*, unsigned, IAssetInformation*) override { return kcomFailure; }

  tResultCode readAssetInformationSubFilter(IAssetAccess* asset, unsigned formatIndex,
                                            IAssetInformation* info) override {
    if (formatIndex >= std::size(kFormats)) return kcomIndexOutOfRange;
    return exfReadAsset(asset, tExifPrefix::kAllowed, info);
  }

  tResultCode writeAssetInformationSubFilter(IAssetInformation* info, unsigned formatIndex,
                                             IAssetAccess* asset) override {
    if (formatIndex >= std::size(kFormats)) return kcomIndexOutOfRange;
    return exfWriteAsset(info, tExifPrefix::kAllowed, asset);
  }

 private:
  // The module string that names the sub-filter; 100 names the plug-in's
  // TIFF filter.
  static constexpr unsigned kNameString = 101;
};

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CExifImport, CLSID_EXIFFilter, "Orvan.Filter.EXIF.1", "Orvan EXIF Filter", 1,
                          kFilterCategories)
