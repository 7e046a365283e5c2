// CAppleIWorkAssetStore: the media store of the IworkStore plug-in. It
// makes the images, movies and sounds of a Pages document, and of each
// slide or sheet that the page store hands out, assets of their own: it
// opens a parser of them (AppleIWorkAssetParser.h), makes references to
// them (AppleIWorkAssetRef.h) and fills their records while they are
// cataloged. A document and its media are filed under one category.

#ifndef IWORK_STORE_APPLE_IWORK_ASSET_STORE_H
#define IWORK_STORE_APPLE_IWORK_ASSET_STORE_H

#include "AppleIWorkAssetRef.h"
#include "AppleIWorkStoreBase.h"
#include "COrvanObjectFactory.h"

class CAppleIWorkAssetStore final : public CAppleIWorkStoreBase {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CAppleIWorkAssetStore)

 public:
  CAppleIWorkAssetStore();

  // A media file gets its name, size, name hash, dates, modification ID,
  // document name and category; an iWork document only its category. 0.
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* information) override;
  // 0x80000008 without a reference in the stream.
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** out) override;
  // A reference to a media file and its host; 0x80000001 for anything else.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host) override;
  using CAppleIWorkStoreBase::createAssetRef;
  // The media of a Pages document or of a page; 0x80000001 for any other
  // host and without the ZIP store.
  tResultCode openAssetParser(IAssetAccess* host, IAssetParser** out) override;

 private:
  void setMediaFields(IAssetAccess* access, IAssetAccess* container, IAssetInformation* info);
};

#endif  // IWORK_STORE_APPLE_IWORK_ASSET_STORE_H
