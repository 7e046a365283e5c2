// CPDFAssetAccess: one page of a PDF document as an asset. Its data is a
// one-page PDF document that the writer (PDFWriter.h) produces on first
// demand into a temporary file, kept until the access is finally released;
// its name is a page label made of the page number and the host's name,
// made on first demand and kept (the cataloging of a page asks for it a
// dozen times, and the host's name reads the file's sharing information);
// its dates, resource stream and showing in its container are the host's
// (the asset the document was opened on).
//
// The access holds one reference on the document, which the enumerator or
// resolution that made it shares with the other pages. Its page identity
// is the page object's 64-bit identity (object number high, generation
// low); a value given with its upper 32 bits 0 is a page key and is
// expanded (object number = key >> 16, generation = its low 16 bits).
//
// Operations answer 0, 0x80000008 on failure, and 0x80000001 for what a
// page cannot offer (a container, a parser, related assets, changes). An
// access counts as a live object of the module while it exists.

#ifndef PDF_ASSET_ACCESS_H
#define PDF_ASSET_ACCESS_H

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IAssetLeadingBytes.h"
#include "IDataStream.h"
#include "PdfStore.h"

class CPDFReader;
class CPDFWriter;

class CPDFAssetAccess : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CPDFAssetAccess();
  ~CPDFAssetAccess() override;
  CPDFAssetAccess(const CPDFAssetAccess&) = delete;
  CPDFAssetAccess& operator=(const CPDFAssetAccess&) = delete;

  // A new access of page `page` (from 1) whose object is `identity`,
  // keeping `document` with a reference, handed out as IAssetAccess with
  // one reference. Fails for a null document; error 1000 when the object
  // cannot be made.
  static tResultCode createInstance(CPDFWriter* document, unsigned page, unsigned long long identity,
                                    IAssetAccess** out);

  // The name of `access` to show: its original name (IAssetAccess2) when
  // it offers one, else its name in its container.
  static tResultCode getAssetName(IAssetAccess* access, unsigned short** name);
  static tResultCode getAssetName(IAssetAccess* access, CXString* name);
  // The image reader that the pages of one document share
  // (CPDFWriter::imageReader), with a reference for the caller, when
  // `page` is the page identity of a page access of this store (as the
  // access and any wrapper around it hand out); else, or when it cannot
  // be opened, null.
  static CPDFReader* sharedImageReader(IPDFAssetAccess2* page);

  void OnFinalRelease() override;

  // ---- IPDFAssetAccess, IPDFAssetAccess2, IAssetAccessInAsset
  tResultCode getPage(unsigned* page);
  tResultCode getHostAsset(IAssetAccess** host);
  tResultCode getPageKey(unsigned* key);
  tResultCode getPageIdentity(unsigned long long* identity);

  // ---- IAssetAccess
  // The module's string 507 with the page number and the host's name.
  tResultCode getNameInContainer(unsigned short** name);
  // "PDF " and "CARO".
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator);
  // "pdf".
  tResultCode getFileNameExtension(unsigned short** extension);
  // Mode 0 only: a window of its own over the page's one-page document,
  // which the first caller has written; a failure keeps nothing, and a
  // later call tries again.
  tResultCode getDataStream(int mode, IDataStream** stream);
  // The same page number and page object, in hosts that are the same
  // asset by the host's own isSameAsset; an access of another store is
  // never the same (result 0).
  tResultCode isSameAsset(IAssetAccess* other, int* same);
  tResultCode getRsrcStream(int kind, IDataStream** stream);
  tResultCode getAssetDates(unsigned* created, unsigned* modified);
  tResultCode showInContainer();

  // ---- IAssetLeadingBytes
  // The first bytes of the page's document. An ask within
  // CPDFWriter::kPageDocumentSignature is answered from it without
  // writing the document, so that the format tests every store makes of
  // every asset (a ZIP archive's signature among them) cost a page
  // nothing; a longer ask writes the document as getDataStream does.
  tResultCode readLeadingBytes(void* buffer, u64 size, u64* got);

  ORVAN_BEGIN_INTERFACE_PART(IPDFAssetAccess, IPDFAssetAccess)
  tResultCode getPage(unsigned* page) override;
  tResultCode getHostAsset(IAssetAccess** host) override;
  tResultCode getPageObjID(unsigned* key) override;
  ORVAN_END_INTERFACE_PART(IPDFAssetAccess)

  ORVAN_BEGIN_INTERFACE_PART(IPDFAssetAccess2, IPDFAssetAccess2)
  tResultCode getPageObjID(unsigned long long* identity) override;
  // The access this part belongs to.
  CPDFAssetAccess* access();
  ORVAN_END_INTERFACE_PART(IPDFAssetAccess2)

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

  ORVAN_BEGIN_INTERFACE_PART(IAssetLeadingBytes, IAssetLeadingBytes)
  tResultCode readLeadingBytes(void* buffer, u64 size, u64* got) override;
  ORVAN_END_INTERFACE_PART(IAssetLeadingBytes)

 private:
  // Writes the one-page document into a new temporary file that becomes
  // m_pageData; a file that could not be written whole is deleted.
  tResultCode makePageData();
  // The page label of getNameInContainer, made on the first call.
  tResultCode pageLabel(CXString* label);

  CPDFWriter* m_document = nullptr;
  unsigned m_page = 0;
  unsigned long long m_identity = 0;
  CInterfacePtr<IDataStream> m_pageData;
  // Guards the first construction of the page data.
  CCthSimpleLock m_dataLock;
  // The page label once made, and its guard.
  CXString m_label;
  bool m_labelMade = false;
  CCthSimpleLock m_labelLock;
};

#endif  // PDF_ASSET_ACCESS_H
