// Vault clients talking to the vault store plug-in, created by class ID
// through the component registry, over a vault folder in a private folder:
// requests travel through the in-process remote module to the plug-in's
// remote handlers, which hand them to its server half.

#ifndef VAULT_STORE_TESTS_VAULT_CLIENT_FIXTURE_H
#define VAULT_STORE_TESTS_VAULT_CLIENT_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "COrvanCOM.h"
#include "IAssetStore.h"
#include "IPlugInModule.h"
#include "IRemoteHandler.h"
#include "LoopbackRemoteModule.h"
#include "MemoryOptions.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "VaultClient.h"
#include "VaultSettings.h"
#include "VaultTestSupport.h"
#include "comRegistry.h"
#include "osFileSpec.h"

namespace vault_test {

class VaultClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    options.set(OID_VaultFolder, folder.makeFolder("vault"));
    options.set(OID_VaultActivateServer, 1);
    const osFileSpec module(VAULT_STORE_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&module));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_Vault_Store, IID_IPlugInModule,
                                                               reinterpret_cast<void**>(&plugIn)));
    ASSERT_EQ(kcomSuccess, plugIn->initialize(static_cast<IRemoteModule*>(&remote), &options));
    ASSERT_EQ(kcomSuccess, plugIn->QueryInterface(IID_IRemoteHandler, reinterpret_cast<void**>(&handler)));
    ASSERT_EQ(kcomSuccess, plugIn->QueryInterface(IID_IRemoteHandler2, reinterpret_cast<void**>(&streamHandler)));
    remote.handler = handler;
    remote.streamHandler = streamHandler;
  }
  void TearDown() override {
    handler = nullptr;
    streamHandler = nullptr;
    plugIn = nullptr;
  }
  template <class Interface>
  CInterfacePtr<Interface> as(const _GUID& iid) {
    CInterfacePtr<Interface> part;
    EXPECT_EQ(kcomSuccess, plugIn->QueryInterface(iid, reinterpret_cast<void**>(&part)));
    return part;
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
  LoopbackRemoteModule remote;
  CInterfacePtr<IPlugInModule> plugIn;
  CInterfacePtr<IRemoteHandler> handler;
  CInterfacePtr<IRemoteHandler2> streamHandler;
};

}  // namespace vault_test

#endif  // VAULT_STORE_TESTS_VAULT_CLIENT_FIXTURE_H
