// The services of the action manager's module applications
// (CActionManager.h): choosing the module of a level stored as any module,
// the ZIP packer's output name, a temporary folder per application and the
// clean-up of temporary results.

#include <sys/stat.h>

#include <cerrno>

#include "CActionManager.h"
#include "CGUIDUtils.h"
#include "CNativeModule.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "IPack.h"
#include "IPlugInModule.h"
#include "guidToString.h"
#include "ofiFiles.h"
#include "osFileSpec.h"
#include "ospAppFolders.h"
#include "session/ClassLibraryErrors.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// A level needs a choice of module and nothing can ask for it.
constexpr int kNoModuleSelector = 51008;

constexpr const char* kTemporaryFolderPrefix = "VelmoraAction_";
constexpr const char* kZipFileItem = "ZipFile=";
constexpr const char* kZipPlaceholder = "$ZipTmp$";

unsigned moduleTypeOf(tKindOfModuleList kind) {
  switch (kind) {
    case kProcessorModules:
      return kModuleTypeProcessor;
    case kPackerModules:
      return kModuleTypePacker;
    case kSaverModules:
      return kModuleTypeSaver;
  }
  return 0;
}

const char* stageNameOf(tKindOfModuleList kind) {
  switch (kind) {
    case kProcessorModules:
      return "processor";
    case kPackerModules:
      return "packer";
    case kSaverModules:
      return "saver";
  }
  return "";
}

// The path of a folder given as a native file access; empty for others.
CXString pathOf(IAssetAccess* access) {
  CInterfacePtr<IUnixFileAssetAccess> file;
  unsigned short* path = nullptr;
  if (!access || comFailed(access->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&file))) ||
      comFailed(file->getPathname(&path)) || !path)
    return CXString();
  const CXString text(path);
  uStringDispose(path);
  return text;
}

// The members of a collection result that has no folder of this run.
void deleteMembers(IAssetAccessCollection* members) {
  unsigned count = 0;
  if (comFailed(members->getCount(&count))) return;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IAssetAccess> member;
    if (comFailed(members->get(index, &member)) || !member) continue;
    if (member->hasDataStream() == 0) {
      member->deleteAsset();
    } else {
      const CXString path = pathOf(member);
      if (path.length()) ofiDeleteFolder(path);
    }
  }
}

}  // namespace

// ---- Module selection

void CActionManager::SetShowModuleListDialog(tShowModuleListDialog selector) { showModuleListDialog = selector; }

int CActionManager::GetModuleList(CAppEnv* env, tKindOfModuleList kind,
                                  CStdVector<tModuleSelectorEntry>& candidates) {
  if (!env || !env->assetStoreMgr) return uerNoError(kBadArgument);
  unsigned count = 0;
  if (!candidates.clear() || comFailed(env->assetStoreMgr->countModules(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    tModuleSelectorEntry entry;
    if (comFailed(env->assetStoreMgr->getIndModuleClassID(index, &entry.moduleID)) ||
        comFailed(env->assetStoreMgr->getModule(entry.moduleID, &entry.module)) || !entry.module)
      return 0;
    if (CNativeModule::supportsType(entry.module, moduleTypeOf(kind)) && !candidates.add(entry)) return 0;
  }
  return 1;
}

int CActionManager::AskForModule(tKindOfModuleList kind, int titleStringID, _GUID& moduleID, int* canceledOut) {
  CStdVector<tModuleSelectorEntry> candidates;
  tModuleSelectorEntry chosen;
  if (!GetModuleList(appEnv, kind, candidates)) return 0;
  if (candidates.size() == 1) {
    if (!candidates.get(0, &chosen)) return 0;
  } else if (!showModuleListDialog) {
    CXString stage(stageNameOf(kind));
    return uerNoErrorParam(kNoModuleSelector, &stage);
  } else if (!showModuleListDialog(candidates, &chosen, titleStringID, 1)) {
    setCanceled(canceledOut);
    return 0;
  }
  moduleID = chosen.moduleID;
  return 1;
}

// ---- The ZIP packer's output name

int CActionManager::validateParameters(const _GUID& moduleID, CInterfacePtr<IPackSDK>& parameters) {
  if (!(moduleID == CLSID_ZipPacker) || !parameters) return 1;
  CInterfacePtr<IPack> pack;
  int has = 0;
  CXString text;
  if (comFailed(parameters->QueryInterface(IID_IPack, reinterpret_cast<void**>(&pack))) ||
      comFailed(pack->hasKey("Parm"_4cc, &has)) || (has && comFailed(pack->getString("Parm"_4cc, &text))))
    return 0;
  const CXString item(kZipFileItem);
  const CXString emptyItem = item + CXString("\"\"");
  const int empty = text.indexOf(emptyItem);
  CXString changed;
  if (empty >= 0) {
    const unsigned quote = unsigned(empty) + item.length() + 1;
    changed = text.substring(0, quote) + CXString(kZipPlaceholder) + text.substring(quote, text.length() - quote);
  } else if (text.indexOf(item) < 0) {
    changed = item + CXString("\"") + CXString(kZipPlaceholder) + CXString("\" ") + text;
  } else {
    return 1;
  }
  return !comFailed(pack->putString("Parm"_4cc, changed));
}

// ---- Temporary folders

int CActionManager::createTemporaryFolder(CAppEnv* env, IAssetAccess** folder) {
  *folder = nullptr;
  CXString directory;
  if (!env || !env->assetStoreMgr) return uerNoError(kBadArgument);
  if (!ospGetTempDir(0, &directory)) return 0;
  if (!directory.endsWith(CXString("/"), kStringCompareExact)) directory = directory + CXString("/");
  // Drawing a name and creating the folder are one step: a name already
  // taken (by anyone) makes the next draw.
  CXString path;
  for (;;) {
    _GUID guid;
    CXString text;
    if (!CGUIDUtils::createGUID(&guid) || !guidToString(guid, &text, 1)) return 0;
    path = directory + CXString(kTemporaryFolderPrefix) + text;
    if (::mkdir(path.getUTF8String().c_str(), 0700) == 0) break;
    if (errno != EEXIST) return uerNoError(kcomFailure);
  }
  if (!temporaryFolders.add(path)) {
    ofiDeleteFolder(path);
    return 0;
  }
  osFileSpec location(path);
  if (comFailed(env->assetStoreMgr->createNativeFileAssetAccess(&location, folder)) || !*folder) {
    temporaryFolders.remove(path);
    ofiDeleteFolder(path);
    return 0;
  }
  return 1;
}

void CActionManager::deleteTemporaryFolder(IAssetAccess* folder) {
  if (!folder) return;
  CuerSilentScope silent;
  const CXString path = pathOf(folder);
  if (path.length() && temporaryFolders.contains(path)) {
    ofiDeleteFolder(path);
    temporaryFolders.remove(path);
  }
}

// ---- Clean-up

void CActionManager::deleteAssetAndContainer(tSingleAssetData& entry) {
  if (!entry.isTemporary || !entry.asset) return;
  CuerSilentScope silent;
  CInterfacePtr<IAssetAccess> access;
  if (!entry.asset->checkConsistency(nullptr, &access) || !access) return;
  CInterfacePtr<IAssetAccess> container;
  // Only a folder this run made goes with all its contents: a result a
  // module placed elsewhere takes nothing of its surroundings along.
  if (!comFailed(access->getContainer(&container)) && container &&
      temporaryFolders.contains(pathOf(container))) {
    deleteTemporaryFolder(container);
    return;
  }
  CInterfacePtr<IAssetAccessCollection> members;
  if (!comFailed(access->QueryInterface(IID_IAssetAccessCollection, reinterpret_cast<void**>(&members))))
    deleteMembers(members);
  access->deleteAsset();
}

void CActionManager::deleteAssetsAndContainer(const CStdVector<tSingleAssetData>& entries) {
  for (unsigned index = 0; index < entries.size(); ++index) {
    tSingleAssetData entry;
    if (entries.get(index, &entry)) deleteAssetAndContainer(entry);
  }
}
