// The saver of CMultiPlatformFileStore (MultiPlatformFileStore.h): copies
// of the input assets in the target folder, through the POSIX file store,
// and the cataloging of the copies; the folder parameters are
// FolderParameter.h's. The asset collections are the class library's.

#include <vector>

#include "CAssetAccessCollections.h"
#include "CItem.h"
#include "FolderParameter.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "MultiPlatformFileStore.h"
#include "OwnedText.h"
#include "uerErrors.h"

namespace {

constexpr u32 kTargetFolderKey = "UPrm"_4cc;
constexpr u32 kOverwriteKey = "OExF"_4cc;
constexpr u32 kCatalogKey = "CatA"_4cc;
constexpr u32 kCatalogParametersKey = "CatS"_4cc;
// Mode 1 of IAssetRef::getAccess: the folder the copies go into.
constexpr int kResolveForWriting = 1;
// The copy options; with kAssetCopyReuseSameNamedItems a folder's contents
// reuse the same-named items of the replaced folder.
constexpr u64 kCopyNew = 1;
constexpr u64 kCopyReplacing = 1 | kAssetCopyReuseSameNamedItems;

// The name a copy of `source` has: the original name where the store
// keeps one.
bool sourceName(IAssetAccess* source, tOwnedText* name) {
  CInterfacePtr<IAssetAccess2> original;
  if (source->QueryInterface(IID_IAssetAccess2, reinterpret_cast<void**>(&original)) == kcomSuccess) {
    return original->getAssetOriginalName(&name->units) == kcomSuccess;
  }
  return source->getNameInContainer(&name->units) == kcomSuccess;
}

// Deletes the files made of the entries `listed` from `first` on and
// empties the output.
void deleteCreated(IAssetAccessRecordItemMap* output, unsigned first, const std::vector<bool>& listed) {
  for (unsigned index = 0; index < listed.size(); ++index) {
    CInterfacePtr<IAssetAccess> copy;
    if (listed[index] && output->get(first + index, &copy, nullptr) == kcomSuccess && copy) copy->deleteAsset();
  }
  output->removeAll();
}

// Runs the cataloging action on the copies when the parameters ask for it;
// what it says and whether it succeeds leave the save as it is.
void catalogCopies(IAssetAction* cataloging, IPackSDK* parameters, IAssetAccessCollection2* copies) {
  int wanted = 0;
  if (!packHasKey(parameters, kCatalogKey) || parameters->getBool(kCatalogKey, &wanted) != kcomSuccess || !wanted) return;
  CuerSilentScope silent;
  CInterfacePtr<IPackSDK> catalogParameters;
  if (packHasKey(parameters, kCatalogParametersKey) &&
      parameters->getPack(kCatalogParametersKey, &catalogParameters) != kcomSuccess) {
    catalogParameters = nullptr;
  }
  cataloging->doAssetAction(copies, catalogParameters, 0, nullptr);
}

}  // namespace

int CMultiPlatformFileStore::getAssetRefFromPack(IAssetStore* store, IPackSDK* pack, u32 key, IAssetRef** out) {
  return readFolderParameter(m_manager, store, pack, key, out);
}

int CMultiPlatformFileStore::putAssetRefToPack(IAssetRef* ref, u32 key, IPackSDK* pack) {
  return writeFolderParameter(ref, key, pack);
}

bool CMultiPlatformFileStore::saveCopy(IAssetAccessRecordItemMap* inputMap, unsigned index, IAssetAccess* folder,
                                       bool overwrite, IAssetAccessRecordItemMap* outputMap,
                                       std::vector<bool>* listed) {
  CInterfacePtr<IAssetAccess> source;
  CItem* item = nullptr;
  if (inputMap->get(index, &source, &item) != kcomSuccess || !source) {
    if (item) item->Release();
    return false;
  }
  CInterfacePtr<IAssetAccess> target;
  if (overwrite) {
    tOwnedText name;
    if (sourceName(source, &name)) {
      // A name that is not there yet is no error of the action.
      CuerSilentScope silent;
      folder->findRelatedAssetByName(ID_AssetRelationContains, name.units, source, &target);
    }
  }
  const bool created = !target;
  bool saved = target || (folder->createRelatedAsset(ID_AssetRelationContains, 0, source, &target) == kcomSuccess &&
                          target);
  if (saved && outputMap->append(target, item) != kcomSuccess) {
    if (created) target->deleteAsset();
    saved = false;
  }
  if (item) item->Release();
  if (!saved) return false;
  listed->push_back(created);
  CInterfacePtr<IAssetAccess4> copier;
  if (target->QueryInterface(IID_IAssetAccess4, reinterpret_cast<void**>(&copier)) == kcomSuccess) {
    return copier->copyFrom(source, overwrite ? kCopyReplacing : kCopyNew) == kcomSuccess;
  }
  return target->copyFrom(source) == kcomSuccess;
}

tResultCode CMultiPlatformFileStore::saveCopies(IAssetAccessCollection2* input, IAssetAction* cataloging,
                                                IPackSDK* parameters, IAssetAccessCollection2* output) {
  CInterfacePtr<IAssetStore> posix;
  if (posixStore(IID_IAssetStore, true, reinterpret_cast<void**>(&posix)) != kcomSuccess) return kcomFailure;
  CInterfacePtr<IAssetRef> folderRef;
  CInterfacePtr<IAssetAccess> folder;
  if (!getAssetRefFromPack(posix, parameters, kTargetFolderKey, &folderRef) ||
      folderRef->getAccess(kResolveForWriting, nullptr, &folder) != kcomSuccess || !folder) {
    return kcomFailure;
  }
  CInterfacePtr<IAssetAccessCollection2> ownOutput;
  if (!output) {
    if (!CAssetCollection2::newObject(&ownOutput)) return kcomFailure;
    output = ownOutput;
  }
  int overwrite = 0;
  CInterfacePtr<IAssetAccessRecordItemMap> inputMap;
  CInterfacePtr<IAssetAccessRecordItemMap> outputMap;
  unsigned count = 0;
  unsigned firstListed = 0;
  if ((packHasKey(parameters, kOverwriteKey) && parameters->getBool(kOverwriteKey, &overwrite) != kcomSuccess) ||
      output->QueryInterface(IID_IAssetAccessRecordItemMap, reinterpret_cast<void**>(&outputMap)) != kcomSuccess ||
      outputMap->getCount(&firstListed) != kcomSuccess) {
    return kcomFailure;
  }
  // Whether each entry this action listed in the output is a file it made:
  // only those go when it fails, never a same-named file that was there
  // before.
  std::vector<bool> listed;
  bool saved = input &&
               input->QueryInterface(IID_IAssetAccessRecordItemMap, reinterpret_cast<void**>(&inputMap)) ==
                   kcomSuccess &&
               inputMap->getCount(&count) == kcomSuccess;
  for (unsigned index = 0; saved && index < count; ++index)
    saved = saveCopy(inputMap, index, folder, overwrite != 0, outputMap, &listed);
  if (!saved) {
    deleteCreated(outputMap, firstListed, listed);
    return kcomFailure;
  }
  int copies = 0;
  if (output->getCount(&copies) != kcomSuccess) return kcomFailure;
  if (copies > 0 && cataloging) catalogCopies(cataloging, parameters, output);
  return kcomSuccess;
}
