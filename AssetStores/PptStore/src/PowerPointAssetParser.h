// CPowerPointAssetParser: the slides of a presentation as the asset-store
// manager walks them: one slide access (PowerPointAssetAccess.h) per slide,
// in the order of the presentation's slide list, each with the relation
// ID_AssetRelationContains. The slide list is read once when the parser is
// made. A presentation without a local file (an entry of a container) is
// read from a temporary copy, which lives as long as the parser's document
// and is deleted with it.
//
// A parser walks forward only and belongs to one caller; the accesses it
// hands out outlive it.

#ifndef PPT_STORE_POWER_POINT_ASSET_PARSER_H
#define PPT_STORE_POWER_POINT_ASSET_PARSER_H

#include "CInterfacePtr.h"
#include "CListOf.h"
#include "COrvanTarget.h"
#include "CSlide.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "PowerPointDocument.h"
#include "PtrReference.h"
#include "intf_IOptions.h"

class CPowerPointAssetParser : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CPowerPointAssetParser();
  ~CPowerPointAssetParser() override;
  CPowerPointAssetParser(const CPowerPointAssetParser&) = delete;
  CPowerPointAssetParser& operator=(const CPowerPointAssetParser&) = delete;

  // A new parser over the presentation `container`, with one reference:
  // 0; 0x80000001 when the container is no presentation of this store's
  // kind (a slide, a video shot, another file); 0x80000008 when no parser
  // can be allocated (error 1000) or the slide list cannot be read; the
  // manager's answer when it cannot make the temporary copy.
  static tResultCode createAssetParser(IOptions* options, IAssetAccess* container, IAssetStoreMgr* manager,
                                       IAssetParser** parser);

  // Keeps the three, makes the document (over a wrapped temporary copy when
  // the container is no local file) and reads its slide list.
  tResultCode initialize(IOptions* options, IAssetAccess* container, IAssetStoreMgr* manager);
  // Lets go of the slide list, the options, the manager and the document.
  void OnFinalRelease() override;

  // The next slide's access: 0 with the relation "contains"; 1 with
  // nothing when every slide has been handed out; the access's own failure
  // otherwise. `relation` may be null.
  tResultCode getNextRelatedAsset(IAssetAccess** access, _GUID* relation);

  ORVAN_BEGIN_INTERFACE_PART(IAssetParser, IAssetParser)
  tResultCode getNextRelatedAsset(IAssetAccess** access, _GUID* relation) override;
  ORVAN_END_INTERFACE_PART(IAssetParser)

 private:
  // The container itself when it is a local file (null then), else its
  // temporary copy wrapped so that it is deleted with its last reference.
  tResultCode localCopyOf(IAssetAccess* container, IAssetAccess** copy);

  PtrReference<CPowerPointDocument> m_document;
  CListOf<CSlide> m_slides;
  u32 m_next = 0;
  CInterfacePtr<IOptions> m_options;
  CInterfacePtr<IAssetStoreMgr> m_manager;
};

#endif  // PPT_STORE_POWER_POINT_ASSET_PARSER_H
