// The asset helper's operations on single asset accesses (CAssetHelper.h):
// names, the content digest, creating, copying and moving into containers,
// and the version operations. The side-car rules are in
// AssetHelperSideCars.cpp.

#include "CAssetHelper.h"

#include "CInterfacePtr.h"
#include "CUserContext.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IAssetAccessVersions.h"
#include "IDataStream.h"
#include "MD5.h"
#include "assetrefs/AssetAccessSupport.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

// The amount read from the stream at a time. The buffer of this size lies on the stack, so a much
// larger value would burden the thread's stack.
constexpr u64 kDigestBlock = 8192;

// The login name of the session's user, as the versioned stores record it.
int loginNameOf(CVelmoraSession* session, CXString* name) {
  CInterfacePtr<CUserContext> user;
  return session->getUserContext(&user) && user->getLoginName(name);
}

// Without a model folder: the new asset is made in `place` after `model`.
int createInPlace(IAssetAccess* place, IAssetAccess* model, IAssetAccess** out) {
  return succeeded(place->createRelatedAsset(ID_AssetRelationContains, 0, model, out));
}

// The copy's target: `destination` itself, or a new asset in it.
int targetFor(CVelmoraSession* session, IAssetAccess* destination, int isContainer, IAssetAccess* source,
              CInterfacePtr<IAssetAccess>& target) {
  if (!isContainer) {
    target = destination;
    return 1;
  }
  return CAssetHelper::createContainedAsset(session, destination, source, 0, &target);
}

// The caller takes over the reference if it asked for one. Otherwise `target` keeps it and
// releases it at the end of the calling method.
int handOut(CInterfacePtr<IAssetAccess>& target, IAssetAccess** out) {
  if (out) *out = target.detach();
  return 1;
}

}  // namespace

// Prefers the original name, which an access may offer through IAssetAccess2, and falls back to
// the name in the container. The first attempt is silent, because its failure is expected and has
// a replacement.
int CAssetHelper::getOriginalName(IAssetAccess* asset, CXString* name) {
  CInterfacePtr<IAssetAccess2> original;
  unsigned short* units = nullptr;
  if (queryAccess(asset, IID_IAssetAccess2, original)) {
    CuerSilentScope silent;
    // The address of `units` is passed, not its value. C++ does not promise that the first
    // argument is evaluated before the second, so the value could be read before the call has set
    // it.
    if (takeStoreText(original->getAssetOriginalName(&units), &units, name)) return 1;
  }
  return takeStoreText(asset->getNameInContainer(&units), &units, name);
}

int CAssetHelper::getIAssetAccessName(IAssetAccess* asset, CXString* name) { return getOriginalName(asset, name); }

// Computes the MD5 digest of the asset's data as text. The stream is read in blocks, so memory use
// does not grow with the asset. An empty asset skips the loop and yields the digest of zero bytes.
int CAssetHelper::buildIAssetAccessContentMD5(IAssetAccess* asset, CXString* digest) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  // The position is set to 0 because the digest has to cover the content from its first byte,
  // wherever the stream stands.
  if (!succeeded(asset->getDataStream(0, &stream)) || !stream || !succeeded(stream->getSize(&size)) ||
      !succeeded(stream->setPos(0)))
    return 0;
  tMD5Context context;
  MD5Init(&context);
  char block[kDigestBlock];
  for (u64 left = size; left > 0;) {
    // The last block is cut to what is left. A size of 20000 gives reads of 8192, 8192 and 3616
    // bytes.
    const u64 count = left < kDigestBlock ? left : kDigestBlock;
    if (!succeeded(stream->read(block, count))) return 0;
    MD5Update(&context, block, int(count));
    left -= count;
  }
  unsigned char bytes[16];
  MD5Final(bytes, &context);
  // 16 bytes print as 32 hexadecimal digits, and the last place is for the terminating zero.
  char printed[33];
  MD5Print(printed, bytes);
  *digest = CXString(printed);
  return 1;
}

// Asks for a separate metadata container first and otherwise takes the asset's own. Only
// kcomSuccess counts as found, so another success code also leads to the fallback.
int CAssetHelper::getSideCarContainer(IAssetAccess* asset, IAssetAccess** container) {
  CInterfacePtr<IAssetAccess4> access4;
  if (queryAccess(asset, IID_IAssetAccess4, access4) && access4->getExternalMetadataContainer(container) == kcomSuccess)
    return 1;
  return asset->getContainer(container) == kcomSuccess;
}

// Creates a new asset in `container`, modelled on `model`. A versioned container needs the user's
// login name for this and is served first; that branch does not look at `useModelFolder`. Without
// a session the container is treated as a plain one.
int CAssetHelper::createContainedAsset(CVelmoraSession* session, IAssetAccess* container, IAssetAccess* model,
                                       int useModelFolder, IAssetAccess** out) {
  CInterfacePtr<IAssetAccessVersions2> versioned;
  if (session && queryAccess(container, IID_IAssetAccessVersions2, versioned)) {
    CXString login;
    if (!loginNameOf(session, &login)) return 0;
    const CUTF16Text user(login);
    return succeeded(versioned->createRelatedAsset(ID_AssetRelationContains, 0, model, user.get(), out));
  }
  CInterfacePtr<IAssetAccess> place(container);
  CInterfacePtr<IAssetAccess> modelFolder;
  if (model && useModelFolder && model->getContainer(&modelFolder) == kcomSuccess && modelFolder) {
    CInterfacePtr<IAssetAccess> folder;
    // If the folder cannot be made, `place` remains the container and the asset is created there
    // directly. The folder is a wish and not a condition.
    if (createInPlace(container, modelFolder, &folder)) place = folder;
  }
  return createInPlace(place, model, out);
}

// Copies `source` into a new asset in `destination` or, if `isContainer` is 0, onto `destination`
// itself. A target that could not be filled is deleted, and this includes a destination that was
// passed in directly.
int CAssetHelper::copyIAssetAccess(CVelmoraSession* session, IAssetAccess* destination, int isContainer,
                                   IAssetAccess* source, IAssetAccess** out) {
  CInterfacePtr<IAssetAccess> target;
  if (!targetFor(session, destination, isContainer, source, target)) return 0;
  if (!succeeded(target->copyFrom(source))) {
    target->deleteAsset();
    return 0;
  }
  return handOut(target, out);
}

// Tries the store's own move first and otherwise copies and then deletes the source. The silent
// scope covers the first attempt, since its failure only leads to the second.
int CAssetHelper::moveIAssetAccess(CVelmoraSession* session, IAssetAccess* destination, int isContainer,
                                   IAssetAccess* source, IAssetAccess** out) {
  CInterfacePtr<IAssetAccess> target;
  if (!targetFor(session, destination, isContainer, source, target)) return 0;
  CInterfacePtr<IAssetAccess2> mover;
  if (queryAccess(target, IID_IAssetAccess2, mover)) {
    CuerSilentScope silent;
    if (mover->moveFrom(source) == kcomSuccess) return handOut(target, out);
  }
  // The source is deleted only after the copy has succeeded. If that deletion fails, the new copy
  // is removed again, so the asset does not end up in both places.
  if (!succeeded(target->copyFrom(source)) || !succeeded(source->deleteAsset())) {
    target->deleteAsset();
    return 0;
  }
  return handOut(target, out);
}

// Stores the working copy as a new version and then deletes it unless it is to be kept. The order
// matters, as the check-in reads from the working copy. A 0 can also come from the deletion alone,
// when the version has already been stored.
int CAssetHelper::checkinIAssetAccess(IAssetAccess* versioned, IAssetAccess* workingCopy, u32 version,
                                      const CXString& loginName, const CXString& comment, int keepWorkingCopy) {
  CInterfacePtr<IAssetAccessVersions> versions;
  if (!queryAccess(versioned, IID_IAssetAccessVersions, versions)) return 0;
  const CUTF16Text login(loginName);
  const CUTF16Text text(comment);
  if (!succeeded(versions->checkIn(workingCopy, version, login.get(), text.get()))) return 0;
  return keepWorkingCopy ? 1 : succeeded(workingCopy->deleteAsset());
}

int CAssetHelper::undoCheckoutIAssetAccess(IAssetAccess* versioned, IAssetAccess* workingCopy, const CXString&,
                                           int keepWorkingCopy) {
  CInterfacePtr<IAssetAccessVersions> versions;
  if (!queryAccess(versioned, IID_IAssetAccessVersions, versions) || !succeeded(versions->undoCheckOut())) return 0;
  // The checkout is already undone here, so removing the working copy is only tidying up. Its
  // failure is neither reported nor returned, and a null working copy is allowed.
  if (!keepWorkingCopy && workingCopy) {
    CuerSilentScope silent;
    workingCopy->deleteAsset();
  }
  return 1;
}
