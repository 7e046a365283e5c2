// CTarFilter: the filter of TAR archives and of single compressed files
// (TarStore): a plain, gzip-, bzip2- or xz-compressed TAR archive gets its
// format, the number of its files and the sum of their sizes; a gzip,
// bzip2 or xz file that holds no archive gets its format and its decoded
// size. The store beside it (TarStore.h) makes the files inside into
// assets of their own.
//
// Each format is known by the file's first bytes: the TAR header check
// on the first block, the compressed formats by their signatures and the
// header check on their first decoded block. An archive whose walk breaks
// off before its end, or compressed data that cannot be decoded to their
// end, is reported as a read problem (reportReadProblem) with what was
// read up to there.
//
// A read opens the asset's bytes once: the decoding stream that tells the
// format also gives the counts, and a format the compression rules out is
// answered before anything is decoded. The stream stays in the pool of
// decoding streams (DecodedStreamPool.h) for the next format asked about
// and the store's listings of the same bytes; the pool is emptied when the
// filter goes.
//
// The filter keeps no state beyond its base's; the pool takes its own
// lock.

#ifndef TAR_STORE_TAR_FILTER_H
#define TAR_STORE_TAR_FILTER_H

#include "COrvanObjectFactory.h"
#include "FilterModule.h"

class CTarFilter : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CTarFilter)
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // {9A5253F3-DF46-4C17-9915-6A3A90E7B946}
  static constexpr _GUID guid = {0x9A5253F3, 0xDF46, 0x4C17, {0x99, 0x15, 0x6A, 0x3A, 0x90, 0xE7, 0xB9, 0x46}};
  // The format indexes of the table.
  enum tFormat : unsigned { kTar, kTarGZip, kTarBZip2, kTarXZ, kGZip, kBZip2, kXZ, kFormatCount };

  CTarFilter();

  // Module string 101.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  // 0: there is nothing to show.
  tResultCode showAboutDialog() override;
  // The format fields, the number of files and their decoded size; a read
  // problem for an archive or a compressed file that cannot be read to its
  // end. 0, or 0x80000008 when the asset is not of the format.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  void OnFinalRelease() override;


 protected:
  ~CTarFilter() override = default;
};

#endif  // TAR_STORE_TAR_FILTER_H
