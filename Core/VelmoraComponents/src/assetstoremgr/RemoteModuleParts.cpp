// The asset-store manager's interface parts for the managers of other
// hosts: the remote list's operations of IAssetStoreMgr and
// IAssetStoreMgrSDK, and IRemoteModule to IRemoteModule8, each forwarded to
// the manager's member of the same name (AssetStoreMgr.h).

#include "CXString.h"
#include "assetstoremgr/AssetStoreMgr.h"

// The operation `name` of the nested part `Part`, answering the result of
// the manager's member `name`.
#define ASM_FORWARD_PART(Part, name, parameters, arguments) \
  tResultCode CAssetStoreFilterMgr::X##Part::name parameters { \
    ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, Part);         \
    return pThis->name arguments;                              \
  }

// Passes calls on the manager's nested interface parts to the manager itself, so that the work is
// written once however many interfaces offer it; doIdle of both IAssetStoreMgr and
// IAssetStoreMgrSDK ends in one member. In each generated method the prologue provides pThis, the
// manager that contains the part, and the member's result is returned unchanged. Class IDs that an
// interface takes by value reach members that take them by reference, which is sound since the
// copy lives until the call returns. The arguments also choose the overload: IRemoteModule8 names
// no server and so reaches the doServerAssetAction that searches for one.
ASM_FORWARD_PART(IAssetStoreMgr, doIdle, (), ())
ASM_FORWARD_PART(IAssetStoreMgr, setPreferredServer, (const CXString& address, const CXString& alternate),
                 (address, alternate))
ASM_FORWARD_PART(IAssetStoreMgr, getRemoteAssetStoreListPack, (IPack * *list), (list))
ASM_FORWARD_PART(IAssetStoreMgr, setRemoteAssetStoreListPack, (IPack * list), (list))
ASM_FORWARD_PART(IAssetStoreMgrSDK, doIdle, (), ())

ASM_FORWARD_PART(IRemoteModule, selectRemoteModule,
                 (_GUID moduleClassID, unsigned short** address, unsigned short** second, unsigned short** third),
                 (moduleClassID, address, second, third))
ASM_FORWARD_PART(IRemoteModule, sendMessage,
                 (unsigned short* server, _GUID moduleClassID, IDataStream* request, IDataStream** reply),
                 (server, moduleClassID, request, reply))
ASM_FORWARD_PART(IRemoteModule, isRemoteModuleAccessible,
                 (unsigned short* server, _GUID moduleClassID, int* accessible), (server, moduleClassID, accessible))
ASM_FORWARD_PART(IRemoteModule, getNextRemoteModule,
                 (_GUID moduleClassID, unsigned short* after, unsigned short** server), (moduleClassID, after, server))
ASM_FORWARD_PART(IRemoteModule3, isAddressLocal, (unsigned short* address, int* local), (address, local))
ASM_FORWARD_PART(IRemoteModule4, openDataStream,
                 (unsigned short* server, _GUID moduleClassID, IDataStream* request, int write, IDataStream** stream),
                 (server, moduleClassID, request, write, stream))
ASM_FORWARD_PART(IRemoteModule5, getRemoteAssetAccess, (IPack * description, IAssetAccess** access),
                 (description, access))
ASM_FORWARD_PART(IRemoteModule6, getRemotePreview, (IPack * assetReference, _GUID previewID, IUnknown** preview),
                 (assetReference, previewID, preview))
ASM_FORWARD_PART(IRemoteModule7, hasUserPermission,
                 (unsigned short* server, unsigned short* catalog, unsigned short* user, const char* permission,
                  int* has),
                 (server, catalog, user, permission, has))
ASM_FORWARD_PART(IRemoteModule8, doServerAssetAction,
                 (IAssetAccess * asset, const _GUID& moduleClassID, IPack* parameters, IAssetAccess** result),
                 (asset, moduleClassID, parameters, result))

#undef ASM_FORWARD_PART

tResultCode CAssetStoreFilterMgr::XIRemoteModule2::getAlternateRemoteModuleAddress(unsigned short* address,
                                                                                    unsigned short** alternate) {
  // Written out because the types differ: the member fills a CXString, while the interface hands
  // out a new UTF-16 text.
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IRemoteModule2);
  *alternate = nullptr;
  CXString found;
  // A null address is passed on as an empty one, so the text is not built from a null pointer.
  const tResultCode result =
      pThis->getAlternateRemoteModuleAddress(address ? CXString(address) : CXString(), &found);
  if (comFailed(result)) return result;
  // The copy can fail after a successful lookup, and the call then fails as well.
  return found.getNewUString(alternate) ? kcomSuccess : kcomFailure;
}
