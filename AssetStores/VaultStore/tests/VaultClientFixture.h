// Vault clients talking to a vault store's server half over a vault folder
// in a private folder, through the in-process remote module.

#ifndef VAULT_STORE_TESTS_VAULT_CLIENT_FIXTURE_H
#define VAULT_STORE_TESTS_VAULT_CLIENT_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "IRemoteHandler.h"
#include "LoopbackRemoteModule.h"
#include "MemoryOptions.h"
#include "TestFolder.h"
#include "VaultClient.h"
#include "VaultServer.h"
#include "VaultSettings.h"
#include "VaultTestSupport.h"

namespace vault_test {

// The server half as the store component hands requests to it.
class ServerHalf : public IRemoteHandler, public IRemoteHandler2 {
 public:
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode handleMessage(_GUID, unsigned short*, IDataStream* request, IDataStream* answer) override {
    return server.handleMessage(request, answer) ? kcomSuccess : kcomFailure;
  }
  tResultCode handleOpenDataStream(_GUID module, unsigned short* address, IDataStream* request, int write,
                                   IDataStream** stream) override {
    return server.handleOpenDataStream(module, address, request, write, stream) ? kcomSuccess : kcomFailure;
  }
  CVaultServer server;
};

class VaultClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    options.set(OID_VaultFolder, folder.makeFolder("vault"));
    options.set(OID_VaultActivateServer, 1);
    ASSERT_EQ(1, half.server.initialize(&options));
    remote.handler = &half;
    remote.streamHandler = &half;
  }
  // A client of the user "anna" on "vault.example", naming `asset`.
  CVaultClient client(const std::string& asset = std::string()) {
    CVaultClient made;
    made.initialize(&remote, &options);
    made.setServerName(text("vault.example"));
    made.setUserName(text("anna"));
    made.setAssetName(text(asset));
    return made;
  }
  // A new asset with one version holding `data`; its folder name.
  std::string storedAsset(const std::string& name, const std::string& data) {
    CVaultClient folderClient = client();
    CXString subDir, created = text(name);
    EXPECT_EQ(1, folderClient.createNewAsset(&subDir, &created));
    CVaultClient asset = client(created.getUTF8String());
    EXPECT_EQ(1, asset.createNewAssetVersion(100, text("anna"), text("first")));
    CInterfacePtr<IDataStream> stream;
    EXPECT_EQ(kcomSuccess, asset.openAssetStream(false, 1, &stream));
    if (stream) {
      EXPECT_EQ(kcomSuccess, stream->write(data.data(), data.size()));
      EXPECT_EQ(kcomSuccess, stream->flush());
    }
    remote.clear();
    return created.getUTF8String();
  }
  static std::string readAll(IDataStream* stream) {
    u64 size = 0;
    stream->getSize(&size);
    std::string bytes(size_t(size), '\0');
    stream->setPos(0);
    return stream->read(bytes.data(), size) == kcomSuccess ? bytes : "<failed>";
  }

  TestFolder folder;
  MemoryOptions options;
  ServerHalf half;
  LoopbackRemoteModule remote;
};

}  // namespace vault_test

#endif  // VAULT_STORE_TESTS_VAULT_CLIENT_FIXTURE_H
