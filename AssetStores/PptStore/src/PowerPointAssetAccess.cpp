// The presentation slide access (PowerPointAssetAccess.h). Relies on the
// document for every slide operation, on AssetFilePaths.h for the
// temporary slide file and on the components factory for its stream.

#include "PowerPointAssetAccess.h"

#include <new>

#include "AssetFilePaths.h"
#include "CByteReader.h"
#include "CCthLockGuard.h"
#include "IDataStream.h"
#include "IVideoAssetAccess.h"
#include "ModuleIdentity.h"
#include "PowerPointApp.h"
#include "PptModuleStrings.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;
constexpr int kBadUse = 7;
constexpr int kPresentationReadOnly = 28;
constexpr unsigned kSlideNameString = 112;
constexpr unsigned kSlideTypeString = 113;
constexpr unsigned kSlideCreatorString = 114;
constexpr unsigned kSlideExtensionString = 115;

constexpr u64 kCompoundFileSignature = 0xD0CF11E0A1B11AE1ull;
constexpr u64 kOldPresentationSignature = 0x0BADDEED00000003ull;
constexpr u64 kSignatureSize = 8;

const CSlide kWholePresentation(-1, -1);

tResultCode resultOf(int ok) { return ok ? kcomSuccess : kcomFailure; }

tResultCode badUse() {
  uerNoError(kBadUse);
  return kcomFailure;
}

tResultCode newModuleString(unsigned id, unsigned short** out) {
  return resultOf(pptModuleString(id).getNewUString(out));
}

// Step 4 of the recognition: a compound file or an old presentation by
// its first eight bytes.
tResultCode signatureKind(IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  tResultCode result = asset->getDataStream(0, &stream);
  if (result != kcomSuccess) return result;
  if (!stream) return kcomFailure;
  u64 size = 0;
  if ((result = stream->getSize(&size)) != kcomSuccess) return result;
  if (size <= kSignatureSize) return kcomFailure;
  u8 bytes[kSignatureSize];
  if ((result = stream->setPos(0)) != kcomSuccess || (result = stream->read(bytes, sizeof bytes)) != kcomSuccess) {
    return result;
  }
  CByteReader reader(bytes, sizeof bytes);
  const u64 signature = reader.readBE64();
  return reader.ok() && (signature == kCompoundFileSignature || signature == kOldPresentationSignature) ? kcomSuccess
                                                                                                        : kcomFailure;
}

}  // namespace

tResultCode isPowerPointAsset(IAssetAccess* asset) {
  if (!asset) return kcomFailure;
  CInterfacePtr<IPowerPointAssetAccess> slide;
  if (asset->QueryInterface(IID_IPowerPointAssetAccess, reinterpret_cast<void**>(&slide)) == kcomSuccess) return 1;
  CInterfacePtr<IVideoAssetAccess> video;
  if (asset->QueryInterface(IID_IVideoAssetAccess, reinterpret_cast<void**>(&video)) == kcomSuccess) return 1;
  if (CPowerPoint::isPowerPoint(asset, 0)) return kcomSuccess;
  return signatureKind(asset);
}

tResultCode getAssetName(IAssetAccess* asset, unsigned short** name) {
  CInterfacePtr<IAssetAccess2> named;
  if (asset->QueryInterface(IID_IAssetAccess2, reinterpret_cast<void**>(&named)) == kcomSuccess && named &&
      named->getAssetOriginalName(name) == kcomSuccess) {
    return kcomSuccess;
  }
  return asset->getNameInContainer(name);
}

ORVAN_BEGIN_INTERFACE_MAP(CPowerPointAssetAccess, COrvanTarget)
ORVAN_INTERFACE_PART(CPowerPointAssetAccess, IID_IPowerPointAssetAccess, IPowerPointAssetAccess)
ORVAN_INTERFACE_PART(CPowerPointAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CPowerPointAssetAccess, IID_IAssetAccessInAsset, IAssetAccessInAsset)
ORVAN_END_INTERFACE_MAP()

CPowerPointAssetAccess::CPowerPointAssetAccess() { increaseModuleUsage(__FILE__, __LINE__); }

CPowerPointAssetAccess::~CPowerPointAssetAccess() { decreaseModuleUsage(__FILE__, __LINE__); }

void CPowerPointAssetAccess::OnFinalRelease() {
  if (!m_slidePath.isEmpty() && m_tempFile) {
    CuerSilentScope silent;
    m_tempFile->deleteFile();
    m_slidePath = CXString();
  }
  m_options = nullptr;
  m_document = nullptr;
  m_tempFile = nullptr;
  m_manager = nullptr;
  COrvanTarget::OnFinalRelease();
}

CPowerPointAssetAccess* CPowerPointAssetAccess::make(IOptions* options, IAssetStoreMgr* manager, unsigned flags) {
  CPowerPointAssetAccess* const made = new (std::nothrow) CPowerPointAssetAccess();
  if (!made) {
    uerNoError(kOutOfMemory);
    return nullptr;
  }
  made->m_options = options;
  made->m_manager = manager;
  made->m_flags = flags;
  return made;
}

int CPowerPointAssetAccess::handOut(CPowerPointAssetAccess* made, IAssetAccess** access) {
  const bool handed = made->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(access)) == kcomSuccess;
  made->ExternalRelease();
  return handed ? 1 : uerNoError(kBadUse);
}

int CPowerPointAssetAccess::newObject(IOptions* options, IAssetStoreMgr* manager, unsigned flags,
                                      IAssetAccess** access) {
  CPowerPointAssetAccess* const made = make(options, manager, flags);
  return made && handOut(made, access);
}

tResultCode CPowerPointAssetAccess::createAssetAccessFromSlide(IOptions* options, IAssetStoreMgr* manager,
                                                               const CSlide& slide, CPowerPointDocument* document,
                                                               IAssetAccess** access) {
  CPowerPointAssetAccess* const made = make(options, manager, 0);
  if (!made) return kcomFailure;
  if (!made->setSlide(slide, document)) {
    made->ExternalRelease();
    return badUse();
  }
  return resultOf(handOut(made, access));
}

int CPowerPointAssetAccess::setSlide(const CSlide& slide, CPowerPointDocument* document) {
  if (!document) return 0;
  m_slide = slide;
  m_document = document;
  return 1;
}

int CPowerPointAssetAccess::documentAsset(IAssetAccess** asset) {
  *asset = nullptr;
  return m_document && m_document->getAssetAccess(asset) && *asset;
}

// ---- IPowerPointAssetAccess, IAssetAccessInAsset

tResultCode CPowerPointAssetAccess::getSlide(CSlide* slide) {
  *slide = m_slide;
  return kcomSuccess;
}

tResultCode CPowerPointAssetAccess::getHostDocument(CObjectHeap** document) {
  if (!m_document) return kcomFailure;
  m_document->AddRef();
  *document = m_document;
  return kcomSuccess;
}

tResultCode CPowerPointAssetAccess::getSlidePath(unsigned short** path) {
  CCthLockGuard<CCthSimpleLock> guard(m_slideFileLock);
  return resultOf(guard.locked() && !m_slidePath.isEmpty() && m_slidePath.getNewUString(path));
}

tResultCode CPowerPointAssetAccess::getHostAssetAccess(IAssetAccess** access) {
  return resultOf(documentAsset(access));
}

// ---- IAssetAccess

tResultCode CPowerPointAssetAccess::getNameInContainer(unsigned short** name) {
  CInterfacePtr<IAssetAccess> asset;
  const int hasAsset = documentAsset(&asset);
  if (isPresentation()) return hasAsset ? asset->getNameInContainer(name) : kcomFailure;
  unsigned short* presentationName = nullptr;
  CXString presentation;
  if (hasAsset && getAssetName(asset, &presentationName) == kcomSuccess && presentationName) {
    presentation = CXString(presentationName);
  }
  uStringDispose(presentationName);
  CXString text;
  return resultOf(text.Format(pptModuleString(kSlideNameString), int(m_slide.slideIndex), presentation) >= 0 &&
                  text.getNewUString(name));
}

tResultCode CPowerPointAssetAccess::getMacFileInfo(unsigned short** type, unsigned short** creator) {
  if (isPresentation()) {
    CInterfacePtr<IAssetAccess> asset;
    return documentAsset(&asset) ? asset->getMacFileInfo(type, creator) : kcomFailure;
  }
  if (newModuleString(kSlideTypeString, type) != kcomSuccess) return kcomFailure;
  if (newModuleString(kSlideCreatorString, creator) == kcomSuccess) return kcomSuccess;
  uStringDispose(*type);
  *type = nullptr;
  return kcomFailure;
}

tResultCode CPowerPointAssetAccess::getFileNameExtension(unsigned short** extension) {
  if (!isPresentation()) return newModuleString(kSlideExtensionString, extension);
  CInterfacePtr<IAssetAccess> asset;
  return documentAsset(&asset) ? asset->getFileNameExtension(extension) : kcomFailure;
}

tResultCode CPowerPointAssetAccess::deleteAsset() {
  if (!isExistingSlide()) return kcomSuccess;
  return resultOf(m_document && m_document->deleteSlide(long(m_slide.slideID)));
}

tResultCode CPowerPointAssetAccess::getContainer(IAssetAccess** container) {
  if (isPresentation() || !m_document) return kcomFailure;
  return createAssetAccessFromSlide(m_options, m_manager, kWholePresentation, m_document, container);
}

int CPowerPointAssetAccess::hasDataStream() { return m_slide.slideID <= 0; }

tResultCode CPowerPointAssetAccess::getDataStream(int mode, IDataStream** stream) {
  if (mode != 0) return kcomNotImplemented;
  CCthLockGuard<CCthSimpleLock> guard(m_slideFileLock);
  if (!guard.locked()) return kcomFailure;
  if (m_slidePath.isEmpty()) {
    m_tempFile = nullptr;
    CXString path;
    if (!m_document || !createTempFile(&m_tempFile, &path)) return kcomFailure;
    if (!m_document->createSlideAsFile(long(m_slide.slideID), path.getUCharPtrReadOnlyTerminated())) {
      // No slide file came of it: the empty file is not kept for later.
      CuerSilentScope silent;
      m_tempFile->deleteFile();
      m_tempFile = nullptr;
      return kcomFailure;
    }
    m_slidePath = path;
  }
  osFileSpec file(m_slidePath.getUTF8String().c_str());
  guard.unlock();
  return createFileStreamInstance(&file, 0, 0, stream);
}

tResultCode CPowerPointAssetAccess::createRelatedAsset(const _GUID& relation, IAssetAccess* source,
                                                       IAssetAccess** asset) {
  if (!isPresentation() || relation != ID_AssetRelationContains || !m_document) return badUse();
  CInterfacePtr<IPowerPointAssetAccess> slide;
  const bool isSlide =
      source && source->QueryInterface(IID_IPowerPointAssetAccess, reinterpret_cast<void**>(&slide)) == kcomSuccess;
  if (!isSlide && (!source || isPowerPointAsset(source) != kcomSuccess)) return badUse();
  bool writable = false;
  {
    CuerSilentScope silent;
    CInterfacePtr<IAssetAccess> presentation;
    CInterfacePtr<IDataStream> stream;
    writable = documentAsset(&presentation) && presentation->getDataStream(1, &stream) == kcomSuccess && stream;
  }
  if (!writable) {
    uerNoError(kPresentationReadOnly);
    return kcomFailure;
  }
  return createAssetAccessFromSlide(m_options, m_manager, CSlide(0, 0), m_document, asset);
}

tResultCode CPowerPointAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  *same = 0;
  CInterfacePtr<IPowerPointAssetAccess> slide;
  CInterfacePtr<IAssetAccessInAsset> inAsset;
  if (!other || other->QueryInterface(IID_IPowerPointAssetAccess, reinterpret_cast<void**>(&slide)) != kcomSuccess ||
      other->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inAsset)) != kcomSuccess) {
    return kcomSuccess;
  }
  CInterfacePtr<IAssetAccess> own, host;
  if (!documentAsset(&own)) return kcomFailure;
  tResultCode result = inAsset->getHostAssetAccess(&host);
  if (result != kcomSuccess) return result;
  int sameFile = 0;
  if ((result = own->isSameAsset(host, &sameFile)) != kcomSuccess || !sameFile) return result;
  CSlide otherSlide;
  result = slide->getSlide(&otherSlide);
  *same = result == kcomSuccess && otherSlide.slideID == m_slide.slideID;
  return result;
}

tResultCode CPowerPointAssetAccess::copyFrom(IAssetAccess* source) {
  // An existing slide is never overwritten.
  if (isExistingSlide() || !m_document) return badUse();
  return resultOf(m_document->copyFrom(source, &m_slide));
}

tResultCode CPowerPointAssetAccess::getAssetDates(unsigned* created, unsigned* modified) {
  CInterfacePtr<IAssetAccess> asset;
  return documentAsset(&asset) && asset->getAssetDates(created, modified) == kcomSuccess ? kcomSuccess : kcomFailure;
}

tResultCode CPowerPointAssetAccess::showInContainer() {
  return resultOf(m_document && m_document->showSlide(long(m_slide.slideID)));
}

// ---- The interface parts hand every call to the class.

#define PPT_ACCESS_CALL(Part, call)                    \
  ORVAN_METHOD_PROLOGUE(CPowerPointAssetAccess, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN(CPowerPointAssetAccess, IAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(CPowerPointAssetAccess, IPowerPointAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(CPowerPointAssetAccess, IAssetAccessInAsset)

tResultCode CPowerPointAssetAccess::XIAssetAccess::getNameInContainer(unsigned short** name) {
  PPT_ACCESS_CALL(IAssetAccess, getNameInContainer(name));
}
tResultCode CPowerPointAssetAccess::XIAssetAccess::getMacFileInfo(unsigned short** type, unsigned short** creator) {
  PPT_ACCESS_CALL(IAssetAccess, getMacFileInfo(type, creator));
}
tResultCode CPowerPointAssetAccess::XIAssetAccess::getFileNameExtension(unsigned short** extension) {
  PPT_ACCESS_CALL(IAssetAccess, getFileNameExtension(extension));
}
tResultCode CPowerPointAssetAccess::XIAssetAccess::deleteAsset() { PPT_ACCESS_CALL(IAssetAccess, deleteAsset()); }
tResultCode CPowerPointAssetAccess::XIAssetAccess::getContainer(IAssetAccess** container) {
  PPT_ACCESS_CALL(IAssetAccess, getContainer(container));
}
int CPowerPointAssetAccess::XIAssetAccess::hasDataStream() { PPT_ACCESS_CALL(IAssetAccess, hasDataStream()); }
tResultCode CPowerPointAssetAccess::XIAssetAccess::getDataStream(int mode, IDataStream** stream) {
  PPT_ACCESS_CALL(IAssetAccess, getDataStream(mode, stream));
}
tResultCode CPowerPointAssetAccess::XIAssetAccess::openAssetParser(IAssetParser**) { return kcomNotImplemented; }
tResultCode CPowerPointAssetAccess::XIAssetAccess::createRelatedAsset(_GUID relation, int, IAssetAccess* model,
                                                                      IAssetAccess** created) {
  PPT_ACCESS_CALL(IAssetAccess, createRelatedAsset(relation, model, created));
}
tResultCode CPowerPointAssetAccess::XIAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  PPT_ACCESS_CALL(IAssetAccess, isSameAsset(other, same));
}
tResultCode CPowerPointAssetAccess::XIAssetAccess::copyFrom(IAssetAccess* source) {
  PPT_ACCESS_CALL(IAssetAccess, copyFrom(source));
}
tResultCode CPowerPointAssetAccess::XIAssetAccess::getRsrcStream(int, IDataStream**) { return kcomNotImplemented; }
tResultCode CPowerPointAssetAccess::XIAssetAccess::getAssetDates(unsigned int* created, unsigned int* modified) {
  PPT_ACCESS_CALL(IAssetAccess, getAssetDates(created, modified));
}
tResultCode CPowerPointAssetAccess::XIAssetAccess::showInContainer() {
  PPT_ACCESS_CALL(IAssetAccess, showInContainer());
}
tResultCode CPowerPointAssetAccess::XIAssetAccess::findRelatedAssetByName(_GUID, unsigned short*, IAssetAccess*,
                                                                          IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CPowerPointAssetAccess::XIPowerPointAssetAccess::getSlide(CSlide* slide) {
  PPT_ACCESS_CALL(IPowerPointAssetAccess, getSlide(slide));
}
tResultCode CPowerPointAssetAccess::XIPowerPointAssetAccess::getHostDocument(CObjectHeap** document) {
  PPT_ACCESS_CALL(IPowerPointAssetAccess, getHostDocument(document));
}
tResultCode CPowerPointAssetAccess::XIPowerPointAssetAccess::getSlidePath(unsigned short** path) {
  PPT_ACCESS_CALL(IPowerPointAssetAccess, getSlidePath(path));
}
tResultCode CPowerPointAssetAccess::XIAssetAccessInAsset::getHostAssetAccess(IAssetAccess** host) {
  PPT_ACCESS_CALL(IAssetAccessInAsset, getHostAssetAccess(host));
}

#undef PPT_ACCESS_CALL
