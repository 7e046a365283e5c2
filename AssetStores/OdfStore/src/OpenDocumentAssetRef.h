// COpenDocumentAssetRef: the stored reference to a picture inside an
// OpenDocument package, one level of an asset reference: the level above
// names the package through its own store, this one the picture. Its
// stored bytes are one record pack in stream byte order:
//   'ODUP' UTF-16 text  the picture's path in the package
//   'ODID' 32-bit       the picture's object ID
//   'ODPN' UTF-16 text  the picture's name in the document (maybe empty)
//   'ZIPC' bytes        the same path as UTF-8, without terminator
// A pack holding 'ODUP' or 'ZIPC' is a reference; the path is taken from
// 'ODUP' first. Resolving finds the member by its path through the ZIP
// store's package interface.
//
// Operations answer 0 or 0x80000008; isSameAsset 0x80000001.

#ifndef ODF_STORE_OPEN_DOCUMENT_ASSET_REF_H
#define ODF_STORE_OPEN_DOCUMENT_ASSET_REF_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetRef.h"
#include "IODFAssetStore.h"

class COpenDocumentAssetRef : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  COpenDocumentAssetRef();
  ~COpenDocumentAssetRef() override;
  COpenDocumentAssetRef(const COpenDocumentAssetRef&) = delete;
  COpenDocumentAssetRef& operator=(const COpenDocumentAssetRef&) = delete;
  void OnFinalRelease() override;

  // A new reference to `source`, a picture access (its pack is made) or a
  // stream holding a stored reference, handed out as IAssetRef; 1, or 0
  // (error 51012 for a source that is neither, or a null zip or source;
  // 1000 when memory runs short).
  static int createAssetRef(IODFAssetStore* zip, IUnknown* source, IAssetRef** out);
  // The same of a stream holding a stored reference.
  static int createAssetRef(IODFAssetStore* zip, IDataStream* stream, IAssetRef** out);

  tResultCode saveToStream(IDataStream* stream);
  // Takes the stream's pack only when it is a reference; otherwise the
  // reference keeps what it had.
  tResultCode loadFromStream(IDataStream* stream);
  // String 104 and the path.
  tResultCode getDisplayString(unsigned short** kind, unsigned short** text);
  // The picture inside `host`; the mode is not used.
  tResultCode getAccess(IAssetAccess* host, IAssetAccess** out);

  // The path ('ODUP', else the UTF-8 'ZIPC'); 0 when neither can be read.
  int getPathname(CXString* path) const;
  // The stored name in document ('ODPN'); 0 without one.
  int getName(CXString* name) const;
  // The stored object ID ('ODID'), 0 without one.
  unsigned getID() const;

  ORVAN_BEGIN_INTERFACE_PART(IAssetRef, IAssetRef)
  tResultCode isSameAsset(IAssetRef* other, tAssetResolvingMode mode, int* same) override;
  tResultCode getAssetStoreCLSID(_GUID* classID) override;
  tResultCode saveToStream(IDataStream* stream) override;
  tResultCode loadFromStream(IDataStream* stream) override;
  tResultCode getDisplayString(unsigned short** first, unsigned short** second) override;
  tResultCode getAccess(int flags, IAssetAccess* hint, IAssetAccess** access) override;
  ORVAN_END_INTERFACE_PART(IAssetRef)

 private:
  // A new reference readied by `init` and holding `zip`, handed out.
  template <class Init>
  static int create(IODFAssetStore* zip, const Init& init, IAssetRef** out);
  // The pack of a picture access; 0 when the access is no picture or an
  // item cannot be written.
  int initializeFromPicture(IUnknown* source);

  unsigned char** m_pack = nullptr;
  CInterfacePtr<IODFAssetStore> m_zip;
};

#endif  // ODF_STORE_OPEN_DOCUMENT_ASSET_REF_H
