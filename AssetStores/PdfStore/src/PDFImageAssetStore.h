// CPDFImageAssetStore ("Orvan.AssetStore.PDFImage.1", of
// CATID_AssetStoreModule): the store that makes the images placed on the
// pages of a PDF document assets of their own, inside the page assets of
// the page store (PdfStore.h). It opens the image enumerator
// (PDFImageParser.h) on a page, makes and rebuilds image references
// (PDFImageAssetRef.h), and fills the record fields of an image or a page,
// filing an image under "<string 103>[:<outer document>][:<document>]:
// <page>". Its plug-in answers are those of the stores that keep their
// host's manager (CHostedAssetStore.h), over the asset-store base classes. No browsing, relations, write-back or
// setup. Several cataloging threads may call it at once; only the
// find-or-add of a category is serialised.

#ifndef PDF_IMAGE_ASSET_STORE_H
#define PDF_IMAGE_ASSET_STORE_H

#include "COrvanObjectFactory.h"
#include "CXString.h"
#include "CHostedAssetStore.h"
#include "PdfStore.h"

class CPDFImageAssetStore final : public CHostedAssetStore {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CPDFImageAssetStore)

 public:
  CPDFImageAssetStore();

  // ---- IAssetStore
  // The fields of an image (name, dates, identifiers, document name,
  // category) or a page (the same and both data sizes); a PDF file only
  // tries the category, which files nothing; nothing for anything else.
  // Fields `information` refuses are not set; always 0.
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* information) override;
  // The image reference of stored bytes; 0x80000008 when they are none.
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** out) override;

  // ---- IAssetStoreInAsset
  // The reference of an image and its host page; 0x80000008 for any other
  // access or when either cannot be had.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** ref, IAssetAccess** host) override;
  using CBaseAssetStore::createAssetRef;
  // The enumerator of a PDF page's images; 0x80000001 for any other
  // access or when the page cannot be read.
  tResultCode openAssetParser(IAssetAccess* page, IAssetParser** parser) override;

  // Files an image under "<string 103>[:<outer>][:<document>]:<page>"
  // when `information` takes categories; records no error.
  void addAssetToCategory(IAssetAccess* access, IAssetInformation* information);
};

#endif  // PDF_IMAGE_ASSET_STORE_H
