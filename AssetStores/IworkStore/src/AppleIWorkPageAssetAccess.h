// CAppleIWorkPageAssetAccess: one Keynote slide or Numbers sheet (a page)
// of an iWork document, as an asset of its own. It holds the document's
// access (its host) and the page's own one-page property set, copied once
// when it is made; it has no data of its own (getDataStream records error
// 507 and fails, while hasDataStream answers 0 so that the cataloger
// treats it as a file). Its name in container is its decimal index, its
// original name "Slide n of document" or the like (module strings 406 to
// 408). What a page cannot do answers 0x80000001. An access belongs to one
// caller at a time.

#ifndef IWORK_STORE_APPLE_IWORK_PAGE_ASSET_ACCESS_H
#define IWORK_STORE_APPLE_IWORK_PAGE_ASSET_ACCESS_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAppleIWorkAssetAccess.h"
#include "IAssetAccess.h"
#include "IWorkProperties.h"

class CAppleIWorkPageAssetAccess : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CAppleIWorkPageAssetAccess();
  ~CAppleIWorkPageAssetAccess() override;
  CAppleIWorkPageAssetAccess(const CAppleIWorkPageAssetAccess&) = delete;
  CAppleIWorkPageAssetAccess& operator=(const CAppleIWorkPageAssetAccess&) = delete;
  void OnFinalRelease() override;

  // Page `index` of the document `host` whose whole property set is
  // `document`, handed out as IAssetAccess: 1, or 0 for a null host, an
  // index the properties have no page for, or no memory (error 1000).
  static int createInstance(IAssetAccess* host, unsigned index, const CiWorkProperties& document, IAssetAccess** out);

  tResultCode getNameInContainer(unsigned short** name);
  tResultCode getAssetOriginalName(unsigned short** name);
  // Same when the other is a page of the same document with the same index;
  // 0x80000008 (flag unset) for any other asset.
  tResultCode isSameAsset(IAssetAccess* other, int* same);
  tResultCode getHostAssetAccess(IAssetAccess** host);
  tResultCode getIndex(unsigned* index);
  tResultCode getProperties(CiWorkProperties* out);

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

  ORVAN_BEGIN_INTERFACE_PART(IAppleIWorkPageAssetAccess, IAppleIWorkPageAssetAccess)
  tResultCode getIndex(unsigned int* index) override;
  tResultCode getProperties(CiWorkProperties* out) override;
  ORVAN_END_INTERFACE_PART(IAppleIWorkPageAssetAccess)

 private:
  int initialize(IAssetAccess* host, unsigned index, const CiWorkProperties& document);

  CInterfacePtr<IAssetAccess> m_host;
  unsigned m_index = 0;
  CiWorkProperties m_properties;
};

#endif  // IWORK_STORE_APPLE_IWORK_PAGE_ASSET_ACCESS_H
