// The layout and page accesses of the QuarkXPress server store
// (QuarkDDSAssetAccess.h).

#include "QuarkDDSAssetAccess.h"

#include <new>

#include "IPack.h"
#include "IPixmap.h"
#include "InterfaceQueries.h"
#include "ModuleIdentity.h"
#include "QuarkDDSDocument.h"
#include "QuarkDDSPagePixmap.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// Presents a layout or a page of a project as an asset whose answers come from a reference-counted
// server document. createAssetAccess builds the object and open() finds the document: the one
// passed in, the host's, or a new one that uploads the host. open() stores the document and layout
// number only after the layout and page are found to exist, and ready() tests both before the
// text, picture and information methods use them. The nested interface part at the end forwards to
// the methods of the same name, which lets the parser, the references and other accesses reach the
// shared document.
constexpr int kNoServerAddress = 10;
constexpr int kOutOfMemory = 1000;
constexpr unsigned kLayoutNameString = 509;

// The document `document` with one reference added, else the host's, else
// a new one that has uploaded the host; null when none can be had.
CQuarkDDSDocument* documentFor(IOptions* options, const CXString& address, IAssetAccess* host,
                               CQuarkDDSDocument* document) {
  // Every successful way out yields one counted reference, which open() either keeps or releases,
  // so a document lent by the caller has to be counted here.
  if (document) {
    document->ExternalAddRef();
    return document;
  }
  // documentOfAccess hands over a reference it has already counted, so none is added.
  if (CQuarkDDSDocument* const shared = documentOfAccess(host)) return shared;
  CQuarkDDSDocument* const uploaded = new (std::nothrow) CQuarkDDSDocument(options);
  if (!uploaded) {
    uerNoError(kOutOfMemory);
    return nullptr;
  }
  if (uploaded->initialize(address, host)) return uploaded;
  uploaded->ExternalRelease();
  return nullptr;
}

// Whether the project has `layout` and, unless the whole layout is meant,
// `page` in it.
bool hasLayoutPage(CQuarkDDSDocument* document, unsigned layout, unsigned page) {
  unsigned layouts = 0, pages = 0;
  if (!document->getNumLayouts(&layouts) || layout == 0 || layout > layouts) return false;
  // This test must come before the range check: kWholeLayout is 0xFFFFFFFF and would fail as a
  // page number. For a layout of 3 pages, 1 to 3 pass, and 0 and 4 fail.
  if (page == CQuarkDDSAssetAccess::kWholeLayout) return true;
  return document->getNumPages(layout, &pages) && page != 0 && page <= pages;
}

tResultCode handOut(const CXString& text, unsigned short** out) {
  return text.getNewUString(out) ? kcomSuccess : kcomFailure;
}

}  // namespace

// The caller owns the returned reference and must release it. A null host, or one without the
// module's own interface, gives null, which documentFor takes as the sign to upload.
CQuarkDDSDocument* documentOfAccess(IUnknown* host) {
  const CInterfacePtr<IQuarkDDSAssetAccess> access = partOf<IQuarkDDSAssetAccess>(host, IID_IQuarkDDSAssetAccess);
  CQuarkDDSDocument* document = nullptr;
  if (!access || access->getQuarkDDSDocument(&document) != kcomSuccess) return nullptr;
  return document;
}

// The entry for IID_IQuarkDDSAssetAccess is what documentOfAccess looks for. Without it a page
// could not find its layout's document, and documentFor would try to upload the layout as if it
// were a project file.
ORVAN_BEGIN_INTERFACE_MAP(CQuarkDDSAssetAccess, CBaseAssetAccess)
ORVAN_INTERFACE_PART(CQuarkDDSAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CQuarkDDSAssetAccess, IID_IAssetAccessInAsset, IAssetAccessInAsset)
ORVAN_INTERFACE_PART(CQuarkDDSAssetAccess, IID_IMultiPageAssetAccess, IMultiPageAssetAccess)
ORVAN_INTERFACE_PART(CQuarkDDSAssetAccess, IID_IQuarkDDSAssetAccess, IQuarkDDSAssetAccess)
ORVAN_END_INTERFACE_MAP()

tResultCode CQuarkDDSAssetAccess::createAssetAccess(IOptions* options, const CXString& address, IAssetAccess* host,
                                                    unsigned layout, unsigned page, CQuarkDDSDocument* document,
                                                    IAssetAccess** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  if (address.isEmpty()) {
    uerNoError(kNoServerAddress);
    return kcomFailure;
  }
  CQuarkDDSAssetAccess* const access = new (std::nothrow) CQuarkDDSAssetAccess(options);
  if (!access) {
    uerNoError(kOutOfMemory);
    return kcomFailure;
  }
  const bool made = access->open(address, host, layout, page, document) &&
                    access->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(out)) == kcomSuccess;
  // The query above took a reference for the caller, so the creating one is dropped on success and
  // failure alike; after a failed open() this lets the object go.
  access->ExternalRelease();
  return made ? kcomSuccess : kcomFailure;
}

CQuarkDDSAssetAccess::~CQuarkDDSAssetAccess() {
  if (m_document) m_document->ExternalRelease();
}

bool CQuarkDDSAssetAccess::open(const CXString& address, IAssetAccess* host, unsigned layout, unsigned page,
                                CQuarkDDSDocument* document) {
  CQuarkDDSDocument* const found = documentFor(m_options, address, host, document);
  if (!found) return false;
  // Until m_document is set at the end, the reference belongs to this function, so a failure here
  // must release it.
  if (!hasLayoutPage(found, layout, page) || CBaseAssetAccess::initialize(host, page) != kcomSuccess) {
    found->ExternalRelease();
    return false;
  }
  m_layout = layout;
  m_document = found;
  return true;
}

// Clearing m_document after the release keeps the destructor from releasing it a second time. The
// base is called last, once the members are dropped.
void CQuarkDDSAssetAccess::OnFinalRelease() {
  if (m_document) m_document->ExternalRelease();
  m_document = nullptr;
  m_options = nullptr;
  CBaseAssetAccess::OnFinalRelease();
}

tResultCode CQuarkDDSAssetAccess::getNameInContainer(unsigned short** name) {
  if (!name) return kcomFailure;
  *name = nullptr;
  CXString layoutName, hostName;
  CInterfacePtr<IAssetAccess> container;
  // Pages, unnamed layouts and hosts whose name cannot be had all fall back to the base's name.
  if (!isLayout() || getLayoutName(&layoutName) != kcomSuccess || layoutName.isEmpty() ||
      getHostAssetAccess(&container) != kcomSuccess ||
      !takeText([&](unsigned short** units) { return getAssetName(container, units); }, &hostName)) {
    return CBaseAssetAccess::getNameInContainer(name);
  }
  CXString text;
  return text.Format(getModuleString(kLayoutNameString, 0), layoutName, hostName) >= 0 ? handOut(text, name)
                                                                                       : kcomFailure;
}

tResultCode CQuarkDDSAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  if (!same) return kcomFailure;
  *same = 0;
  const CInterfacePtr<IQuarkDDSAssetAccess> ours = partOf<IQuarkDDSAssetAccess>(other, IID_IQuarkDDSAssetAccess);
  unsigned layout = 0;
  // A foreign asset or another layout is a successful answer of "not the same". The layout must be
  // compared here because the base looks at page index and host alone: layouts 1 and 2 of one
  // project share both, kWholeLayout and the project file.
  if (!ours || ours->getLayoutIndex(&layout) != kcomSuccess || layout != m_layout) return kcomSuccess;
  return CBaseAssetAccess::isSameAsset(other, same);
}

tResultCode CQuarkDDSAssetAccess::getDocumentText(unsigned short** text) {
  if (!text) return kcomFailure;
  *text = nullptr;
  CXString found;
  // The document takes page 0 for all pages of the layout. No page access can have that number,
  // since hasLayoutPage refuses it.
  return ready() && m_document->getPageText(m_layout, isLayout() ? 0 : pageIndex(), &found) ? handOut(found, text)
                                                                                            : kcomFailure;
}

tResultCode CQuarkDDSAssetAccess::getPixmap(int kind, int size, IPixmap** pixmap) {
  if (!pixmap) return kcomFailure;
  *pixmap = nullptr;
  if (kind != 0 || !ready()) return kcomFailure;
  // A layout's picture ignores `size`; the bound applies to single pages.
  const int made = isLayout()
                       ? CQuarkDDSPagePixmap::createPixmap(m_document, m_layout, 0, pixmap)
                       : m_document->getPagePixmap(m_layout, pageIndex(), unsigned(size), unsigned(size), pixmap);
  return made ? kcomSuccess : kcomFailure;
}

// The caller gets its own reference and must release it. This checks just the document, not the
// layout number, and *out is null when there is none.
tResultCode CQuarkDDSAssetAccess::getQuarkDDSDocument(CQuarkDDSDocument** out) {
  if (!out) return kcomFailure;
  *out = m_document;
  if (!m_document) return kcomFailure;
  m_document->ExternalAddRef();
  return kcomSuccess;
}

tResultCode CQuarkDDSAssetAccess::getInformation(IPack** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  return ready() && m_document->getInformation(out) ? kcomSuccess : kcomFailure;
}

tResultCode CQuarkDDSAssetAccess::getLayoutName(CXString* out) {
  if (!out) return kcomFailure;
  *out = CXString();
  return ready() && m_document->getLayoutName(m_layout, out) ? kcomSuccess : kcomFailure;
}

tResultCode CQuarkDDSAssetAccess::getLayoutIndex(unsigned* out) {
  if (!out || !ready()) return kcomFailure;
  *out = m_layout;
  return kcomSuccess;
}

ORVAN_IMPLEMENT_IUNKNOWN(CQuarkDDSAssetAccess, IQuarkDDSAssetAccess)

tResultCode CQuarkDDSAssetAccess::XIQuarkDDSAssetAccess::getQuarkDDSDocument(CQuarkDDSDocument** out) {
  // The interface part is a member of the access; the prologue supplies pThis, the enclosing
  // object that holds the document and layout.
  ORVAN_METHOD_PROLOGUE(CQuarkDDSAssetAccess, IQuarkDDSAssetAccess);
  return pThis->getQuarkDDSDocument(out);
}
tResultCode CQuarkDDSAssetAccess::XIQuarkDDSAssetAccess::getInformation(IPack** out) {
  ORVAN_METHOD_PROLOGUE(CQuarkDDSAssetAccess, IQuarkDDSAssetAccess);
  return pThis->getInformation(out);
}
tResultCode CQuarkDDSAssetAccess::XIQuarkDDSAssetAccess::getLayoutName(CXString* out) {
  ORVAN_METHOD_PROLOGUE(CQuarkDDSAssetAccess, IQuarkDDSAssetAccess);
  return pThis->getLayoutName(out);
}
tResultCode CQuarkDDSAssetAccess::XIQuarkDDSAssetAccess::getLayoutIndex(unsigned* out) {
  ORVAN_METHOD_PROLOGUE(CQuarkDDSAssetAccess, IQuarkDDSAssetAccess);
  return pThis->getLayoutIndex(out);
}
