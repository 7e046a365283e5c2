// CPDFImageAssetAccess (PDFImageAssetAccess.h): an image of a PDF page as
// an asset, over the image record and the reader that read it.

#include "PDFImageAssetAccess.h"

#include <new>

#include "CXString.h"
#include "ICCProfile.h"
#include "ModuleIdentity.h"
#include "PDFImage.h"
#include "PDFImagePixmap.h"
#include "PDFReader.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"
#include "ummHandles.h"

namespace {

// Presents one image object of a PDF as an asset by joining an image record, filled once at
// creation, with the reader that filled it. Size and ICC data come straight from the record;
// pixmap and XMP packet are fetched through the reader on request; dates and showing are passed on
// to the reader's own asset. Callers reach the object through nested interface parts, which
// forward to the class methods or refuse at once. The record and the reader are counted
// references, given up on the final release, while the host is held by a smart pointer.
constexpr int kOutOfMemory = 1000;
constexpr unsigned kImageNameString = 509;
// Every pixmap the access hands out is delivered as RGB at screen
// resolution, whatever the samples' depth.
constexpr unsigned kDeliveredBitsPerPixel = 24;
constexpr double kDeliveredResolution = 72.0;

tResultCode resultOf(bool ok) { return ok ? kcomSuccess : kcomFailure; }

// The stream holds the bytes from position 0 and is left at their end.
bool fillStream(IDataStream* stream, CPDFStream& bytes) {
  const u32 size = bytes.getSize();
  const unsigned char* data = bytes.getDataPtr();
  // The outcome is kept in a variable so that the data pointer is given back after a failed write
  // too.
  const bool written =
      stream->setPos(0) == kcomSuccess && stream->write(data, size) == kcomSuccess && stream->flush() == kcomSuccess;
  bytes.releaseDataPtr();
  return written;
}

}  // namespace

// The upper 32 bits of the identity are the object number, the lower 32 the generation: object 12,
// generation 3 gives 12 * 65536 + 3 = 786435. Object number bits above the lowest 16 are cut off,
// so object 65537 gets the same key as object 1. Use the full identity wherever two images must be
// told apart.
unsigned CPDFImageAssetAccess::imageKeyOf(unsigned long long identity) {
  return unsigned((identity >> 32) << 16) + unsigned(identity & 0xFFFFFFFFu);
}

// Each entry ties an interface id to the nested part that answers it. isSameAsset queries the
// other access for IPDFImageAssetAccess2 and IAssetAccessInAsset, so without those two entries no
// two images would compare as the same.
ORVAN_BEGIN_INTERFACE_MAP(CPDFImageAssetAccess, COrvanTarget)
ORVAN_INTERFACE_PART(CPDFImageAssetAccess, IID_IPDFImageAssetAccess, IPDFImageAssetAccess)
ORVAN_INTERFACE_PART(CPDFImageAssetAccess, IID_IPDFImageAssetAccess2, IPDFImageAssetAccess2)
ORVAN_INTERFACE_PART(CPDFImageAssetAccess, IID_IPDFImageAssetAccess3, IPDFImageAssetAccess3)
ORVAN_INTERFACE_PART(CPDFImageAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CPDFImageAssetAccess, IID_IAssetAccessInAsset, IAssetAccessInAsset)
ORVAN_END_INTERFACE_MAP()

CPDFImageAssetAccess::CPDFImageAssetAccess() { increaseModuleUsage(__FILE__, __LINE__); }

CPDFImageAssetAccess::~CPDFImageAssetAccess() {
  // Cleared by hand because members are destroyed after the destructor body: this way the host is
  // let go while the access still counts as a live object.
  m_host = nullptr;
  decreaseModuleUsage(__FILE__, __LINE__);
}

// Either pointer may still be null here, since createInstance also drops an access that was never
// filled. The base class is called last, once nothing is held any more.
void CPDFImageAssetAccess::OnFinalRelease() {
  if (m_image) m_image->ExternalRelease();
  if (m_reader) m_reader->ExternalRelease();
  m_image = nullptr;
  m_reader = nullptr;
  COrvanTarget::OnFinalRelease();
}

bool CPDFImageAssetAccess::createInstance(IAssetAccess* host, CPDFReader* reader, unsigned long long identity,
                                          IAssetAccess** out) {
  *out = nullptr;
  if (!reader) return false;
  CPDFImageAssetAccess* const access = new (std::nothrow) CPDFImageAssetAccess;
  CPDFImage* const image = new (std::nothrow) CPDFImage;
  // Either allocation can fail alone, so whichever object was made is released before the error is
  // set.
  if (!access || !image) {
    if (access) access->ExternalRelease();
    if (image) image->ExternalRelease();
    uerNoError(kOutOfMemory);
    return false;
  }
  // Until the read succeeds the access owns neither object, so a failure has to release the image
  // separately.
  if (!reader->getImage(identity, image)) {
    image->ExternalRelease();
    access->ExternalRelease();
    return false;
  }
  // The caller keeps its own reader reference, so the access takes another. The image needs none:
  // the creation reference simply passes to the access.
  reader->ExternalAddRef();
  access->m_reader = reader;
  access->m_image = image;
  access->m_host = host;
  // The query adds the caller's reference and the release below drops the creation one, leaving
  // exactly one. If the query fails, that release is the last and frees the image and the reader
  // reference through OnFinalRelease.
  const bool made = access->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(out)) == kcomSuccess;
  access->ExternalRelease();
  return made;
}

// ---- The image

tResultCode CPDFImageAssetAccess::getImageKey(unsigned* key) {
  *key = m_image ? imageKeyOf(m_image->m_objectID) : 0;
  return kcomSuccess;
}

tResultCode CPDFImageAssetAccess::getImageInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height,
                                               double* xResolution, double* yResolution) {
  // Callers may pass null for values they don't need. A 1-bit image of 1000 x 500 pixels still
  // reports 24 bits and 72 dpi, because these describe the delivered pixmap; only width and height
  // come from the record.
  if (!m_image) return kcomFailure;
  if (bitsPerPixel) *bitsPerPixel = kDeliveredBitsPerPixel;
  if (width) *width = m_image->m_width;
  if (height) *height = m_image->m_height;
  if (xResolution) *xResolution = kDeliveredResolution;
  if (yResolution) *yResolution = kDeliveredResolution;
  return kcomSuccess;
}

tResultCode CPDFImageAssetAccess::getImagePixmap(IPixmap** pixmap) {
  *pixmap = nullptr;
  // The tests run from left to right, so the pixmap is never asked for without a reader and an
  // image, and a success that yields no pixmap counts as a failure.
  return resultOf(m_reader && m_image && CPDFImagePixmap::createInstance(m_reader, m_image, pixmap) && *pixmap);
}

tResultCode CPDFImageAssetAccess::getXMPDataStream(IDataStream** stream) {
  *stream = nullptr;
  if (!m_reader || !m_image) return kcomFailure;
  CPDFStream packet;
  // An empty packet is treated like a missing one, so a caller never receives an empty stream.
  if (!m_reader->getImageMetadataXMP(m_image->m_objectID, &packet) || packet.getSize() == 0) return kcomFailure;
  CInterfacePtr<IDataStream> memory;
  // The smart pointer owns the stream until it is detached, so a stream that could not be filled
  // is released on the way out.
  if (createMemoryStreamInstance(&memory) != kcomSuccess || !memory || !fillStream(memory, packet)) return kcomFailure;
  *stream = memory.detach();
  return kcomSuccess;
}

tResultCode CPDFImageAssetAccess::getImageIdentity(unsigned long long* identity, int* onPage) {
  *identity = m_image ? m_image->m_objectID : 0;
  // Without `onPage` the reader is not needed, and the call succeeds even with no image, giving
  // identity 0.
  if (!onPage) return kcomSuccess;
  CInterfacePtr<IAssetAccess> asset;
  CInterfacePtr<IPDFAssetAccess> page;
  // On this failure `identity` has already been written, but `onPage` has not.
  if (getReaderAsset(&asset) != kcomSuccess) return kcomFailure;
  *onPage = asset->QueryInterface(IID_IPDFAssetAccess, reinterpret_cast<void**>(&page)) == kcomSuccess ? 1 : 0;
  return kcomSuccess;
}

tResultCode CPDFImageAssetAccess::getICCProfile(unsigned char*** profile) {
  *profile = nullptr;
  if (!m_image || m_image->m_iccProfile.getSize() == 0) return kcomFailure;
  CPDFStream& bytes = m_image->m_iccProfile;
  // The caller gets a new handle with its own copy, so it stays valid after the record's data
  // pointer is released.
  const bool copied = ummNewHdlFromPtr(bytes.getDataPtr(), bytes.getSize(), profile) != 0;
  bytes.releaseDataPtr();
  return resultOf(copied && *profile);
}

tResultCode CPDFImageAssetAccess::getICCProfileName(unsigned short** name) {
  *name = nullptr;
  if (!m_image || m_image->m_iccProfile.getSize() == 0) return kcomFailure;
  CPDFStream& bytes = m_image->m_iccProfile;
  CICCProfile profile;
  CXString description;
  // The profile is opened directly on the record's bytes, so it is closed before they are
  // released, whether or not reading succeeded.
  const bool read = profile.initialize(bytes.getDataPtr(), bytes.getSize(), 0) && profile.getProfileName(&description);
  profile.close();
  bytes.releaseDataPtr();
  return resultOf(read && description.getNewUString(name));
}

// ---- The asset

tResultCode CPDFImageAssetAccess::getNameInContainer(unsigned short** name) {
  *name = nullptr;
  // With no image the key is 0 and a name is still produced.
  unsigned key = 0;
  getImageKey(&key);
  CXString format, label;
  format.loadRsrc(getModuleRsrcFile(), kImageNameString, 0);
  return resultOf(label.Format(format, key) && label.getNewUString(name));
}

tResultCode CPDFImageAssetAccess::getReaderAsset(IAssetAccess** asset) {
  *asset = nullptr;
  return resultOf(m_reader && m_reader->getAssetAccess(asset) && *asset);
}

tResultCode CPDFImageAssetAccess::getAssetDates(unsigned* created, unsigned* modified) {
  CInterfacePtr<IAssetAccess> asset;
  if (getReaderAsset(&asset) != kcomSuccess) return kcomFailure;
  // Any error of the asset is turned into the general failure here, whereas showInContainer
  // returns the asset's own code.
  return resultOf(asset->getAssetDates(created, modified) == kcomSuccess);
}

tResultCode CPDFImageAssetAccess::showInContainer() {
  CInterfacePtr<IAssetAccess> asset;
  if (getReaderAsset(&asset) != kcomSuccess) return kcomFailure;
  return asset->showInContainer();
}

tResultCode CPDFImageAssetAccess::getHostAssetAccess(IAssetAccess** host) {
  *host = nullptr;
  // The access keeps its host, so the caller needs a reference of its own.
  if (m_host) {
    m_host->AddRef();
    *host = m_host;
    return kcomSuccess;
  }
  if (!m_reader) return kcomNotImplemented;
  return getReaderAsset(host);
}

tResultCode CPDFImageAssetAccess::getDocumentOf(IAssetAccessInAsset* image, IAssetAccess** document) {
  *document = nullptr;
  CInterfacePtr<IAssetAccess> host;
  CInterfacePtr<IPDFAssetAccess> page;
  // Going through the interface rather than the members lets the same steps serve this access and
  // a foreign one.
  if (image->getHostAssetAccess(&host) != kcomSuccess || !host) return kcomFailure;
  // A host that is not a page is itself taken as the document.
  if (host->QueryInterface(IID_IPDFAssetAccess, reinterpret_cast<void**>(&page)) != kcomSuccess) {
    *document = host.detach();
    return kcomSuccess;
  }
  return resultOf(page->getHostAsset(document) == kcomSuccess && *document);
}

tResultCode CPDFImageAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  *same = 0;
  CInterfacePtr<IPDFImageAssetAccess2> image;
  CInterfacePtr<IAssetAccessInAsset> inAsset;
  // Null or another kind of asset is a valid question with the answer 0, not an error.
  if (!other || other->QueryInterface(IID_IPDFImageAssetAccess2, reinterpret_cast<void**>(&image)) != kcomSuccess ||
      other->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inAsset)) != kcomSuccess)
    return kcomSuccess;
  unsigned long long otherIdentity = 0;
  if (image->getImageObjID(&otherIdentity, nullptr) != kcomSuccess) return kcomFailure;
  // The full 64-bit identities are compared, since the 32-bit keys of objects 1 and 65537
  // coincide. Object numbers repeat from one PDF to the next, so equal identities still need the
  // document check below.
  if (!m_image || otherIdentity != m_image->m_objectID) return kcomSuccess;
  CInterfacePtr<IAssetAccess> document, otherDocument;
  if (getDocumentOf(&m_xIAssetAccessInAsset, &document) != kcomSuccess ||
      getDocumentOf(inAsset, &otherDocument) != kcomSuccess)
    return kcomFailure;
  return resultOf(document->isSameAsset(otherDocument, same) == kcomSuccess);
}

// ---- The interface parts hand every call to the class.

#define PDF_IMAGE_CALL(Part, call)                   \
  ORVAN_METHOD_PROLOGUE(CPDFImageAssetAccess, Part); \
  return pThis->call

// One line for each part in the interface map; the two lists have to stay in step.
ORVAN_IMPLEMENT_IUNKNOWN(CPDFImageAssetAccess, IPDFImageAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(CPDFImageAssetAccess, IPDFImageAssetAccess2)
ORVAN_IMPLEMENT_IUNKNOWN(CPDFImageAssetAccess, IPDFImageAssetAccess3)
ORVAN_IMPLEMENT_IUNKNOWN(CPDFImageAssetAccess, IAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(CPDFImageAssetAccess, IAssetAccessInAsset)

tResultCode CPDFImageAssetAccess::XIPDFImageAssetAccess::getImageObjID(unsigned* key) {
  // Under this interface the method gives the 32-bit key; the method of the same name in
  // IPDFImageAssetAccess2 gives the full identity.
  PDF_IMAGE_CALL(IPDFImageAssetAccess, getImageKey(key));
}
tResultCode CPDFImageAssetAccess::XIPDFImageAssetAccess::getImageInfo(unsigned* bitsPerPixel, unsigned* width,
                                                                      unsigned* height, double* xResolution,
                                                                      double* yResolution) {
  PDF_IMAGE_CALL(IPDFImageAssetAccess, getImageInfo(bitsPerPixel, width, height, xResolution, yResolution));
}
tResultCode CPDFImageAssetAccess::XIPDFImageAssetAccess::getImagePixmap(IPixmap** pixmap) {
  PDF_IMAGE_CALL(IPDFImageAssetAccess, getImagePixmap(pixmap));
}
tResultCode CPDFImageAssetAccess::XIPDFImageAssetAccess::getOPIHiResInfo(unsigned short** info) {
  // Cleared even though the call is refused, so the caller is not left with a stale pointer.
  if (info) *info = nullptr;
  return kcomNotImplemented;
}
tResultCode CPDFImageAssetAccess::XIPDFImageAssetAccess::getXMPDataStream(IDataStream** stream) {
  PDF_IMAGE_CALL(IPDFImageAssetAccess, getXMPDataStream(stream));
}
tResultCode CPDFImageAssetAccess::XIPDFImageAssetAccess2::getImageObjID(unsigned long long* identity, int* onPage) {
  PDF_IMAGE_CALL(IPDFImageAssetAccess2, getImageIdentity(identity, onPage));
}
tResultCode CPDFImageAssetAccess::XIPDFImageAssetAccess3::getICCProfile(unsigned char*** profile) {
  PDF_IMAGE_CALL(IPDFImageAssetAccess3, getICCProfile(profile));
}
tResultCode CPDFImageAssetAccess::XIPDFImageAssetAccess3::getICCProfileName(unsigned short** name) {
  PDF_IMAGE_CALL(IPDFImageAssetAccess3, getICCProfileName(name));
}

tResultCode CPDFImageAssetAccess::XIAssetAccess::getNameInContainer(unsigned short** name) {
  PDF_IMAGE_CALL(IAssetAccess, getNameInContainer(name));
}
tResultCode CPDFImageAssetAccess::XIAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  PDF_IMAGE_CALL(IAssetAccess, isSameAsset(other, same));
}
tResultCode CPDFImageAssetAccess::XIAssetAccess::getAssetDates(unsigned int* created, unsigned int* modified) {
  PDF_IMAGE_CALL(IAssetAccess, getAssetDates(created, modified));
}
tResultCode CPDFImageAssetAccess::XIAssetAccess::showInContainer() { PDF_IMAGE_CALL(IAssetAccess, showInContainer()); }
tResultCode CPDFImageAssetAccess::XIAssetAccessInAsset::getHostAssetAccess(IAssetAccess** host) {
  PDF_IMAGE_CALL(IAssetAccessInAsset, getHostAssetAccess(host));
}

#undef PDF_IMAGE_CALL

// An image has no data, no container and nothing related of its own.
int CPDFImageAssetAccess::XIAssetAccess::hasDataStream() { return 0; }
// A null `stream` is accepted here and in getRsrcStream.
tResultCode CPDFImageAssetAccess::XIAssetAccess::getDataStream(int, IDataStream** stream) {
  if (stream) *stream = nullptr;
  return kcomNotImplemented;
}
tResultCode CPDFImageAssetAccess::XIAssetAccess::getRsrcStream(int, IDataStream** stream) {
  if (stream) *stream = nullptr;
  return kcomNotImplemented;
}
// From here on the refusals leave the output arguments untouched, so callers must go by the result
// code.
tResultCode CPDFImageAssetAccess::XIAssetAccess::getMacFileInfo(unsigned short**, unsigned short**) {
  return kcomNotImplemented;
}
tResultCode CPDFImageAssetAccess::XIAssetAccess::getFileNameExtension(unsigned short**) { return kcomNotImplemented; }
tResultCode CPDFImageAssetAccess::XIAssetAccess::deleteAsset() { return kcomNotImplemented; }
tResultCode CPDFImageAssetAccess::XIAssetAccess::getContainer(IAssetAccess**) { return kcomNotImplemented; }
tResultCode CPDFImageAssetAccess::XIAssetAccess::openAssetParser(IAssetParser**) { return kcomNotImplemented; }
tResultCode CPDFImageAssetAccess::XIAssetAccess::createRelatedAsset(_GUID, int, IAssetAccess*, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CPDFImageAssetAccess::XIAssetAccess::copyFrom(IAssetAccess*) { return kcomNotImplemented; }
tResultCode CPDFImageAssetAccess::XIAssetAccess::findRelatedAssetByName(_GUID, unsigned short*, IAssetAccess*,
                                                                        IAssetAccess**) {
  return kcomNotImplemented;
}
