// Moving asset references onto other hosts (CAssetReference.h).

#include "CAsset.h"
#include "CAssetReference.h"
#include "CCthLockGuard.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

constexpr u32 kLevelKey = "Levl"_4cc;
constexpr u32 kLongType = "Long"_4cc;

// The greatest 'Levl' of the pack form's records; -1 when none has one.
int greatestLevel(IPack* list) {
  unsigned count = 0;
  int greatest = -1;
  if (!succeeded(list->countItems(&count))) return greatest;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> record;
    u32 type = 0, size = 0;
    int has = 0, level = 0;
    if (succeeded(list->getIndPack(index, &record)) && succeeded(record->hasKey(kLevelKey, &has)) && has &&
        succeeded(record->getItemInfo(kLevelKey, &type, &size)) && type == kLongType && size == 4 &&
        succeeded(record->getLong(kLevelKey, &level)) && level > greatest)
      greatest = level;
  }
  return greatest;
}

// Appends to `target` the records of `source` from level `first` on, their
// levels moved by `shift`; every record must have a level.
int appendMovedRecords(IPack* source, IPack* target, int first, int shift) {
  unsigned count = 0;
  if (!succeeded(source->countItems(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> record;
    int level = 0;
    if (!succeeded(source->getIndPack(index, &record)) || !succeeded(record->getLong(kLevelKey, &level))) return 0;
    if (level < first) continue;
    if (!succeeded(record->putLong(kLevelKey, level + shift)) || !succeeded(target->appendPack(record))) return 0;
  }
  return 1;
}

}  // namespace

int CAssetReference::rehost(CAssetReference* newHost, int first, int shift) {
  CInterfacePtr<IPack> own, hosted;
  if (!getAsPack(&own) || !newHost->getAsPack(&hosted) || !appendMovedRecords(own, hosted, first, shift)) return 0;
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!initializeFromPack(hosted)) return 0;
  CAsset* const asset = m_asset.detach();
  guard.unlock();
  if (asset) asset->Release();
  return 1;
}

int CAssetReference::replaceHostAssetReferenceParts(CAssetReference* newHost) {
  CInterfacePtr<IPack> own, hosted;
  if (!getAsPack(&own) || !newHost->getAsPack(&hosted)) return 0;
  const int innermost = greatestLevel(own);
  return rehost(newHost, innermost, greatestLevel(hosted) + 1 - innermost);
}

int CAssetReference::replaceHostAssetReference(CAssetReference* oldHost, CAssetReference* newHost) {
  CInterfacePtr<IPack> oldPack, newPack;
  if (!oldHost->getAsPack(&oldPack) || !newHost->getAsPack(&newPack)) return 0;
  const int oldDepth = greatestLevel(oldPack);
  return rehost(newHost, oldDepth + 1, greatestLevel(newPack) - oldDepth);
}
