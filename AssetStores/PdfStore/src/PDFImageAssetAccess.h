// CPDFImageAssetAccess: one image placed on a PDF page, as an asset inside
// that page. It has no data of its own: it offers the image's size, its
// pixmap (PDFImagePixmap.h), its XMP packet and its ICC profile, all read
// through the reader it shares with the enumerator or reference that made
// it. Its name is the module's string 509 with the 32-bit object key; its
// dates and showing in a container are those of the asset the reader was
// opened on (the PDF document); its host is the page (or the container a
// reference was resolved in).
//
// Operations answer 0, 0x80000008 when what they need is missing (the
// image, the reader, a profile, a packet), and 0x80000001 for what an
// image cannot offer (data, a container, a parser, related assets,
// changes). An access counts as a live object of the module while it
// exists; the reader serialises its reads under the document lock.

#ifndef PDF_IMAGE_ASSET_ACCESS_H
#define PDF_IMAGE_ASSET_ACCESS_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "PdfStore.h"

class CPDFImage;
class CPDFReader;

class CPDFImageAssetAccess : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CPDFImageAssetAccess();
  ~CPDFImageAssetAccess() override;
  CPDFImageAssetAccess(const CPDFImageAssetAccess&) = delete;
  CPDFImageAssetAccess& operator=(const CPDFImageAssetAccess&) = delete;

  // A new access of image object `identity`, read through `reader` (kept
  // with a reference), hosted by `host`, handed out as IAssetAccess with
  // one reference. Fails when the image dictionary cannot be read; error
  // 1000 when the object cannot be made.
  static bool createInstance(IAssetAccess* host, CPDFReader* reader, unsigned long long identity, IAssetAccess** out);

  void OnFinalRelease() override;

  // ---- IPDFImageAssetAccess to IPDFImageAssetAccess3
  tResultCode getImageKey(unsigned* key);
  tResultCode getImageInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height, double* xResolution,
                           double* yResolution);
  tResultCode getImagePixmap(IPixmap** pixmap);
  tResultCode getXMPDataStream(IDataStream** stream);
  tResultCode getImageIdentity(unsigned long long* identity, int* onPage);
  tResultCode getICCProfile(unsigned char*** profile);
  tResultCode getICCProfileName(unsigned short** name);

  // ---- IAssetAccess, IAssetAccessInAsset
  // String 509 with the 32-bit object key.
  tResultCode getNameInContainer(unsigned short** name);
  // The same image object in the same document (by the documents' own
  // isSameAsset); an access of another kind is never the same (result 0).
  tResultCode isSameAsset(IAssetAccess* other, int* same);
  tResultCode getAssetDates(unsigned* created, unsigned* modified);
  tResultCode showInContainer();
  // The host; without one, the asset the reader was opened on.
  tResultCode getHostAssetAccess(IAssetAccess** host);

  // The 32-bit key of an object identity: object number times 65536 plus
  // the generation, cut to 32 bits.
  static unsigned imageKeyOf(unsigned long long identity);

  // The document an image access lies in: its host, or the host's own
  // host asset when the host is a page.
  static tResultCode getDocumentOf(IAssetAccessInAsset* image, IAssetAccess** document);

  ORVAN_BEGIN_INTERFACE_PART(IPDFImageAssetAccess, IPDFImageAssetAccess)
  tResultCode getImageObjID(unsigned* key) override;
  tResultCode getImageInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height, double* xResolution,
                           double* yResolution) override;
  tResultCode getImagePixmap(IPixmap** pixmap) override;
  tResultCode getOPIHiResInfo(unsigned short** info) override;
  tResultCode getXMPDataStream(IDataStream** stream) override;
  ORVAN_END_INTERFACE_PART(IPDFImageAssetAccess)

  ORVAN_BEGIN_INTERFACE_PART(IPDFImageAssetAccess2, IPDFImageAssetAccess2)
  tResultCode getImageObjID(unsigned long long* identity, int* onPage) override;
  ORVAN_END_INTERFACE_PART(IPDFImageAssetAccess2)

  ORVAN_BEGIN_INTERFACE_PART(IPDFImageAssetAccess3, IPDFImageAssetAccess3)
  tResultCode getICCProfile(unsigned char*** profile) override;
  tResultCode getICCProfileName(unsigned short** name) override;
  ORVAN_END_INTERFACE_PART(IPDFImageAssetAccess3)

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

 private:
  // The asset the reader was opened on, with one reference.
  tResultCode getReaderAsset(IAssetAccess** asset);

  CPDFReader* m_reader = nullptr;
  CPDFImage* m_image = nullptr;
  CInterfacePtr<IAssetAccess> m_host;
};

#endif  // PDF_IMAGE_ASSET_ACCESS_H
