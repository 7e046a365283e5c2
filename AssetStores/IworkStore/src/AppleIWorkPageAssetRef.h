// CAppleIWorkPageAssetRef: the reference a catalog keeps to a page (a
// Keynote slide or Numbers sheet) of an iWork document, a record pack
// (IWorkPackRef.h) with one item:
//   'AKSI' 32-bit int    the page index, from 0
// It keeps the ZIP store's archive interface it was made with, so that a
// zipped document can be read again when the reference is resolved
// against it.

#ifndef IWORK_STORE_APPLE_IWORK_PAGE_ASSET_REF_H
#define IWORK_STORE_APPLE_IWORK_PAGE_ASSET_REF_H

#include "CInterfacePtr.h"
#include "IArchiveAssetStore.h"
#include "IWorkPackRef.h"

// {DA3581FF-5916-4FC3-93A9-2E8EDE5EDBD1}
inline constexpr _GUID CLSID_AppleKeynoteAssetStore = {
    0xDA3581FF, 0x5916, 0x4FC3, {0x93, 0xA9, 0x2E, 0x8E, 0xDE, 0x5E, 0xDB, 0xD1}};

class CAppleIWorkPageAssetRef final : public CIWorkPackRef {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // From a page access or a stream of reference bytes; any other source
  // gives an empty reference, on which every operation fails. 1, or 0 when
  // the source cannot be read, or no memory (error 1000).
  static int createInstance(IArchiveAssetStore* zip, IUnknown* source, IAssetRef** out);
  static int createInstance(IArchiveAssetStore* zip, IDataStream* stream, IAssetRef** out);

  // Drops the archive interface, then the base's.
  void OnFinalRelease() override;

 private:
  const _GUID& storeClassID() const override { return CLSID_AppleKeynoteAssetStore; }
  bool accepts(unsigned char** pack) const override;
  // Module string 204; string 402, a blank and the page number.
  unsigned displayKind() const override { return 204; }
  CXString displayText() const override;
  // The page of the document `container`, read again.
  tResultCode resolve(IAssetAccess* container, IAssetAccess** out) override;
  int initializeFromAccess(IUnknown* source);
  // A new reference over `zip` readied by `init`, handed out as IAssetRef.
  template <class Init>
  static int create(IArchiveAssetStore* zip, const Init& init, IAssetRef** out);

  CInterfacePtr<IArchiveAssetStore> m_zip;
};

#endif  // IWORK_STORE_APPLE_IWORK_PAGE_ASSET_REF_H
