// The stored references to the assets of the page and media stores, one
// level of an asset reference each: the level above names the document
// (for media of a page: the page), this one the asset inside it. The
// stored bytes are one record pack in stream byte order:
//   page:  'OXPI' long    page index
//          'OXID' long    page id (slide id, sheet id; XPS: index + 1)
//          'OXFM' long    page kind (sheet, slide, XPS page)
//   media: 'OXUP' UTF-16  member path in the package
//          'OXON' UTF-16  original name
//          'OXID' long    index in the document's media list
//          'OXMT' long    media type
//          'OXFM' long    host format (the document's or page's kind)
// A page pack must hold 'OXPI', a media pack 'OXUP', 'OXON', 'OXID' and
// 'OXMT', and every key of the table present must have its type; a stream
// holding anything else is refused and the reference keeps its pack.
//
// A page reference finds its page by page id when the pack has one, so a
// slide is still found after slides in front of it were deleted (and no
// more once it was deleted itself); XPS pages, which carry no id of their
// own, are found by index.
//
// Operations answer 0 or 0x80000008; isSameAsset 0x80000001.

#ifndef OOXML_STORE_OFFICE_OPEN_XML_ASSET_REF_H
#define OOXML_STORE_OFFICE_OPEN_XML_ASSET_REF_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IArchiveAssetStore.h"
#include "IAssetRef.h"
#include "IAssetStoreMgr.h"
#include "IDataStream.h"

// What the two references share: the pack, its stored form and the
// interface parts.
class COfficeOpenXMLAssetRef : public COrvanTarget {
 public:
  COfficeOpenXMLAssetRef();
  ~COfficeOpenXMLAssetRef() override;
  COfficeOpenXMLAssetRef(const COfficeOpenXMLAssetRef&) = delete;
  COfficeOpenXMLAssetRef& operator=(const COfficeOpenXMLAssetRef&) = delete;
  void OnFinalRelease() override;

  tResultCode saveToStream(IDataStream* stream);
  tResultCode loadFromStream(IDataStream* stream);
  virtual tResultCode getDisplayString(unsigned short** kind, unsigned short** detail) = 0;
  virtual tResultCode getAccess(IAssetAccess* host, IAssetAccess** access) = 0;
  virtual _GUID storeClassID() const = 0;
  virtual _GUID assetType() const = 0;

  ORVAN_BEGIN_INTERFACE_PART(IAssetRef, IAssetRef)
  tResultCode isSameAsset(IAssetRef* other, tAssetResolvingMode mode, int* same) override;
  tResultCode getAssetStoreCLSID(_GUID* classID) override;
  tResultCode saveToStream(IDataStream* stream) override;
  tResultCode loadFromStream(IDataStream* stream) override;
  tResultCode getDisplayString(unsigned short** first, unsigned short** second) override;
  tResultCode getAccess(int flags, IAssetAccess* hint, IAssetAccess** access) override;
  ORVAN_END_INTERFACE_PART(IAssetRef)

  ORVAN_BEGIN_INTERFACE_PART(IAssetRef4, IAssetRef4)
  tResultCode getAssetType(_GUID* type) override;
  ORVAN_END_INTERFACE_PART(IAssetRef4)

 protected:
  // One key of the pack and the type its item must have.
  struct tPackKey {
    u32 key;
    u32 type;
    bool required;
  };
  // The keys of this reference's pack.
  virtual const tPackKey* packKeys(unsigned* count) const = 0;
  // Whether the pack holds every required key and each key of the table
  // with its type.
  bool isValidPack(unsigned char** pack) const;
  // Takes a pack made from an access; 0 (nothing held) when making it
  // failed.
  int takePack(unsigned char** pack, bool made);
  int getLong(u32 key, int32* value) const;
  int getText(u32 key, CXString* text) const;
  bool hasKey(u32 key) const;
  // Hands a readied reference out as IAssetRef.
  static int handOut(COfficeOpenXMLAssetRef* ref, bool ready, IAssetRef** out);

  CInterfacePtr<IArchiveAssetStore> m_zip;
  unsigned char** m_pack = nullptr;
};

class COfficeOpenXMLPageAssetRef final : public COfficeOpenXMLAssetRef {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A reference to `source`, a page access (its pack is made) or a
  // stream holding a stored page reference. 1, or 0 (error 1000 when
  // memory runs short).
  static int createInstance(IAssetStoreMgr* manager, IArchiveAssetStore* zip, IUnknown* source, IAssetRef** ref);
  static int createInstance(IAssetStoreMgr* manager, IArchiveAssetStore* zip, IDataStream* stream, IAssetRef** ref);

  void OnFinalRelease() override;
  // The kind name and the page word ("Slide 3").
  tResultCode getDisplayString(unsigned short** kind, unsigned short** detail) override;
  // The page inside the document `host`.
  tResultCode getAccess(IAssetAccess* host, IAssetAccess** access) override;
  _GUID storeClassID() const override;
  _GUID assetType() const override;

 protected:
  const tPackKey* packKeys(unsigned* count) const override;

 private:
  // A new reference made ready by `init`, handed out.
  template <class Init>
  static int create(IAssetStoreMgr* manager, IArchiveAssetStore* zip, const Init& init, IAssetRef** ref);
  int initializeFromPage(IUnknown* source);

  CInterfacePtr<IAssetStoreMgr> m_manager;
};

class COfficeOpenXMLMediaAssetRef final : public COfficeOpenXMLAssetRef {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A reference to `source`, a media access (its pack is made) or a
  // stream holding a stored media reference. 1, or 0 (error 1000 when
  // memory runs short).
  static int createInstance(IArchiveAssetStore* zip, IUnknown* source, IAssetRef** ref);
  static int createInstance(IArchiveAssetStore* zip, IDataStream* stream, IAssetRef** ref);

  // The host's kind name and the media word, and the member path.
  tResultCode getDisplayString(unsigned short** kind, unsigned short** detail) override;
  // The media inside `host`, a document or a page of one.
  tResultCode getAccess(IAssetAccess* host, IAssetAccess** access) override;
  _GUID storeClassID() const override;
  // The image type for pictures, NULL_GUID for other media.
  _GUID assetType() const override;

 protected:
  const tPackKey* packKeys(unsigned* count) const override;

 private:
  template <class Init>
  static int create(IArchiveAssetStore* zip, const Init& init, IAssetRef** ref);
  int initializeFromMedia(IUnknown* source);
};

#endif  // OOXML_STORE_OFFICE_OPEN_XML_ASSET_REF_H
