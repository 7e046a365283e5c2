// The walk through a presentation's slides (PowerPointAssetParser.h).

#include "PowerPointAssetParser.h"

#include <new>

#include "CFileAccessWrapper.h"
#include "ModuleIdentity.h"
#include "PowerPointAssetAccess.h"
#include "uerErrors.h"

namespace {

// Turns a presentation container into a forward walk over its slides. createAssetParser checks the
// container, and initialize then builds a document over it and fills m_slides. getNextRelatedAsset
// uses m_next as its place in that list and asks CPowerPointAssetAccess for one access per call,
// passing on the shared document. Until initialize has succeeded there is no list to walk.
constexpr int kOutOfMemory = 1000;

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CPowerPointAssetParser, COrvanTarget)
ORVAN_INTERFACE_PART(CPowerPointAssetParser, IID_IAssetParser, IAssetParser)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CPowerPointAssetParser, IAssetParser)

CPowerPointAssetParser::CPowerPointAssetParser() { increaseModuleUsage(__FILE__, __LINE__); }

CPowerPointAssetParser::~CPowerPointAssetParser() { decreaseModuleUsage(__FILE__, __LINE__); }

void CPowerPointAssetParser::OnFinalRelease() {
  m_slides.removeAll();
  m_options = nullptr;
  m_manager = nullptr;
  m_document = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode CPowerPointAssetParser::createAssetParser(IOptions* options, IAssetAccess* container,
                                                      IAssetStoreMgr* manager, IAssetParser** parser) {
  *parser = nullptr;
  if (!container || isPowerPointAsset(container) != kcomSuccess) return kcomNotImplemented;
  CPowerPointAssetParser* const made = new (std::nothrow) CPowerPointAssetParser;
  if (!made) {
    uerNoError(kOutOfMemory);
    return kcomFailure;
  }
  tResultCode result = made->initialize(options, container, manager);
  if (result == kcomSuccess) result = made->ExternalQueryInterface(IID_IAssetParser, reinterpret_cast<void**>(parser));
  // Drops the creation reference. After a success the caller's reference from the query remains;
  // after a failed initialize this was the last one, so the parser goes away.
  made->ExternalRelease();
  return result;
}

tResultCode CPowerPointAssetParser::localCopyOf(IAssetAccess* container, IAssetAccess** copy) {
  *copy = nullptr;
  // Used only to probe for the interface. Success with a null `copy` tells initialize that the
  // container itself is the local file.
  CInterfacePtr<IUnknown> file;
  if (container->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&file)) == kcomSuccess) {
    return kcomSuccess;
  }
  if (!m_manager) return kcomFailure;
  CInterfacePtr<IAssetAccess> temporary;
  const tResultCode copied = m_manager->createTempAssetAccessCopy(container, IID_IUnixFileAssetAccess, &temporary);
  if (copied != kcomSuccess) return copied;
  if (!temporary) return kcomFailure;
  const tResultCode wrapped = CFileAccessWrapper::createFileAccessWrapper(temporary, 1, copy);
  // Without a wrapper nothing else would delete the temporary copy, so it is deleted here.
  if (wrapped != kcomSuccess) temporary->deleteAsset();
  return wrapped;
}

tResultCode CPowerPointAssetParser::initialize(IOptions* options, IAssetAccess* container, IAssetStoreMgr* manager) {
  m_options = options;
  m_next = 0;
  m_manager = manager;
  CInterfacePtr<IAssetAccess> copy;
  const tResultCode local = localCopyOf(container, &copy);
  if (local != kcomSuccess) return local;
  CPowerPointDocument* document = nullptr;
  if (!CPowerPointDocument::newObject(container, copy, manager, &document)) return kcomFailure;
  m_document = document;
  // m_document holds its own reference by now, so the one from newObject is given back.
  document->Release();
  return m_document->getSlideIDs(&m_slides) ? kcomSuccess : kcomFailure;
}

tResultCode CPowerPointAssetParser::getNextRelatedAsset(IAssetAccess** access, _GUID* relation) {
  *access = nullptr;
  CSlide slide;
  // With three slides, positions 0 to 2 are served and the fourth call answers 1; m_next then
  // stays at 3, so later calls answer 1 too.
  if (!m_slides.get(m_next, &slide)) return 1;
  // Advanced before the access is made, so a slide whose access fails is passed over by the next
  // call instead of stopping the walk.
  ++m_next;
  const tResultCode made =
      CPowerPointAssetAccess::createAssetAccessFromSlide(m_options, m_manager, slide, m_document, access);
  if (made == kcomSuccess && relation) *relation = ID_AssetRelationContains;
  return made;
}

tResultCode CPowerPointAssetParser::XIAssetParser::getNextRelatedAsset(IAssetAccess** access, _GUID* relation) {
  ORVAN_METHOD_PROLOGUE(CPowerPointAssetParser, IAssetParser);
  return pThis->getNextRelatedAsset(access, relation);
}
