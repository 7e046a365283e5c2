// COpenDocumentAssetAccess: a picture inside an OpenDocument package as an
// asset of its own. It sits on the picture's ZIP entry, which the ZIP
// store's package parser or member lookup handed out, and forwards the
// data, dates and names of the file to it. Its own name is the one the
// document gives it (the frame or image that links to it), looked up in
// the document's objects (OpenDocumentUtils.h); a picture the document
// does not name is called by its number (the module's string 150).
//
// An access made by the package's parser is up to date; one made from a
// stored reference carries the stored name and needs an update before a
// new reference is made of it. Operations answer 0, or 0x80000008 on
// failure; what a picture cannot do (delete, copy, move, parse) answers
// 0x80000001. An access belongs to one caller at a time.

#ifndef ODF_STORE_OPEN_DOCUMENT_ASSET_ACCESS_H
#define ODF_STORE_OPEN_DOCUMENT_ASSET_ACCESS_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IOpenDocumentAssetAccess.h"
#include "IZipAssetAccess.h"

class CODFObjectList;

class COpenDocumentAssetAccess : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  COpenDocumentAssetAccess();
  ~COpenDocumentAssetAccess() override;
  COpenDocumentAssetAccess(const COpenDocumentAssetAccess&) = delete;
  COpenDocumentAssetAccess& operator=(const COpenDocumentAssetAccess&) = delete;
  void OnFinalRelease() override;

  // A new access over `entry`, handed out as IAssetAccess; 1, or 0 when
  // the entry is no ZIP entry or memory runs short (error 1000).
  // Named by the stored `name`; it needs an update.
  static int createOpenDocumentAssetAccess(IAssetAccess* entry, const unsigned short* name, unsigned objectID,
                                           IAssetAccess** out);
  // Named from the document's `objects`; up to date.
  static int createOpenDocumentAssetAccess(IAssetAccess* entry, const CODFObjectList& objects, unsigned objectID,
                                           IAssetAccess** out);

  int initialize(IAssetAccess* entry, const CODFObjectList& objects, unsigned objectID);
  int initialize(IAssetAccess* entry, const unsigned short* name, unsigned objectID);
  // The names from the entry and the object that links to its path; a
  // name in document stays when no object links there. 1 on success.
  int setNames(const CODFObjectList& objects);

  // ---- IAssetAccess, IAssetAccess2, IAssetAccessInAsset

  tResultCode getNameInContainer(unsigned short** name);
  // The name in document, else string 150 with the object ID + 1.
  tResultCode getAssetOriginalName(unsigned short** name);
  // Pictures of one name in container are the same when their packages
  // are; 0x80000008 for an `other` that is no picture.
  tResultCode isSameAsset(IAssetAccess* other, int* same);
  // The package asset.
  tResultCode getHostAssetAccess(IAssetAccess** host);

  // ---- IOpenDocumentAssetAccess

  tResultCode getObjectID(unsigned* id);
  tResultCode getNameInDocument(unsigned short** name);
  tResultCode getHostName(unsigned short** name);
  tResultCode getZipAssetAccess(IZipAssetAccess** entry);
  tResultCode needsUpdate(int* needs);
  tResultCode update(const CODFObjectList& objects);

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

  ORVAN_BEGIN_INTERFACE_PART(IOpenDocumentAssetAccess, IOpenDocumentAssetAccess)
  tResultCode getObjectID(unsigned* id) override;
  tResultCode getNameInDocument(unsigned short** name) override;
  tResultCode getHostName(unsigned short** name) override;
  tResultCode getZipAssetAccess(IZipAssetAccess** entry) override;
  tResultCode needsUpdate(int* needs) override;
  tResultCode update(const CODFObjectList& objects) override;
  ORVAN_END_INTERFACE_PART(IOpenDocumentAssetAccess)

 private:
  // Takes both interfaces of the entry; 0 when it lacks one.
  int takeEntry(IAssetAccess* entry);
  // Hands a new access, readied by `init`, out as IAssetAccess.
  template <class Init>
  static int create(const Init& init, IAssetAccess** out);

  CInterfacePtr<IAssetAccess> m_entry;
  CInterfacePtr<IZipAssetAccess> m_zipEntry;
  CXString m_nameInDocument;
  CXString m_nameInContainer;
  unsigned m_objectID = 0;
  int m_updated = 0;
};

#endif  // ODF_STORE_OPEN_DOCUMENT_ASSET_ACCESS_H
