// CPDFDocAssetAccess: one member file of a PDF collection as an asset of
// its own. Its data is the decoded (and decrypted) embedded file stream,
// kept in a temporary file from the first demand on; its name is the
// member's name in the collection; its host is the asset the PDF file was
// opened from. It holds one reference on the document (PDFDoc.h), which
// accesses of the same collection share; the reads it makes on the
// document take the document lock.
//
// Operations answer 0, 0x80000008 on failure, and 0x80000001 for what a
// member cannot offer (its container, a parser, related assets, changes).
// An access counts as a live object of the module while it exists.

#ifndef PDF_DOC_ASSET_ACCESS_H
#define PDF_DOC_ASSET_ACCESS_H

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPDFDocumentAssetAccess.h"

class CPDFDoc;

class CPDFDocAssetAccess : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CPDFDocAssetAccess();
  ~CPDFDocAssetAccess() override;
  CPDFDocAssetAccess(const CPDFDocAssetAccess&) = delete;
  CPDFDocAssetAccess& operator=(const CPDFDocAssetAccess&) = delete;

  // A new access of the member whose embedded file stream is `id`, named
  // `name`, handed out as IAssetAccess with one reference. Success flag;
  // fails for a null document.
  static int createInstance(CPDFDoc* doc, const unsigned long long& id, const CXString& name, IAssetAccess** out);
  // The same for entry `index` of the document's embedded-document list,
  // named without its "<digits>" sorting prefix. Fails for a null document
  // or an index out of range.
  static int createInstance(CPDFDoc* doc, unsigned index, IAssetAccess** out);

  // Reads the member's own dates from its Params (none when they cannot
  // be read) and keeps the document with a reference. Fails only for a
  // null document.
  int initialize(CPDFDoc* doc, const unsigned long long& id, const CXString& name);

  // ---- IAssetAccess
  tResultCode getNameInContainer(unsigned short** name);
  // "PDF " and "CARO", the type and creator of every PDF the plug-in
  // hands out (its pages too).
  static tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator);
  // Behind the last "." of the name; empty without one.
  tResultCode getFileNameExtension(unsigned short** extension);
  // Mode 0 only: a window of its own over the decoded member. The member is
  // decoded once, into a temporary file, by the first caller; a failure
  // keeps nothing, and a later call tries again.
  tResultCode getDataStream(int mode, IDataStream** stream);
  // The same member object of the same host file (by the host's own
  // isSameAsset); an access of another store is never the same (result 0).
  tResultCode isSameAsset(IAssetAccess* other, int* same);
  // The member's own dates when both are known, else the host's.
  tResultCode getAssetDates(unsigned* created, unsigned* modified);

  // ---- IAssetAccessInAsset, IPDFDocumentAssetAccess
  // The asset the document was opened from, with one reference.
  tResultCode getHostAssetAccess(IAssetAccess** host);
  tResultCode getDocumentObjID(unsigned long long* id);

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

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccessInAsset, IAssetAccessInAsset)
  tResultCode getHostAssetAccess(IAssetAccess** host) override;
  ORVAN_END_INTERFACE_PART(IAssetAccessInAsset)

  ORVAN_BEGIN_INTERFACE_PART(IPDFDocumentAssetAccess, IPDFDocumentAssetAccess)
  tResultCode getDocumentObjID(unsigned long long* id) override;
  ORVAN_END_INTERFACE_PART(IPDFDocumentAssetAccess)

 private:
  // Decodes the member into a temporary file that becomes m_dataStream.
  tResultCode makeDataStream();

  CPDFDoc* m_doc = nullptr;
  CInterfacePtr<IDataStream> m_dataStream;
  unsigned long long m_objectID = 0;
  CXString m_name;
  u32 m_creationDate = 0;
  u32 m_modificationDate = 0;
  // Guards the first construction of the data stream.
  CCthSimpleLock m_dataLock;
};

#endif  // PDF_DOC_ASSET_ACCESS_H
