// The presentation document (PowerPointDocument.h). Relies on the file
// paths of AssetFilePaths.h, the asset-store manager's temporary copies
// wrapped by CFileAccessWrapper, the compound-file library and the binary
// reader for the slide list, and the application wrapper for the rest.

#include "PowerPointDocument.h"

#include <new>
#include <string>

#include "AssetFilePaths.h"
#include "CCthLockGuard.h"
#include "CFileAccessWrapper.h"
#include "IPowerPointAssetAccess.h"
#include "IStructStorage.h"
#include "MSPowerPointReader.h"
#include "PptModuleStrings.h"
#include "ModuleIdentity.h"
#include "SSTEntryPoints.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// Runs slide operations on one asset by way of a local file and the presentation application. An
// operation typically takes m_lock, settles m_fileAccess and its path, starts the application,
// opens the file and only then calls the wrapper. m_started, m_open and m_openMode record how far
// that has gone, so later calls reuse it and reset undoes just what was done. Operations that
// change the presentation end in writeBack_alreadyLocked, which carries the file's data to the
// asset. Copying names both files by path and does not go through the document's own opening.
constexpr int kOutOfMemory = 1000;
constexpr unsigned kSlideLabelString = 116;

typedef CCthLockGuard<CCthRecursiveLock> tLockGuard;

// A UTF-16 path handed out by getFilePath, disposed at the end of its scope.
class CPathText {
 public:
  CPathText() = default;
  // Two copies would dispose the same text twice.
  CPathText(const CPathText&) = delete;
  CPathText& operator=(const CPathText&) = delete;
  ~CPathText() { uStringDispose(m_units); }
  // Gives the address of the inner pointer, so `&path` fits an output parameter. A second fill
  // would overwrite the first text without disposing it, so each object takes one path.
  unsigned short** operator&() { return &m_units; }
  const unsigned short* units() const { return m_units; }

 private:
  unsigned short* m_units = nullptr;
};

// The number 3 gives "3. ", the module's word, then " 3".
CXString slideLabel(unsigned number) {
  const CXString word = pptModuleString(kSlideLabelString);
  const std::string n = std::to_string(number);
  return CXString((n + ". " + word.getUTF8String() + " " + n).c_str());
}

}  // namespace

int CPowerPointDocument::newObject(IAssetAccess* asset, IAssetAccess* fileAccess, IAssetStoreMgr* manager,
                                   CPowerPointDocument** out) {
  CPowerPointDocument* const made = new (std::nothrow) CPowerPointDocument();
  if (!made) return uerNoError(kOutOfMemory);
  // Fails only for a null asset. The release then drops the sole reference, and `out` is written
  // on success alone.
  if (!made->initialize(asset, fileAccess, manager)) {
    made->Release();
    return 0;
  }
  *out = made;
  return 1;
}

CPowerPointDocument::CPowerPointDocument() : CObjectHeap("CPowerPointDocument") {}

CPowerPointDocument::~CPowerPointDocument() { reset(); }

int CPowerPointDocument::initialize(IAssetAccess* asset, IAssetAccess* fileAccess, IAssetStoreMgr* manager) {
  m_asset = asset;
  m_fileAccess = fileAccess;
  m_manager = manager;
  return asset != nullptr;
}

void CPowerPointDocument::reset() {
  tLockGuard guard(m_lock);
  if (m_application) {
    // The file is closed before the application quits, and both come before m_fileAccess is let go
    // below, because that may delete the temporary file the application has open.
    if (m_open) m_application->Close();
    if (m_started) m_application->QuitApp();
  }
  m_open = 0;
  m_started = 0;
  m_application.reset();
  m_asset = nullptr;
  m_fileAccess = nullptr;
  m_manager = nullptr;
}

int CPowerPointDocument::getAssetAccess(IAssetAccess** out) {
  tLockGuard guard(m_lock);
  if (!guard.locked() || !m_asset) return 0;
  // The reference is added under the lock, so a reset on another thread cannot let go of the asset
  // between the check and the hand-over.
  m_asset->AddRef();
  *out = m_asset;
  return 1;
}

int CPowerPointDocument::getAssetStoreMgr(IAssetStoreMgr** out) {
  tLockGuard guard(m_lock);
  if (!guard.locked() || !m_manager) return 0;
  m_manager->AddRef();
  *out = m_manager;
  return 1;
}

int CPowerPointDocument::getPowerPointVersion(double* version) {
  tLockGuard guard(m_lock);
  if (!guard.locked() || !startPowerPoint_alreadyLocked()) return 0;
  m_application->GetVersion(version);
  return 1;
}

int CPowerPointDocument::getFilePath(unsigned short** path) {
  tLockGuard guard(m_lock);
  return guard.locked() && getFilePath_alreadyLocked(path);
}

int CPowerPointDocument::findFileAccess_alreadyLocked() {
  // The first access found is kept, so later calls work on the same file and make no second
  // temporary copy.
  if (m_fileAccess) return 1;
  if (!m_asset) return 0;
  CInterfacePtr<IUnixFileAssetAccess> file;
  if (m_asset->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&file)) == kcomSuccess) {
    m_fileAccess = m_asset;
    return 1;
  }
  CInterfacePtr<INativeFileAssetAccess> native;
  if (m_asset->QueryInterface(IID_INativeFileAssetAccess, reinterpret_cast<void**>(&native)) == kcomSuccess) {
    // An asset that answers this interface but yields no file access fails here; the temporary
    // copy below is not tried for it.
    return native->getFileAssetAccess(&m_fileAccess) == kcomSuccess && m_fileAccess;
  }
  CInterfacePtr<IAssetAccess> copy;
  if (!m_manager || m_manager->createTempAssetAccessCopy(m_asset, IID_IUnixFileAssetAccess, &copy) != kcomSuccess ||
      !copy) {
    return 0;
  }
  // The wrapper deletes the copy when the document lets go of it.
  if (CFileAccessWrapper::createFileAccessWrapper(copy, 1, &m_fileAccess) != kcomSuccess) {
    copy->deleteAsset();
    return 0;
  }
  return 1;
}

int CPowerPointDocument::getFilePath_alreadyLocked(unsigned short** path) {
  return findFileAccess_alreadyLocked() && !comFailed(getPathFromAsset(m_fileAccess, 0, path));
}

int CPowerPointDocument::showSlide(long slide) {
  // Declared outside the locked block so that the text is still there for the call made after the
  // lock is released.
  CPathText path;
  {
    tLockGuard guard(m_lock);
    if (!guard.locked() || !getFilePath_alreadyLocked(&path)) return 0;
  }
  // Outside the lock, on a wrapper of its own: the wrapper holds no state,
  // and the document's may go with a reset meanwhile.
  CPowerPoint application;
  return application.ShowSlide(path.units(), slide);
}

int CPowerPointDocument::startPowerPoint_alreadyLocked() {
  // One successful start serves the document until reset, which quits the application only when
  // this flag is set.
  if (m_started) return 1;
  if (!m_application) {
    m_application.reset(new (std::nothrow) CPowerPoint());
    if (!m_application) return uerNoError(kOutOfMemory);
  }
  if (!m_application->StartApp()) return 0;
  m_started = 1;
  return 1;
}

int CPowerPointDocument::openDocument_alreadyLocked(int mode) {
  // An opening in mode 0 serves a request for 0 or 1. An opening in mode 1 serves a request for 1,
  // but a request for 0 falls through to be closed and opened again.
  if (m_open && (mode != 0 || m_openMode == 0)) return 1;
  CPathText path;
  // The path comes first, so an asset without a usable file fails before the application is
  // started.
  if (!getFilePath_alreadyLocked(&path) || !startPowerPoint_alreadyLocked()) return 0;
  if (m_open) {
    // Cleared before the call, so that after a failed Close or Open the document counts as closed
    // and the next operation opens it afresh.
    m_open = 0;
    if (!m_application->Close()) return 0;
  }
  if (!m_application->Open(path.units(), mode)) return 0;
  m_open = 1;
  m_openMode = u8(mode);
  return 1;
}

template <class Call>
int CPowerPointDocument::withOpenDocument(int mode, Call call) {
  // The lock is held until `call` returns, so the opening cannot be closed or switched to another
  // mode under it. A successful open also guarantees that m_application is set.
  tLockGuard guard(m_lock);
  return guard.locked() && openDocument_alreadyLocked(mode) && !comFailed(call(*m_application));
}

int CPowerPointDocument::getJPEG(const unsigned short* path, long slide) {
  return withOpenDocument(1, [&](CPowerPoint& application) { return application.GetJPEG(path, slide); });
}

int CPowerPointDocument::getLinks(int slide, CXString* links) {
  return withOpenDocument(1, [&](CPowerPoint& application) { return application.GetLinks(slide, links); });
}

int CPowerPointDocument::getFontNames(int slide, CXString* names) {
  return withOpenDocument(1, [&](CPowerPoint& application) { return application.GetFontNames(slide, names); });
}

int CPowerPointDocument::getSize(int slide, double* height, double* width) {
  return withOpenDocument(1, [&](CPowerPoint& application) { return application.GetSize(slide, height, width); });
}

int CPowerPointDocument::getSlideTextInfo(int slide, CXString* text, CXString* notes) {
  return withOpenDocument(1,
                          [&](CPowerPoint& application) { return application.GetSlideTextInfo(slide, text, notes); });
}

int CPowerPointDocument::deleteSlide(long slide) {
  tLockGuard guard(m_lock);
  // Each step runs only if the one before it succeeded, so the asset is not overwritten from a
  // file whose deletion or save failed.
  return guard.locked() && openDocument_alreadyLocked(0) && m_application->DeleteSlide(slide) &&
         m_application->Save() && writeBack_alreadyLocked();
}

int CPowerPointDocument::createSlideAsFile(long slide, const unsigned short* path) {
  tLockGuard guard(m_lock);
  CPathText own;
  // Only the lowest bit of the wrapper's answer counts: 3 gives 1, while 2 gives 0.
  return guard.locked() && openDocument_alreadyLocked(1) && getFilePath_alreadyLocked(&own) &&
         (m_application->CreateSlideAsFile(own.units(), slide, path) & 1);
}

int CPowerPointDocument::writeBack_alreadyLocked() {
  // With no separate file access there is nothing to carry back, which counts as success.
  if (!m_fileAccess) return 1;
  int same = 0;
  if (comFailed(m_fileAccess->isSameAsset(m_asset, &same))) return 0;
  // When both are the same asset the change is already in place, and copying it onto itself is
  // skipped.
  return same || !comFailed(m_asset->copyFrom(m_fileAccess));
}

// Tries the source as a slide access first and uses its host document. Otherwise a presentation
// gets a new document of its own, with slide ID 0 standing for the whole of it.
int CPowerPointDocument::sourceDocumentOf(IAssetAccess* source, PtrReference<CPowerPointDocument>* document,
                                          long* slideId) {
  CInterfacePtr<IPowerPointAssetAccess> slideAccess;
  CObjectHeap* host = nullptr;
  if (source->QueryInterface(IID_IPowerPointAssetAccess, reinterpret_cast<void**>(&slideAccess)) == kcomSuccess &&
      slideAccess->getHostDocument(&host) == kcomSuccess && host) {
    *document = dynamic_cast<CPowerPointDocument*>(host);
    // The document reference took its own count, so the one from getHostDocument is returned.
    host->Release();
    CSlide slide;
    if (!*document || slideAccess->getSlide(&slide) != kcomSuccess) return 0;
    *slideId = long(slide.slideID);
    return 1;
  }
  if (!CPowerPoint::isPowerPoint(source, 0)) return 0;
  CInterfacePtr<IAssetStoreMgr> manager;
  {
    tLockGuard guard(m_lock);
    if (!guard.locked()) return 0;
    // Taken under the lock because reset may clear m_manager; the local pointer keeps the manager
    // alive for newObject, which runs unlocked.
    manager = m_manager;
  }
  CPowerPointDocument* made = nullptr;
  if (!newObject(source, nullptr, manager, &made)) return 0;
  *document = made;
  made->Release();
  *slideId = 0;
  return 1;
}

int CPowerPointDocument::copyFrom(IAssetAccess* source, CSlide* slide) {
  // Held until the copy is done, since the source document may own the temporary file that
  // sourcePath names.
  PtrReference<CPowerPointDocument> sourceDocument;
  long slideId = 0;
  CPathText sourcePath;
  // The source document's path is taken before this document's lock, never
  // inside it: two documents copying into each other would otherwise each
  // hold its own lock and wait for the other's.
  if (!source || !sourceDocumentOf(source, &sourceDocument, &slideId) || !sourceDocument->getFilePath(&sourcePath)) {
    return 0;
  }
  tLockGuard guard(m_lock);
  CPathText ownPath;
  if (!guard.locked() || !startPowerPoint_alreadyLocked() || !getFilePath_alreadyLocked(&ownPath)) return 0;
  return m_application->CopySlide(slideId, sourcePath.units(), ownPath.units(), CXString(), 1, 0, CXString(), slide) &&
         writeBack_alreadyLocked();
}

int CPowerPointDocument::getSlideIDs(CListOf<CSlide>* slides) {
  tLockGuard guard(m_lock);
  if (!guard.locked()) return 0;
  // Prefers a local file already known, but does not look for one, so reading the list from the
  // asset needs no temporary copy.
  IAssetAccess* const file = m_fileAccess ? static_cast<IAssetAccess*>(m_fileAccess) : m_asset;
  CInterfacePtr<IStructStorage> storage;
  CMSPowerPointReader reader;
  if (file && sstOpenStorage(file, nullptr, 0, nullptr, 0, &storage) == kcomSuccess && storage &&
      reader.initialize(storage) && reader.getSlideList(slides)) {
    return 1;
  }
  // Clears whatever the reader may have added before it failed, so the application's records do
  // not follow a partial list.
  slides->removeAll();
  return openDocument_alreadyLocked(1) && m_application->GetSlideIDs(slides);
}

int CPowerPointDocument::getSlideLists(CListOf<CSlide>* slides, CListOf<CXString>* labels) {
  if (!getSlideIDs(slides)) return 0;
  // Labels are added after any the caller already has in the list. A failed append leaves the
  // earlier ones there.
  for (u32 n = 1; n <= slides->count; ++n) {
    if (!labels->append(slideLabel(n))) return 0;
  }
  return 1;
}
