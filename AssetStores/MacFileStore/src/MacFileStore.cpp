// CMacFileStore (MacFileStore.h): registration, the store's field table
// and its clients' requests.

#include "MacFileStore.h"

#include <new>
#include <string>

#include "CXString.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "MacFileAssetRef.h"
#include "MacFileRefPack.h"
#include "ofiFiles.h"
#include "osFileSpec.h"
#include "uerErrors.h"
#include "upkPack.h"

namespace {

constexpr int kOutOfMemory = 1000;
constexpr u32 kShareKey = "UNC "_4cc;
constexpr u32 kUserKey = "USER"_4cc;
constexpr u32 kUTF16Type = "UChr"_4cc;

const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

// The rows after those of the file's location (CFileRefStore.h); type
// code 0 is a string.
const tFieldEntry3 kOwnFields[] = {
    {g_fidCategories, 0, 0x55, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidMacFileType, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidMacFileCreator, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidMacFileServerName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidMacVolumeName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidMacFolderName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidMacFileName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFinderComment, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

// A text of a request: UTF-16 in a 'UChr' item, else UTF-8 bytes that end
// at the item's end or at a NUL within it.
bool requestText(unsigned char** request, u32 key, CXString* text) {
  u32 type = 0, size = 0;
  unsigned char has = 0;
  if (!upkRecHasKey(request, key, &has) || !has || !upkRecGetItemInfo(request, key, &type, &size)) return false;
  if (type == kUTF16Type) return upkRecGetCXString(request, key, text);
  std::string bytes;
  if (!CFileRefStore::requestBytes(request, key, &bytes)) return false;
  text->setFromUTF8(bytes.c_str());
  return true;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CMacFileStore, CFileRefStore)
ORVAN_INTERFACE_PART(CMacFileStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CMacFileStore, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CMacFileStore, IID_ICategoryFieldSupport, ICategoryFieldSupport)
ORVAN_INTERFACE_PART(CMacFileStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CMacFileStore, IID_IAssetStore3, IAssetStore3)
ORVAN_INTERFACE_PART(CMacFileStore, IID_IRemoteHandler, IRemoteHandler)
ORVAN_INTERFACE_PART(CMacFileStore, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CMacFileStore, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(CMacFileStore, IID_IFieldSupport4, IFieldSupport4)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CMacFileStore, CLSID_MacFileStore, "Orvan.AssetStore.MacFile.1",
                          "Orvan Mac OS File AssetStore", 1, kStoreCategories)

CMacFileStore::CMacFileStore() : CFileRefStore(kOwnFields) {}

void CMacFileStore::OnFinalRelease() {
  m_remoteModule = nullptr;
  CFileRefStore::OnFinalRelease();
}

tResultCode CMacFileStore::initialize(IUnknown* host) {
  const tResultCode bound = CFileRefStore::initialize(host);
  CInterfacePtr<IRemoteModule> remote;
  const tResultCode reached =
      host ? host->QueryInterface(IID_IRemoteModule, reinterpret_cast<void**>(&remote)) : kcomNoInterface;
  m_remoteModule = remote;
  return bound == kcomSuccess && reached == kcomSuccess ? kcomSuccess : kcomFailure;
}

CFileRefAssetRef* CMacFileStore::newAssetRef() {
  CMacFileAssetRef* const ref = new (std::nothrow) CMacFileAssetRef(manager(), sharing());
  if (!ref) uerNoError(kOutOfMemory);
  return ref;
}

int CMacFileStore::answerShareRequest(unsigned char** request, unsigned char*** reply) {
  CXString share, user;
  char path[kofiPathBufferSize];
  if (!manager() || !requestText(request, kShareKey, &share) || !requestText(request, kUserKey, &user) ||
      !sharing()->mapToUnixPath(share, path, nullptr)) {
    return 0;
  }
  osFileSpec file(path);
  CInterfacePtr<IAssetAccess> access;
  return manager()->createNativeFileAssetAccess(&file, &access) == kcomSuccess && access &&
         createMacRefPackFromAccess(sharing(), manager(), access, user, reply);
}

int CMacFileStore::answerRequest(unsigned char** request, unsigned char*** reply) {
  if (answerShareRequest(request, reply)) return 1;
  CXString user;
  if (!requestText(request, kUserKey, &user)) user = CXString("");
  std::string local;
  return localPath(request, requestText, &local) &&
         createMacRefPackFromPath(sharing(), m_remoteModule, local.c_str(), user, reply);
}
