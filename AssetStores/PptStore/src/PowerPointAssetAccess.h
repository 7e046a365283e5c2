// CPowerPointAssetAccess: an asset of the PowerPoint store, standing for a
// whole presentation (slide ID -1), one slide of it (ID 1 or more), or a
// slide about to be added to it (ID 0 or below, other than -1). Every
// operation is delegated to the presentation document
// (PowerPointDocument.h): names and dates come from the document's asset,
// a slide's data is the slide written out by the presentation application
// as a file of its own (made once, deleted at the final release), and a
// slide is added by asking the presentation for a related asset and
// copying a source slide or presentation into the access received.
//
// Operations answer 0, 0x80000008 on failure (module error 7 for bad use,
// 28 for a presentation that cannot be written, 1000 when memory runs out)
// and 0x80000001 for what an access does not offer. No lock of its own: one
// caller at a time; the document serialises what reaches it.

#ifndef PPT_STORE_POWER_POINT_ASSET_ACCESS_H
#define PPT_STORE_POWER_POINT_ASSET_ACCESS_H

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CSlide.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "IFileRef.h"
#include "IPowerPointAssetAccess.h"
#include "PowerPointDocument.h"
#include "PtrReference.h"
#include "intf_IOptions.h"

class CPowerPointAssetAccess : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CPowerPointAssetAccess();
  ~CPowerPointAssetAccess() override;
  CPowerPointAssetAccess(const CPowerPointAssetAccess&) = delete;
  CPowerPointAssetAccess& operator=(const CPowerPointAssetAccess&) = delete;

  // A new access with no document (slide (0, 0)) handed out as
  // IAssetAccess with one reference: 1, or 0 (error 1000 when memory runs
  // out, module error 7 when the interface cannot be had).
  static int newObject(IOptions* options, IAssetStoreMgr* manager, unsigned flags, IAssetAccess** access);
  // A new access of `slide` of `document`: 0, or 0x80000008 (error 1000
  // when memory runs out, module error 7 without a document).
  static tResultCode createAssetAccessFromSlide(IOptions* options, IAssetStoreMgr* manager, const CSlide& slide,
                                                CPowerPointDocument* document, IAssetAccess** access);
  // Copies the slide and keeps a reference to `document` (not null).
  int setSlide(const CSlide& slide, CPowerPointDocument* document);

  void OnFinalRelease() override;

  // ---- IPowerPointAssetAccess
  tResultCode getSlide(CSlide* slide);
  tResultCode getHostDocument(CObjectHeap** document);
  // 0x80000008 while no slide file has been made.
  tResultCode getSlidePath(unsigned short** path);

  // ---- IAssetAccessInAsset: the document's asset.
  tResultCode getHostAssetAccess(IAssetAccess** access);

  // ---- IAssetAccess
  tResultCode getNameInContainer(unsigned short** name);
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator);
  tResultCode getFileNameExtension(unsigned short** extension);
  tResultCode deleteAsset();
  tResultCode getContainer(IAssetAccess** container);
  int hasDataStream();
  tResultCode getDataStream(int mode, IDataStream** stream);
  tResultCode createRelatedAsset(const _GUID& relation, IAssetAccess* source, IAssetAccess** asset);
  tResultCode isSameAsset(IAssetAccess* other, int* same);
  tResultCode copyFrom(IAssetAccess* source);
  tResultCode getAssetDates(unsigned* created, unsigned* modified);
  tResultCode showInContainer();

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess, IAssetAccess)
  tResultCode getNameInContainer(unsigned short** name) override;
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override;
  tResultCode getFileNameExtension(unsigned short** extension) override;
  tResultCode deleteAsset() override;
  tResultCode getContainer(IAssetAccess** container) override;
  int hasDataStream() override;
  tResultCode getDataStream(int mode, IDataStream** stream) override;
  tResultCode openAssetParser(IAssetParser** parser) override;
  tResultCode createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model, IAssetAccess** created) override;
  tResultCode isSameAsset(IAssetAccess* other, int* same) override;
  tResultCode copyFrom(IAssetAccess* source) override;
  tResultCode getRsrcStream(int mode, IDataStream** stream) override;
  tResultCode getAssetDates(unsigned int* created, unsigned int* modified) override;
  tResultCode showInContainer() override;
  tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* hint,
                                     IAssetAccess** related) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess)

  ORVAN_BEGIN_INTERFACE_PART(IPowerPointAssetAccess, IPowerPointAssetAccess)
  tResultCode getSlide(CSlide* slide) override;
  tResultCode getHostDocument(CObjectHeap** document) override;
  tResultCode getSlidePath(unsigned short** path) override;
  ORVAN_END_INTERFACE_PART(IPowerPointAssetAccess)

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccessInAsset, IAssetAccessInAsset)
  tResultCode getHostAssetAccess(IAssetAccess** host) override;
  ORVAN_END_INTERFACE_PART(IAssetAccessInAsset)

 private:
  // A new access holding the three (error 1000 when memory runs out).
  static CPowerPointAssetAccess* make(IOptions* options, IAssetStoreMgr* manager, unsigned flags);
  // Hands `made` out as IAssetAccess and lets go of the creation's
  // reference (module error 7 when the interface cannot be had).
  static int handOut(CPowerPointAssetAccess* made, IAssetAccess** access);
  bool isPresentation() const { return m_slide.slideID == -1; }
  bool isExistingSlide() const { return m_slide.slideID >= 1; }
  // The document's asset with one reference; 0 when there is none.
  int documentAsset(IAssetAccess** asset);

  CInterfacePtr<IOptions> m_options;
  CSlide m_slide;
  PtrReference<CPowerPointDocument> m_document;
  unsigned m_flags = 0;
  // Held while the slide's file is made or its path read: readers of one
  // access on several threads make it once.
  CCthSimpleLock m_slideFileLock;
  CXString m_slidePath;
  CInterfacePtr<IFileRef> m_tempFile;
  CInterfacePtr<IAssetStoreMgr> m_manager;
};

// Whether `asset` is a presentation for this store: 1 for an access of
// this store or a video shot, 0 for a presentation file or any compound
// file, 0x80000008 for anything else (the failure of a stream call as its
// own).
tResultCode isPowerPointAsset(IAssetAccess* asset);

// The asset's original name when it has one (IAssetAccess2), otherwise its
// name in its container; a new UTF-16 text for the caller.
tResultCode getAssetName(IAssetAccess* asset, unsigned short** name);

#endif  // PPT_STORE_POWER_POINT_ASSET_ACCESS_H
