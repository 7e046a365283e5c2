// The class factories of the asset-store manager's companions: the proxy
// and server object of another host's manager, the filter manager's server
// object. They are registered with the module so that their class IDs are
// known; the objects come with the remote asset-store managers, and until
// then a factory makes none (creation fails with kcomNoInterface).

#include "COrvanObjectFactory.h"
#include "assetstoremgr/AssetStoreMgr.h"

namespace {

// {8F579071-66EF-11D5-A0CF-0080AD783050}
constexpr _GUID CLSID_AssetStoreMgrServer = {
    0x8F579071, 0x66EF, 0x11D5, {0xA0, 0xCF, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
// {A61EBAF1-6721-11D5-A0D1-0080AD783050}
constexpr _GUID CLSID_FilterMgrServer = {0xA61EBAF1, 0x6721, 0x11D5, {0xA0, 0xD1, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};

COrvanObjectFactory g_assetStoreMgrClientFactory(nullptr, CLSID_AssetStoreMgrClient, "Orvan.gdb.AssetStoreMgrClient.1",
                                                 "AssetStore Manager (Client)", 0, nullptr, 0, nullptr);
COrvanObjectFactory g_assetStoreMgrServerFactory(nullptr, CLSID_AssetStoreMgrServer, "Orvan.AssetStoreMgrServer.1",
                                                 "Orvan AssetStore Manager Server", 0, nullptr, 0, nullptr);
COrvanObjectFactory g_filterMgrServerFactory(nullptr, CLSID_FilterMgrServer, "Orvan.FilterMgrServer.1",
                                             "Orvan Filter Manager Server", 0, nullptr, 0, nullptr);

}  // namespace
