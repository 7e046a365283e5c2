// The page reference of the InDesign page store (InDesignAssetRef.h).

#include "InDesignAssetRef.h"

#include <new>

#include "CXString.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IInDesignAssetAccess.h"
#include "InDesignAssetAccess.h"
#include "InddPageStore.h"
#include "InterfaceQueries.h"
#include "ModuleIdentity.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// Keeps a page reference that can be saved and later turned back into a page. The factory accepts
// a live page or a stream, initialize() refuses other sources, and the base class holds the stored
// page number. getAccess() reads that number back and builds a fresh page access in the document
// the caller supplies.
constexpr int kOutOfMemory = 1000;
constexpr unsigned kDocumentLabelString = 103;

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CInDesignAssetRef, CBaseAssetRef)
ORVAN_INTERFACE_PART(CInDesignAssetRef, IID_IAssetRef, IAssetRef)
ORVAN_END_INTERFACE_MAP()

tResultCode CInDesignAssetRef::createAssetRef(IAssetStoreMgr* manager, IUnknown* source, IAssetRef** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  CInDesignAssetRef* const ref = new (std::nothrow) CInDesignAssetRef;
  if (!ref) {
    uerNoError(kOutOfMemory);
    return kcomFailure;
  }
  ref->m_manager = manager;
  const bool made = ref->initialize(source) == kcomSuccess &&
                    ref->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(out)) == kcomSuccess;
  ref->ExternalRelease();
  return made ? kcomSuccess : kcomFailure;
}

void CInDesignAssetRef::OnFinalRelease() {
  m_manager = nullptr;
  CBaseAssetRef::OnFinalRelease();
}

tResultCode CInDesignAssetRef::initialize(IUnknown* source) {
  // An object that offers IAssetAccess without the page interface, as a whole document does, is
  // refused at once and not tried as a stream.
  if (partOf<IAssetAccess>(source, IID_IAssetAccess)) {
    if (!partOf<IInDesignAssetAccess>(source, IID_IInDesignAssetAccess)) return kcomFailure;
  } else if (!partOf<IDataStream>(source, IID_IDataStream)) {
    return kcomFailure;
  }
  return CBaseAssetRef::initialize(source);
}

tResultCode CInDesignAssetRef::getAssetStoreCLSID(_GUID* classID) {
  if (!classID) return kcomFailure;
  *classID = CLSID_InddPageStore;
  return kcomSuccess;
}

tResultCode CInDesignAssetRef::getDisplayString(unsigned short** kind, unsigned short** text) {
  if (!kind || !text) return kcomFailure;
  *kind = nullptr;
  const tResultCode shown = getBaseDisplayString(text);
  if (shown != kcomSuccess) return shown;
  CXString label;
  label.loadRsrc(getModuleRsrcFile(), kDocumentLabelString, 0);
  if (label.getNewUString(kind)) return kcomSuccess;
  // The base has already allocated the text, so a failed label must free it and clear the pointer,
  // or the caller would see a failure with a string left to dispose of.
  uStringDispose(*text);
  *text = nullptr;
  return kcomFailure;
}

tResultCode CInDesignAssetRef::getAccess(int, IAssetAccess* document, IAssetAccess** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  unsigned pageNumber = 0;
  if (getPageIndex(&pageNumber) != kcomSuccess) return kcomFailure;
  // The reference stores a number and no pages, so the page list goes in as null. Whether the
  // number fits is settled here, against the document given, and not when the reference is loaded.
  return CInDesignAssetAccess::createAssetAccess(m_manager, document, pageNumber, nullptr, out);
}
