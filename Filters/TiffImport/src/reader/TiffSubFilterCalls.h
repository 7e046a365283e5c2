// The metadata blocks of a TIFF directory (TiffMetadataBlocks.h) handed to
// the sub-filters of the filter that reads the file, the way every filter
// of a TIFF-based format hands them: the XMP packet to the XMP filter, the
// EXIF block to the EXIF filter, the IPTC record, behind the IPTC
// envelope header and with the asset's resource fork, to the IPTC filter.
// Each goes over a temporary asset of its bytes; a block the directory
// lacks, or a sub-filter that is missing or fails, is passed over.

#ifndef TIFF_IMPORT_READER_TIFF_SUB_FILTER_CALLS_H
#define TIFF_IMPORT_READER_TIFF_SUB_FILTER_CALLS_H

#include <vector>

#include "OrvanGUID.h"
#include "OrvanTypes.h"
#include "reader/TiffStructure.h"

class CFilterModule;
class IAssetAccess;
class IAssetInformation;

// Hands `block` to the sub-filter of `subFilter`, reading.
void tiffReadBlockWithSubFilter(CFilterModule* filter, const _GUID& subFilter, std::vector<u8>& block,
                                IAssetInformation* info);

// The directory's XMP packet, then its EXIF block, to their sub-filters.
void tiffReadXmpAndExif(CFilterModule* filter, const CTiffStructure& structure, const CTiffDirectory& directory,
                        IAssetInformation* info);

// The directory's IPTC record to the IPTC sub-filter.
void tiffReadIptc(CFilterModule* filter, IAssetAccess* asset, const CTiffStructure& structure,
                  const CTiffDirectory& directory, IAssetInformation* info);

#endif  // TIFF_IMPORT_READER_TIFF_SUB_FILTER_CALLS_H
