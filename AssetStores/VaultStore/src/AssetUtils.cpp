// CAssetUtils (AssetUtils.h): the copy walks the source's parser and makes
// each member's counterpart in the target through the target's own store.

#include "AssetUtils.h"

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// The member's name: its original name where it has one, else its name in
// its container.
bool memberName(IAssetAccess* member, unsigned short** name) {
  CInterfacePtr<IAssetAccess2> named;
  if (member->QueryInterface(IID_IAssetAccess2, reinterpret_cast<void**>(&named)) == kcomSuccess)
    return named->getAssetOriginalName(name) == kcomSuccess;
  return member->getNameInContainer(name) == kcomSuccess;
}

// The member of the same name in the target when there is one, else a new
// one.
bool namedCounterpart(IAssetAccess* target, IAssetAccess* member, IAssetAccess** counterpart) {
  unsigned short* name = nullptr;
  if (!memberName(member, &name)) return false;
  tResultCode found = kcomFailure;
  {
    CuerSilentScope silent;
    found = target->findRelatedAssetByName(ID_AssetRelationContains, name, member, counterpart);
  }
  uStringDispose(name);
  if (found == kcomSuccess && *counterpart) return true;
  return target->createRelatedAsset(ID_AssetRelationContains, 0, member, counterpart) == kcomSuccess && *counterpart;
}

bool copyContent(IAssetAccess* counterpart, IAssetAccess* member, const u64& copyFlags) {
  CInterfacePtr<IAssetAccess4> withFlags;
  if (counterpart->QueryInterface(IID_IAssetAccess4, reinterpret_cast<void**>(&withFlags)) == kcomSuccess)
    return withFlags->copyFrom(member, copyFlags) >= 0;
  return counterpart->copyFrom(member) >= 0;
}

}  // namespace

int CAssetUtils::copyContainerAssetInContainer(int relationFlags, IAssetAccess* target, IAssetAccess* source,
                                               const u64& copyFlags) {
  if (source->hasDataStream() == 0) return 0;
  CInterfacePtr<IAssetParser> parser;
  if (source->openAssetParser(&parser) != kcomSuccess || !parser) return 0;
  for (;;) {
    CInterfacePtr<IAssetAccess> member;
    _GUID relation = {};
    if (parser->getNextRelatedAsset(&member, &relation) != kcomSuccess) return 1;
    if (!member || !(relation == ID_AssetRelationContains)) continue;
    CInterfacePtr<IAssetAccess> counterpart;
    const bool made = (copyFlags & kAssetCopyKeepNames)
                          ? namedCounterpart(target, member, &counterpart)
                          : target->createRelatedAsset(relation, relationFlags, member, &counterpart) == kcomSuccess &&
                                counterpart;
    if (!made) return 0;
    const bool copied = member->hasDataStream() == 0
                            ? copyContent(counterpart, member, copyFlags)
                            : copyContainerAssetInContainer(relationFlags, counterpart, member, copyFlags) != 0;
    if (!copied) return 0;
  }
}
