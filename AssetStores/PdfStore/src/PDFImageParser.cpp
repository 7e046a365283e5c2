// CPDFImageParser (PDFImageParser.h): the images of a PDF page, listed by
// a reader opened on the page's document.

#include "PDFImageParser.h"

#include <new>

#include "ModuleIdentity.h"
#include "PDFAssetAccess.h"
#include "PDFImageAssetAccess.h"
#include "PDFReader.h"
#include "PdfStore.h"
#include "uerErrors.h"

namespace {

// Lists a page's images once and then hands them out one by one. createInstance makes the parser
// and runs initialize, which finds the page's document, gets a reader for it and has that reader
// fill m_images with image identities. Each getNextRelatedAsset call then moves m_next along that
// list and turns an identity into an access. The parser holds one reader reference from initialize
// until its final release.
constexpr int kOutOfMemory = 1000;
constexpr tResultCode kNothingMore = 1;

// The reader of the page's document, with a reference for the caller: the
// one its document's pages share when it is a page of the store, else one
// of its own opened on `document`.
CPDFReader* readerOf(IPDFAssetAccess2* page, IAssetAccess* document) {
  if (CPDFReader* const shared = CPDFAssetAccess::sharedImageReader(page)) return shared;
  CPDFReader* const reader = new (std::nothrow) CPDFReader;
  if (!reader) {
    uerNoError(kOutOfMemory);
    return nullptr;
  }
  if (reader->initialize(document, 0) == 1) return reader;
  // The caller gets null and so has nothing to release; the reader that failed to open must go
  // here.
  reader->ExternalRelease();
  return nullptr;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CPDFImageParser, COrvanTarget)
ORVAN_INTERFACE_PART(CPDFImageParser, IID_IAssetParser, IAssetParser)
ORVAN_END_INTERFACE_MAP()

CPDFImageParser::CPDFImageParser() { increaseModuleUsage(__FILE__, __LINE__); }

CPDFImageParser::~CPDFImageParser() {
  // Lets go of the page while the module still counts as in use; the member's own destructor would
  // run only after the decrease below.
  m_page = nullptr;
  decreaseModuleUsage(__FILE__, __LINE__);
}

void CPDFImageParser::OnFinalRelease() {
  m_images.count = 0;
  if (m_reader) m_reader->ExternalRelease();
  m_reader = nullptr;
  COrvanTarget::OnFinalRelease();
}

bool CPDFImageParser::createInstance(IAssetAccess* page, IAssetParser** out) {
  *out = nullptr;
  CPDFImageParser* const parser = new (std::nothrow) CPDFImageParser;
  if (!parser) {
    uerNoError(kOutOfMemory);
    return false;
  }
  // The query gives the caller its own reference, so the release below drops only the one from
  // creation. After a failure that release is the last one and the object goes.
  const bool made = parser->initialize(page) == kcomSuccess &&
                    parser->ExternalQueryInterface(IID_IAssetParser, reinterpret_cast<void**>(out)) == kcomSuccess;
  parser->ExternalRelease();
  return made;
}

tResultCode CPDFImageParser::initialize(IAssetAccess* page) {
  CInterfacePtr<IPDFAssetAccess2> pageIdentity;
  CInterfacePtr<IAssetAccessInAsset> inAsset;
  CInterfacePtr<IAssetAccess> document;
  unsigned long long identity = 0;
  // The order matters: null is tested before the first call, and the host is asked for only once
  // its interface was obtained. The identity read here selects the page in getInfo.
  if (!page || page->QueryInterface(IID_IPDFAssetAccess2, reinterpret_cast<void**>(&pageIdentity)) != kcomSuccess ||
      pageIdentity->getPageObjID(&identity) != kcomSuccess ||
      page->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inAsset)) != kcomSuccess ||
      inAsset->getHostAssetAccess(&document) != kcomSuccess || !document)
    return kcomFailure;
  CPDFReader* const reader = readerOf(pageIdentity, document);
  CTypeSpecificRec information;
  m_images.count = 0;
  if (!reader) return kcomFailure;
  if (!reader->getInfo(identity, &information, &m_images)) {
    reader->ExternalRelease();
    return kcomFailure;
  }
  // The old reader goes only after the new one has listed the page. Both may be the same shared
  // reader, and the reference already taken keeps it alive here.
  if (m_reader) m_reader->ExternalRelease();
  m_reader = reader;
  m_page = page;
  m_next = 0;
  return kcomSuccess;
}

tResultCode CPDFImageParser::getNextRelatedAsset(IAssetAccess** access, _GUID* relation) {
  *access = nullptr;
  if (!m_reader) return kNothingMore;
  while (int(m_next) < m_images.count) {
    unsigned long long identity = 0;
    // The index advances even when the image fails, so a damaged one is tried only once. With
    // three images and the second damaged, the calls answer image 0, image 2, then 1.
    const bool listed = m_images.get(int(m_next++), &identity);
    if (listed && CPDFImageAssetAccess::createInstance(m_page, m_reader, identity, access) && *access) {
      *relation = ID_AssetRelationContains;
      return kcomSuccess;
    }
    // A damaged image is passed over; what it recorded is not the
    // enumeration's failure.
    uerResetError();
  }
  return kNothingMore;
}

ORVAN_IMPLEMENT_IUNKNOWN(CPDFImageParser, IAssetParser)

tResultCode CPDFImageParser::XIAssetParser::getNextRelatedAsset(IAssetAccess** access, _GUID* relation) {
  ORVAN_METHOD_PROLOGUE(CPDFImageParser, IAssetParser);
  return pThis->getNextRelatedAsset(access, relation);
}
