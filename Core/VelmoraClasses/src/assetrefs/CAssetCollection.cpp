// The base of asset collections and their collection text
// (CAssetCollection.h).

#include "CAssetCollection.h"

#include "CAsset.h"
#include "CAssetReference.h"
#include "CCthLockGuard.h"
#include "CVelmoraSession.h"
#include "IAssetAccess.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "IPack.h"
#include "IURLAssetAccess.h"
#include "assetrefs/AssetAccessSupport.h"
#include "assetrefs/AssetReferenceDocuments.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

// The lock is recursive, so a method that holds it may call another method that takes it on the
// same thread.
typedef CCthLockGuard<CCthRecursiveLock> tGuard;

// Paths are separated by a line feed, which a text made from bytes would
// turn into a carriage return.
constexpr unsigned short kLineFeed = 0x0A;

// The next asset's access, as the file access of a native one.
int nextAccess(CAssetCollection::CIterator* iterator, IAssetAccess** access) {
  // Fails both when the iterator delivers no asset and when the asset's consistency check fails.
  // Callers ask hasNext first, so the end of the list is not mistaken for an error.
  CInterfacePtr<CAsset> asset;
  return iterator->next(&asset) && asset->checkConsistency(nullptr, access);
}

// The POSIX path of `access`; `isFile` false for an asset that is no file.
int pathOfAccess(IAssetAccess* access, CXString* path, bool* isFile) {
  CInterfacePtr<IAssetAccess> file;
  file = access;
  CInterfacePtr<INativeFileAssetAccess> native;
  // A native access only stands for a file, so the file access behind it is fetched and used
  // instead. An access of another kind is tested directly below.
  if (queryAccess(access, IID_INativeFileAssetAccess, native)) {
    file = nullptr;
    if (comFailed(native->getFileAssetAccess(&file)) || !file) return 0;
  }
  CInterfacePtr<IUnixFileAssetAccess> unixFile;
  *isFile = queryAccess(file, IID_IUnixFileAssetAccess, unixFile);
  // Not being a file is an answer and no failure: the result is 1, `isFile` is false and `path` is
  // left untouched.
  if (!*isFile) return 1;
  unsigned short* units = nullptr;
  return takeStoreText(unixFile->getPathname(&units), &units, path);
}

}  // namespace

CAssetCollection::CAssetCollection() : CObjectHeap("AssetCollection") {}

// The qualified call names this class's own reset. The derived part is already destroyed at this
// point, so an override could not be reached from here.
CAssetCollection::~CAssetCollection() { CAssetCollection::reset(); }

CAssetCollection::CIterator::CIterator() : CObjectHeap("AssetCollection::CIterator") {}

int CAssetCollection::initialize(CVelmoraSession* session) {
  tGuard guard(m_lock);
  m_session = session;
  return 1;
}

// Takes the session out of the member under the lock and releases it after unlocking. The release
// may run other code, which must not happen while the lock is held. A second call finds null and
// does nothing.
void CAssetCollection::reset() {
  tGuard guard(m_lock);
  CVelmoraSession* const session = m_session.detach();
  guard.unlock();
  if (session) session->Release();
}

// The session is the one member the base needs, so a missing one means that initialize has not run
// or reset already has. `session` may be null when only the check is wanted.
int CAssetCollection::checkConsistency(CVelmoraSession** session) {
  tGuard guard(m_lock);
  if (!m_session) return uerNoError(kMissingMember);
  // The reference is added while the lock is held, so a reset on another thread cannot release the
  // session in between.
  if (session) (*session = m_session)->AddRef();
  return 1;
}

int CAssetCollection::getVelmoraSession(CVelmoraSession** session) { return checkConsistency(session); }

int CAssetCollection::newAssetObject(CVelmoraSession* session, IAssetAccess* access, CAsset** asset) {
  return CAsset::newObject(session, session, nullptr, access, 1, asset);
}

int CAssetCollection::newAssetObject(CVelmoraSession* session, const CXString& text, const CXString& setName,
                                     CAsset** asset) {
  return CAsset::newObject(session, session, text, setName, 1, asset);
}

// Tries three forms in a fixed order: a list of file paths, a single URL, then a reference
// document. The lock is held throughout, so the three attempts see the same collection as far as
// changes take this lock. In each step a return of 0 is an error, while `applies` false means to
// try the next form.
int CAssetCollection::getAsPathOrXMLAssetReferences(const CXString& setName, CXString* text) {
  *text = CXString();
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  bool applies = false;
  if (!writePathList(text, &applies)) return 0;
  if (applies) return 1;
  if (!writeURL(text, &applies)) return 0;
  if (applies) return 1;
  return writeReferenceList(setName, text);
}

// Writes the paths with a line feed between them and stops at the first asset that is no file.
// Files /a and /b give "/a", a line feed, "/b". An empty collection applies too, with empty text.
// When it does not apply, the text may hold a partial list, which writeURL clears.
int CAssetCollection::writePathList(CXString* text, bool* applies) {
  CInterfacePtr<CIterator> assets;
  if (!iterator(&assets)) return 0;
  bool isFile = true;
  while (isFile && assets->hasNext()) {
    if (!text->isEmpty()) text->append(&kLineFeed, 1);
    CInterfacePtr<IAssetAccess> access;
    CXString path;
    if (!nextAccess(assets, &access) || !pathOfAccess(access, &path, &isFile)) return 0;
    if (isFile) text->append(path);
  }
  *applies = isFile;
  return 1;
}

// Applies only to a collection of exactly one asset with a non-empty URL. The text is cleared
// first because writePathList may have left paths in it.
int CAssetCollection::writeURL(CXString* text, bool* applies) {
  *text = CXString();
  *applies = false;
  CInterfacePtr<CIterator> assets;
  if (!iterator(&assets)) return 0;
  if (!assets->hasNext()) return 1;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IURLAssetAccess> url;
  if (!nextAccess(assets, &access)) return 0;
  if (queryAccess(access, IID_IURLAssetAccess, url) && comFailed(url->getURL(text))) return 0;
  // A second asset rules this form out, so the URL just read is dropped again and the reference
  // list takes over.
  if (assets->hasNext()) *text = CXString();
  *applies = !text->isEmpty();
  return 1;
}

// The form that takes any mix of assets: each one becomes a reference, the reference a pack, and
// the pack an element under the root. One asset that cannot be referenced fails the whole text,
// and nothing is skipped.
int CAssetCollection::writeReferenceList(const CXString& setName, CXString* text) {
  CInterfacePtr<CIterator> assets;
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  if (!iterator(&assets) || !newReferenceDocument(&document, &root)) return 0;
  while (assets->hasNext()) {
    CInterfacePtr<CAsset> asset;
    CInterfacePtr<CAssetReference> reference;
    CInterfacePtr<IPack> pack;
    if (!assets->next(&asset) || !asset->newAssetReference(setName, &reference) || !reference->getAsPack(&pack) ||
        !appendPackElement(document, root, pack))
      return 0;
  }
  return referenceDocumentText(document, text);
}
