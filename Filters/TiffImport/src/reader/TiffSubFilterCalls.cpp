// The metadata blocks of a TIFF directory handed to the sub-filters
// (TiffSubFilterCalls.h).

#include "reader/TiffSubFilterCalls.h"

#include <iterator>

#include "CInterfacePtr.h"
#include "FilterModule.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "SubFilterClassIDs.h"
#include "reader/TiffMetadataBlocks.h"

void tiffReadBlockWithSubFilter(CFilterModule* filter, const _GUID& subFilter, std::vector<u8>& block,
                                IAssetInformation* info) {
  CInterfacePtr<IAssetAccess> data;
  if (filter->createAssetAccessFromPtr(block.data(), block.size(), nullptr, &data) == kcomSuccess && data) {
    filter->callSubFilter(subFilter, data, 0, info);
  }
}

void tiffReadXmpAndExif(CFilterModule* filter, const CTiffStructure& structure, const CTiffDirectory& directory,
                        IAssetInformation* info) {
  std::vector<u8> block;
  if (tiffReadBlock(structure, directory, kTiffTagXMP, &block)) {
    tiffReadBlockWithSubFilter(filter, CLSID_XMPFilter, block, info);
  }
  if (tiffBuildExifBlock(structure, directory, &block))
    tiffReadBlockWithSubFilter(filter, CLSID_EXIFFilter, block, info);
}

void tiffReadIptc(CFilterModule* filter, IAssetAccess* asset, const CTiffStructure& structure,
                  const CTiffDirectory& directory, IAssetInformation* info) {
  std::vector<u8> record;
  if (!tiffReadIPTC(structure, directory, &record)) return;
  record.insert(record.begin(), std::begin(g_kuiaAnpaHeader), std::end(g_kuiaAnpaHeader));
  CInterfacePtr<IDataStream> fork;
  filter->getRsrcStream(asset, 0, 1, &fork);
  CInterfacePtr<IAssetAccess> data;
  if (filter->createAssetAccessFromPtr(record.data(), record.size(), fork, &data) == kcomSuccess && data) {
    filter->callSubFilterIPTC(data, 0, info);
  }
}
