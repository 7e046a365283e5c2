// CPowerPointSlideAssetAccess: one picture shown on a slide of a binary
// presentation (or on the slide's master), as an asset inside that slide.
// It serves the picture's data as the binary reader produced it (JPEG and
// PNG as stored, metafiles inflated, bitmaps as BMP files), is named by
// the picture's file name or "<string 120> <reference number + 1>", and
// in its container by the UID of the picture record; its dates are the
// slide's. It leads back to the slide (its host) and to the presentation
// file the slide lives in.
//
// An access is complete when made and does not change; its data stream is
// shared between the callers of getDataStream (its position is wherever
// the last reader left it). One thread at a time.

#ifndef PPT_STORE_POWER_POINT_SLIDE_ASSET_ACCESS_H
#define PPT_STORE_POWER_POINT_SLIDE_ASSET_ACCESS_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPowerPointSlideAssetAccess.h"

class CPowerPointSlideAssetAccess : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CPowerPointSlideAssetAccess();
  ~CPowerPointSlideAssetAccess() override;
  CPowerPointSlideAssetAccess(const CPowerPointSlideAssetAccess&) = delete;
  CPowerPointSlideAssetAccess& operator=(const CPowerPointSlideAssetAccess&) = delete;

  // A new access in `*out` (one reference) for the picture of BLIP `kind`
  // and `uid`, reference number `number`, file name `name` (may be empty),
  // whose bytes `data` holds, shown on `slide`. 1; 0 with nothing when
  // `slide` or `data` is null or no object can be made (error 1000).
  static int createInstance(IAssetAccess* slide, IDataStream* data, unsigned kind, const _GUID& uid, unsigned number,
                            const CXString& name, IAssetAccess** out);

  // Lets go of the data and the slide.
  void OnFinalRelease() override;

  // ---- IAssetAccess
  // The UID as braced text.
  tResultCode getNameInContainer(unsigned short** name);
  // By kind: jpg, wmf, emf, png, dib, pict; empty for any other kind.
  tResultCode getFileNameExtension(unsigned short** extension);
  // Mode 0 only: the shared stream with one reference.
  tResultCode getDataStream(int mode, IDataStream** stream);
  // The same UID in the same presentation file (the presentations'
  // comparison); 0x80000008 for another kind of asset.
  tResultCode isSameAsset(IAssetAccess* other, int* same);
  tResultCode getAssetDates(unsigned* created, unsigned* modified);
  tResultCode showInContainer();

  // ---- IAssetAccess2
  // The file name, else "<string 120> <reference number + 1>".
  virtual tResultCode getAssetOriginalName(unsigned short** name);

  // ---- IAssetAccessInAsset
  tResultCode getHostAssetAccess(IAssetAccess** host);

  // ---- IPowerPointSlideAssetAccess
  tResultCode getImageIDs(unsigned* number, _GUID* uid);
  // The host of the slide, when the slide is an asset of the slide store.
  tResultCode getPresentationAsset(IAssetAccess** presentation);

  ORVAN_BEGIN_INTERFACE_PART(IPowerPointSlideAssetAccess, IPowerPointSlideAssetAccess)
  tResultCode getImageIDs(unsigned* number, _GUID* uid) override;
  tResultCode getPresentationAsset(IAssetAccess** presentation) override;
  ORVAN_END_INTERFACE_PART(IPowerPointSlideAssetAccess)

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

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess2, IAssetAccess2)
  tResultCode getAssetOriginalName(unsigned short** name) override;
  tResultCode moveFrom(IAssetAccess* source) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess2)

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccessInAsset, IAssetAccessInAsset)
  tResultCode getHostAssetAccess(IAssetAccess** host) override;
  ORVAN_END_INTERFACE_PART(IAssetAccessInAsset)

 private:
  CInterfacePtr<IAssetAccess> m_slide;
  CInterfacePtr<IDataStream> m_data;
  unsigned m_kind = 0;
  _GUID m_uid{};
  unsigned m_number = 0;
  CXString m_name;
};

// The UID as braced text: the component registry's form (upper-case), or,
// without a registry, the same groups in lower-case.
CXString slidePictureUIDText(const _GUID& uid);

#endif  // PPT_STORE_POWER_POINT_SLIDE_ASSET_ACCESS_H
