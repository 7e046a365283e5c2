// The walk through a project's layouts or a layout's pages
// (QuarkDDSAssetParser.h).

#include "QuarkDDSAssetParser.h"

#include <new>

#include "IMultiPageAssetAccess.h"
#include "IQuarkDDSAssetAccess.h"
#include "InterfaceQueries.h"
#include "QXPUtils.h"
#include "QuarkDDSAssetAccess.h"
#include "QuarkDDSDocument.h"
#include "uerErrors.h"

namespace {

// Walks the layouts of a project file or the pages of one layout, handing each out as a
// CQuarkDDSAssetAccess. open() chooses the mode by the host: a layout's access lends its document
// and number, while any other host is uploaded into a new document and m_layout stays 0. It also
// fetches the item count once, and getNextRelatedAsset then counts up to it, passing the same
// document to each access so that nothing is uploaded again.
constexpr int kOutOfMemory = 1000;

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CQuarkDDSAssetParser, CBaseAssetParser)
ORVAN_INTERFACE_PART(CQuarkDDSAssetParser, IID_IAssetParser, IAssetParser)
ORVAN_END_INTERFACE_MAP()

tResultCode CQuarkDDSAssetParser::createAssetParser(IOptions* options, const CXString& address, IAssetAccess* host,
                                                    IAssetParser** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  CQuarkDDSAssetParser* const parser = new (std::nothrow) CQuarkDDSAssetParser(options, address);
  if (!parser) {
    uerNoError(kOutOfMemory);
    return kcomFailure;
  }
  const bool made = parser->open(host) &&
                    parser->ExternalQueryInterface(IID_IAssetParser, reinterpret_cast<void**>(out)) == kcomSuccess;
  parser->ExternalRelease();
  return made ? kcomSuccess : kcomFailure;
}

bool CQuarkDDSAssetParser::isQXPAssetForParser(IAssetAccess* access) {
  // An access of this module is judged by its page index alone and does not reach the project file
  // test below.
  if (partOf<IQuarkDDSAssetAccess>(access, IID_IQuarkDDSAssetAccess)) {
    const CInterfacePtr<IMultiPageAssetAccess> page = partOf<IMultiPageAssetAccess>(access, IID_IMultiPageAssetAccess);
    unsigned index = 0;
    return page && page->getPageIndex(&index) == kcomSuccess && index == CQuarkDDSAssetAccess::kWholeLayout;
  }
  return access && isQXPAsset(access, 0, nullptr, nullptr);
}

CQuarkDDSAssetParser::~CQuarkDDSAssetParser() {
  if (m_document) m_document->ExternalRelease();
}

bool CQuarkDDSAssetParser::open(IAssetAccess* host) {
  const CInterfacePtr<IQuarkDDSAssetAccess> layout = partOf<IQuarkDDSAssetAccess>(host, IID_IQuarkDDSAssetAccess);
  bool counted = false;
  if (layout) {
    // The order matters: getNumPages needs the document and the layout number fetched before it.
    // getLayoutIndex succeeds only for a nonzero layout, which keeps 0 free to mean a walk through
    // layouts.
    counted = layout->getQuarkDDSDocument(&m_document) == kcomSuccess &&
              layout->getLayoutIndex(&m_layout) == kcomSuccess && m_document->getNumPages(m_layout, &m_itemCount);
  } else if (host) {
    m_document = new (std::nothrow) CQuarkDDSDocument(m_options);
    if (!m_document) uerNoError(kOutOfMemory);
    counted = m_document && m_document->initialize(m_address, host) && m_document->getNumLayouts(&m_itemCount);
  }
  if (counted && CBaseAssetParser::initialize(host) == kcomSuccess) return true;
  // Reached also when a document was obtained but a later step failed, so its reference is given
  // back here.
  if (m_document) m_document->ExternalRelease();
  m_document = nullptr;
  return false;
}

void CQuarkDDSAssetParser::OnFinalRelease() {
  if (m_document) m_document->ExternalRelease();
  m_document = nullptr;
  m_options = nullptr;
  CBaseAssetParser::OnFinalRelease();
}

tResultCode CQuarkDDSAssetParser::getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) {
  if (!asset || !relation) return kcomFailure;
  *asset = nullptr;
  if (m_counter >= m_itemCount || !m_document) return 1;
  // The counter moves before the access is made, so an item that fails is not tried again by the
  // next call. With 3 layouts and the counter at 2, this call makes layout 3 with kWholeLayout and
  // the next returns 1.
  const unsigned item = ++m_counter;
  const unsigned layout = m_layout ? m_layout : item;
  const unsigned page = m_layout ? item : CQuarkDDSAssetAccess::kWholeLayout;
  if (CQuarkDDSAssetAccess::createAssetAccess(m_options, m_address, host(), layout, page, m_document, asset) !=
      kcomSuccess) {
    return 1;
  }
  *relation = ID_AssetRelationContains;
  return kcomSuccess;
}
