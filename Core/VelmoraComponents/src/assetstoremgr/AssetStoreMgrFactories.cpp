// The class factories of the asset-store manager's companions: the two
// halves of the remote browsing of a server's file system. They are
// registered with the module so that their class IDs are known; the
// objects come with the remote asset-store managers, and until then a
// factory makes none (creation fails with kcomNoInterface).

#include "COrvanObjectFactory.h"
#include "assetstoremgr/AssetStoreMgr.h"

namespace {

// {9C099437-7092-4798-A478-C47688A9C2A9}
constexpr _GUID CLSID_RemoteFileManagerClient = {
    0x9C099437, 0x7092, 0x4798, {0xA4, 0x78, 0xC4, 0x76, 0x88, 0xA9, 0xC2, 0xA9}};
// {5A3B9466-4FF6-4D56-BEBA-0F70C873D2D9}
constexpr _GUID CLSID_RemoteFileManagerServer = {
    0x5A3B9466, 0x4FF6, 0x4D56, {0xBE, 0xBA, 0x0F, 0x70, 0xC8, 0x73, 0xD2, 0xD9}};

COrvanObjectFactory g_remoteFileManagerClientFactory(nullptr, CLSID_RemoteFileManagerClient,
                                                     "Orvan.gdb.RemoteFileManagerClient.1",
                                                     "Client Remote File Manager", 0, nullptr, 0, nullptr);
COrvanObjectFactory g_remoteFileManagerServerFactory(nullptr, CLSID_RemoteFileManagerServer,
                                                     "Orvan.gdb.RemoteFileManagerServer.1",
                                                     "Remote File Manager Server", 0, nullptr, 0, nullptr);

}  // namespace
