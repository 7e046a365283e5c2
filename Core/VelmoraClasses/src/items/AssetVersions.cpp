// Assets (CAsset.h): the versions of a versioned store: the check-in record
// of the version in use, choosing the version and listing them.

#include "CAsset.h"
#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IAssetAccessVersions.h"
#include "assetrefs/AssetAccessSupport.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

constexpr int kNoVersions = 142;

// The access's versions; error 142 when its store keeps none.
int versionsOf(IAssetAccess* access, CInterfacePtr<IAssetAccessVersions>& versions) {
  return queryAccess(access, IID_IAssetAccessVersions, versions) ? 1 : uerNoError(kNoVersions);
}

struct tVersionInfo {
  u32 date = 0;
  CXString user;
  CXString comment;
};

int readVersionInfo(IAssetAccessVersions* versions, tVersionInfo* info) {
  unsigned short* user = nullptr;
  unsigned short* comment = nullptr;
  const tResultCode result = versions->getVersionInfo(&info->date, &user, &comment);
  return takeStoreText(result, &user, &info->user) & takeStoreText(result, &comment, &info->comment);
}

int readThumbnail(IAssetAccessVersions* versions, CStdArray<unsigned char>* thumbnail) {
  CInterfacePtr<IAssetAccessVersions3> thumbnails;
  u32 version = 0;
  u32 size = 0;
  if (!succeeded(versions->getVersion(&version)) || !queryAccess(versions, IID_IAssetAccessVersions3, thumbnails) ||
      !succeeded(thumbnails->getThumbnailDataSize(version, &size)) || !thumbnail->initialize(size))
    return 0;
  return size == 0 || succeeded(thumbnails->getThumbnailData(version, thumbnail->elements, size, &size));
}

}  // namespace

int CAsset::getCheckinInformation(unsigned int* date, CXString* user, CXString* comment,
                                  CStdArray<unsigned char>* thumbnail) {
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IAssetAccessVersions> versions;
  tVersionInfo info;
  if (!checkConsistency(nullptr, &access) || !versionsOf(access, versions) || !readVersionInfo(versions, &info))
    return 0;
  if (date) *date = info.date;
  if (user) *user = info.user;
  if (comment) *comment = info.comment;
  return !thumbnail || readThumbnail(versions, thumbnail);
}

int CAsset::setCheckinInformation(const unsigned int* date, const CXString* user, const CXString* comment) {
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IAssetAccessVersions> versions;
  tVersionInfo info;
  if (!checkConsistency(nullptr, &access) || !versionsOf(access, versions) || !readVersionInfo(versions, &info))
    return 0;
  if (date) info.date = *date;
  if (user) info.user = *user;
  if (comment) info.comment = *comment;
  const CUTF16Text userText(info.user);
  const CUTF16Text commentText(info.comment);
  return succeeded(versions->setVersionInfo(info.date, userText.get(), commentText.get()));
}

int CAsset::supportsVersioning(int* result) { return isOfType(IID_IAssetAccessVersions, result); }

int CAsset::useVersion(unsigned int version, unsigned int* previous) {
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IAssetAccessVersions> versions;
  if (!checkConsistency(nullptr, &access) || !versionsOf(access, versions)) return 0;
  if (previous && !succeeded(versions->getVersion(previous))) return 0;
  return succeeded(versions->useVersion(version));
}

int CAsset::getVersionNumbers(CStdVector<unsigned int>* out) {
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IAssetAccessVersions> versions;
  u32 inUse = 0;
  u32 count = 0;
  if (!checkConsistency(nullptr, &access) || !versionsOf(access, versions) || !out->clear() ||
      !succeeded(versions->getVersion(&inUse)) || !succeeded(versions->countVersions(&count)))
    return 0;
  for (u32 index = 0; index < count; ++index) {
    u32 version = 0;
    if (!succeeded(versions->getIndVersion(index, &version)) || !out->add(version)) return 0;
  }
  return succeeded(versions->useVersion(inUse));
}
