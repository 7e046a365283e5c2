// CPDFAssetParser (PDFAssetParser.h): the members or pages of a host PDF,
// over one writer opened on the host.

#include "PDFAssetParser.h"

#include <new>

#include "ModuleIdentity.h"
#include "PDFAssetAccess.h"
#include "PDFWriter.h"
#include "uerErrors.h"

namespace {

// Lists the items of a host PDF one call at a time, each as an asset access. createInstance opens
// the host through initialize, which fixes the number of items and keeps one document;
// getNextRelatedAsset moves an index over them and has makeItem build each access from that
// document.
constexpr int kOutOfMemory = 1000;
constexpr tResultCode kNothingMore = 1;

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CPDFAssetParser, COrvanTarget)
ORVAN_INTERFACE_PART(CPDFAssetParser, IID_IAssetParser, IAssetParser)
ORVAN_END_INTERFACE_MAP()

CPDFAssetParser::CPDFAssetParser() { increaseModuleUsage(__FILE__, __LINE__); }

CPDFAssetParser::~CPDFAssetParser() { decreaseModuleUsage(__FILE__, __LINE__); }

// Gives up the enumerator's own reference only; page accesses already handed out hold theirs.
void CPDFAssetParser::OnFinalRelease() {
  if (m_document) m_document->ExternalRelease();
  m_document = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode CPDFAssetParser::createInstance(IAssetAccess* host, IAssetParser** out) {
  *out = nullptr;
  CPDFAssetParser* const parser = new (std::nothrow) CPDFAssetParser;
  if (!parser) {
    uerNoError(kOutOfMemory);
    return kcomFailure;
  }
  tResultCode result = parser->initialize(host);
  if (result == kcomSuccess) result = parser->ExternalQueryInterface(IID_IAssetParser, reinterpret_cast<void**>(out));
  // After a successful query the caller's reference is the one left; after a failure this was the
  // last, and the parser goes.
  parser->ExternalRelease();
  return result == kcomSuccess ? kcomSuccess : kcomFailure;
}

tResultCode CPDFAssetParser::initialize(IAssetAccess* host) {
  if (!host) return kcomFailure;
  CPDFWriter* const document = new (std::nothrow) CPDFWriter;
  if (!document) {
    uerNoError(kOutOfMemory);
    return kcomFailure;
  }
  unsigned pages = 0;
  if (document->initialize(host, 0) != 1 || !document->getNumPages(&pages)) {
    document->ExternalRelease();
    return kcomFailure;
  }
  // Swapped in only once the new document is open and counted, so a failed call leaves the former
  // document, count and index as they were.
  if (m_document) m_document->ExternalRelease();
  m_document = document;
  const unsigned members = document->getNumPDFDocuments();
  m_count = members > 0 ? members : pages;
  m_next = 0;
  return kcomSuccess;
}

tResultCode CPDFAssetParser::getNextRelatedAsset(IAssetAccess** access, _GUID* relation) {
  *access = nullptr;
  if (!m_document) return kNothingMore;
  while (m_next < m_count) {
    // Stepped on before the item is tried, so a failing one is not tried again: with page 2 of 3
    // damaged, successive calls give page 1, page 3, then the end.
    const unsigned index = m_next++;
    if (makeItem(index, access) == kcomSuccess && *access) {
      *relation = ID_AssetRelationContains;
      return kcomSuccess;
    }
    // A damaged item is passed over; what it recorded is not the
    // enumeration's failure.
    uerResetError();
  }
  return kNothingMore;
}

tResultCode CPDFAssetParser::makeItem(unsigned index, IAssetAccess** access) {
  // The same test that set m_count in initialize, so index counts members here and pages below,
  // both from 0.
  if (m_document->getNumPDFDocuments() > 0) return m_document->getIndPDFDocument(index, access);
  unsigned long long identity = 0;
  // A page whose one-page document could never be written (an object it
  // needs is damaged) would be a record without data: it is not offered.
  if (!m_document->getPageObjectID(index + 1, &identity) || !m_document->canWritePage(identity)) return kcomFailure;
  return CPDFAssetAccess::createInstance(m_document, index + 1, identity, access);
}

ORVAN_IMPLEMENT_IUNKNOWN(CPDFAssetParser, IAssetParser)

tResultCode CPDFAssetParser::XIAssetParser::getNextRelatedAsset(IAssetAccess** access, _GUID* relation) {
  ORVAN_METHOD_PROLOGUE(CPDFAssetParser, IAssetParser);
  return pThis->getNextRelatedAsset(access, relation);
}
