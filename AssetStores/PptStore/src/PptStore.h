// CPptStore: the store of the PowerPoint plug-in that makes the slides of
// a presentation assets inside it. The asset-store manager offers it the
// presentation files other stores delivered; it opens them with a parser
// that yields one slide access per slide (PowerPointAssetParser.h), fills
// the record fields of slides (name, almost-unique ID, dates, modification
// ID, sizes, page number, the presentation's name), makes and loads slide
// references (PowerPointAssetRef.h), makes empty slide accesses, and files
// presentations and their slides under a category named after the
// presentation (SlideCategories.cpp). Slides can be added to a
// presentation and deleted from it through the slide accesses, so the store
// says it writes inside assets.
//
// One store object may serve several cataloging threads at once: only the
// find-or-add of a presentation's category is locked; documents serialise
// their own work.

#ifndef PPT_STORE_PPT_STORE_H
#define PPT_STORE_PPT_STORE_H

#include "CHostedAssetStore.h"
#include "COrvanObjectFactory.h"
#include "IPowerPointAssetRef.h"

class IAssetInformation;

// The plug-in, store, in-asset store and field-support parts are those of
// the asset-store base, the plug-in's answers those of the stores that keep
// their host's manager (name string 104); the store answers what differs
// and adds IAssetStoreInAsset2.
class CPptStore final : public CHostedAssetStore {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CPptStore)

 public:
  CPptStore();

  // ---- IPlugInModule
  // *changed 0; 1 (no setup).
  tResultCode showSetupDialog(int* changed) override;

  // ---- IAssetStore
  // A slide or presentation of this store gets its name, almost-unique
  // ID, dates, modification ID, sizes, page number, document name and
  // category; a presentation file of another store page number 0 and its
  // category; anything else nothing. Always 0.
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* information) override;
  // A slide reference loaded from the stream; the load's failure as its
  // own.
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** ref) override;
  // An empty slide access for IID_IPowerPointAssetAccess (0x80000008 when it
  // cannot be made); 0x80000004 for any other kind.
  tResultCode createAssetAccess(const _GUID& kind, unsigned flags, IAssetAccess** access) override;

  // ---- IAssetStoreInAsset
  // The reference of a slide and the presentation it lives in; the failure
  // of the first step that fails.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** ref, IAssetAccess** host) override;
  using CHostedAssetStore::createAssetRef;
  // No chooser is shown: with flag 0x2 the slide list is read and 0x80000001
  // answered, with 0x4 0x80000001, otherwise the access of the whole
  // presentation. 0x80000008 when the container cannot be served.
  tResultCode browseForAsset(unsigned flags, unsigned short* prompt, IAssetAccess* container, int* cancelled,
                             IAssetAccess** access) override;
  using CHostedAssetStore::browseForAsset;
  // isPowerPointAsset's answer: 0 for a presentation file.
  tResultCode canBrowseForAsset(unsigned flags, IAssetAccess* container) override;
  using CHostedAssetStore::canBrowseForAsset;
  // CPowerPointAssetParser::createAssetParser.
  tResultCode openAssetParser(IAssetAccess* container, IAssetParser** parser) override;

  // ---- IAssetStoreInAsset2
  // *can 1; 0.
  tResultCode canWriteAsset(int* can);

  ORVAN_BEGIN_INTERFACE_PART(IAssetStoreInAsset2, IAssetStoreInAsset2)
  tResultCode canWriteAsset(int* can) override;
  ORVAN_END_INTERFACE_PART(IAssetStoreInAsset2)

 private:
  // The fields of an access of this store, in order: name; dates,
  // almost-unique ID and modification ID; sizes; page number; document
  // name.
  void setSlideFields(IAssetAccess* access, IAssetInformation* information);
  void setDatesAndIdentity(IAssetAccess* access, IAssetInformation* information);
  void setDataSizes(IAssetAccess* access, IAssetInformation* information);
  // Files the asset under "<string 103>:<presentation name>", made when
  // missing, with errors silenced; 1 when the field was set.
  int addAssetToCategory(IAssetAccess* access, IAssetInformation* information);
};

// The almost-unique ID of a slide: the hash of the host's ZIP entry path
// when the host is a ZIP entry with a path, else `created` with the hours
// of its day taken out; plus the low 32 bits of the slide ID, wrapping at
// 32 bits.
u32 slideAlmostUniqueID(IAssetAccess* access, u32 created, long long slideID);

#endif  // PPT_STORE_PPT_STORE_H
