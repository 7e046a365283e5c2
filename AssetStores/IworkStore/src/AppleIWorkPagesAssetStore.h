// CAppleIWorkPagesAssetStore: the page store of the IworkStore plug-in. It
// makes the slides of a Keynote presentation and the sheets of a Numbers
// spreadsheet assets of their own: it opens a parser of them
// (AppleIWorkAssetParser.h), makes references to them
// (AppleIWorkPageAssetRef.h) and fills their records while they are
// cataloged. It browses nothing.

#ifndef IWORK_STORE_APPLE_IWORK_PAGES_ASSET_STORE_H
#define IWORK_STORE_APPLE_IWORK_PAGES_ASSET_STORE_H

#include "AppleIWorkPageAssetRef.h"
#include "AppleIWorkStoreBase.h"
#include "COrvanObjectFactory.h"

class CAppleIWorkPagesAssetStore final : public CAppleIWorkStoreBase {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CAppleIWorkPagesAssetStore)

 public:
  CAppleIWorkPagesAssetStore();

  // A page gets its name, name hash, dates, modification ID, page number,
  // document name and category; an iWork document page number 0 and its
  // category. 0.
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* information) override;
  // 0x80000008 without the ZIP store or a reference in the stream.
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** out) override;
  // A reference to a page and its document; 0x80000001 for anything else.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host) override;
  using CAppleIWorkStoreBase::createAssetRef;
  // The pages of a Keynote or Numbers document; 0x80000008 otherwise.
  tResultCode openAssetParser(IAssetAccess* host, IAssetParser** out) override;
  // The store browses nothing: 0x80000008.
  tResultCode canBrowseForAsset(unsigned flags) override;
  tResultCode canBrowseForMultipleAssets(unsigned flags) override;
  tResultCode canBrowseForAsset(unsigned flags, IAssetAccess* host) override;
  tResultCode canBrowseForMultipleAssets(unsigned flags, IAssetAccess* host) override;

 private:
  void setPageFields(IAssetAccess* access, IAssetAccess* document, IAssetInformation* info);
};

#endif  // IWORK_STORE_APPLE_IWORK_PAGES_ASSET_STORE_H
