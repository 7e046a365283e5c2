// CPowerPointSlideAssetStore: the store of the PowerPoint plug-in that
// makes the pictures shown on a slide assets inside that slide. The
// asset-store manager offers it the slides the slide store (PptStore.h)
// delivered; its parser (PowerPointSlideParser.h) yields one picture access
// per picture of the slide and its master. It fills the record fields of
// pictures (name, sizes, almost-unique ID, modification date and ID, the
// presentation's name), files them under a category named after their
// presentation and slide, and makes and loads their references
// (PowerPointSlideAssetRef.h). It makes no accesses of its own and offers
// no browsing.
//
// One store object may serve several cataloging threads at once: only the
// find-or-add of a category is locked.

#ifndef PPT_STORE_POWER_POINT_SLIDE_ASSET_STORE_H
#define PPT_STORE_POWER_POINT_SLIDE_ASSET_STORE_H

#include "CHostedAssetStore.h"
#include "COrvanObjectFactory.h"

class IAssetInformation;

// The plug-in, store, in-asset store and field-support parts are those of
// the asset-store base, the plug-in's answers those of the stores that keep
// their host's manager (name string 106); the store answers what differs.
class CPowerPointSlideAssetStore final : public CHostedAssetStore {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CPowerPointSlideAssetStore)

 public:
  CPowerPointSlideAssetStore();

  // ---- IPlugInModule
  // *changed 0; 1 (no setup).
  tResultCode showSetupDialog(int* changed) override;

  // ---- IAssetStore
  // A slide picture gets its name, sizes, almost-unique ID, modification
  // date and ID, document name and category, each on its own; anything else
  // nothing. Always 0.
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* information) override;
  // A picture reference loaded from the stream; 0x80000008 when the stream
  // holds none.
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** ref) override;

  // ---- IAssetStoreInAsset
  // The reference of a slide picture and its slide; 0x80000008 with
  // nothing for anything else.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** ref, IAssetAccess** host) override;
  using CHostedAssetStore::createAssetRef;
  // The picture parser of the slide; 0x80000001 when the slide shows no
  // picture or cannot be read.
  tResultCode openAssetParser(IAssetAccess* slide, IAssetParser** parser) override;

 private:
  void setDataSizes(IAssetAccess* picture, IAssetInformation* information);
  void setAlmostUniqueID(IAssetAccess* picture, IAssetInformation* information);
  void setModification(IAssetAccess* picture, IAssetInformation* information);
  void setDocumentName(IAssetAccess* picture, IAssetInformation* information);
  // Files the picture under "<string 103>:<presentation>:<slide>", made
  // when missing, with errors silenced; 1 when the field was set.
  int addAssetToCategory(IAssetAccess* picture, IAssetInformation* information);
};

#endif  // PPT_STORE_POWER_POINT_SLIDE_ASSET_STORE_H
