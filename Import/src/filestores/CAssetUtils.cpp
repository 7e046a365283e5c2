// The helpers asset stores share (CAssetUtils.h).

#include "CAssetUtils.h"

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

typedef CInterfacePtr<IAssetAccess> tAccessRef;

// The target's item of the same name as `item`, when there is one.
bool findSameNamed(IAssetAccess* target, IAssetAccess* item, IAssetAccess** out) {
  unsigned short* const name = CAssetUtils::getPreferredName(item);
  if (!name) return false;
  CuerSilentScope silent;
  const bool found = target->findRelatedAssetByName(ID_AssetRelationContains, name, item, out) == kcomSuccess;
  uStringDispose(name);
  return found && *out;
}

// The item of `target` that receives `item`: the same-named one, when the
// options reuse those, else a new one.
bool makeDestination(IAssetAccess* target, IAssetAccess* item, unsigned long long options, IAssetAccess** out) {
  if ((options & kAssetCopyReuseSameNamedItems) && findSameNamed(target, item, out)) return true;
  return target->createRelatedAsset(ID_AssetRelationContains, 0, item, out) == kcomSuccess && *out;
}

bool copyFile(IAssetAccess* destination, IAssetAccess* item, unsigned long long options) {
  CInterfacePtr<IAssetAccess4> copier;
  if (destination->QueryInterface(IID_IAssetAccess4, reinterpret_cast<void**>(&copier)) == kcomSuccess) {
    return copier->copyFrom(item, options) == kcomSuccess;
  }
  return destination->copyFrom(item) == kcomSuccess;
}

}  // namespace

unsigned short* CAssetUtils::getPreferredName(IAssetAccess* asset) {
  unsigned short* name = nullptr;
  CInterfacePtr<IAssetAccess2> named;
  if (asset->QueryInterface(IID_IAssetAccess2, reinterpret_cast<void**>(&named)) == kcomSuccess &&
      named->getAssetOriginalName(&name) == kcomSuccess && name) {
    return name;
  }
  uStringDispose(name);
  name = nullptr;
  if (asset->getNameInContainer(&name) != kcomSuccess) {
    uStringDispose(name);
    return nullptr;
  }
  return name;
}

int CAssetUtils::copyContainerAssetInContainer(int level, IAssetAccess* target, IAssetAccess* source,
                                               unsigned long long options) {
  CInterfacePtr<IAssetParser> parser;
  if (!target || !source || source->openAssetParser(&parser) != kcomSuccess || !parser) return 0;
  for (;;) {
    tAccessRef item;
    _GUID relation = {};
    const tResultCode next = parser->getNextRelatedAsset(&item, &relation);
    if (next == 1) return 1;
    if (next != kcomSuccess || !item) return 0;
    tAccessRef destination;
    if (!makeDestination(target, item, options, &destination)) return 0;
    const bool copied = item->hasDataStream() != 0
                            ? copyContainerAssetInContainer(level + 1, destination, item, options) != 0
                            : copyFile(destination, item, options);
    if (!copied) return 0;
  }
}
