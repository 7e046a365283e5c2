// A vault server over a vault folder in a private folder, with its options
// in memory, and requests sent to it as a client sends them: packs written
// into memory streams, answered through handleMessage.

#ifndef VAULT_STORE_TESTS_VAULT_SERVER_FIXTURE_H
#define VAULT_STORE_TESTS_VAULT_SERVER_FIXTURE_H

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "MemoryOptions.h"
#include "ISessionContext.h"
#include "SessionFakes.h"
#include "TestFolder.h"
#include "VaultProtocol.h"
#include "VaultServer.h"
#include "VaultSettings.h"
#include "VaultTestSupport.h"
#include "VaultUtils.h"
#include "comsComponentsFactory.h"
#include "guidToString.h"
#include "intf_IOptions.h"
#include "scSessionContext.h"
#include "uStringUtils.h"

namespace vault_test {

// A user who holds the server permissions named in `serverPermissions`.
class VaultUser : public FakeUserContext {
 public:
  explicit VaultUser(const char* login) : FakeUserContext("U:vault"), login(login) {}
  tResultCode getLoginName(CXString* name) override {
    *name = login;
    return kcomSuccess;
  }
  tResultCode hasServerPermission(const CXString& permission, int* granted) override {
    *granted = 0;
    for (const std::string& held : serverPermissions) {
      if (permission == CXString(held.c_str())) *granted = 1;
    }
    return kcomSuccess;
  }
  const char* login;
  std::vector<std::string> serverPermissions;
};

// The calling thread works as `user` for the length of a scope.
class AsUser {
 public:
  explicit AsUser(IUserContext* user) {
    info.setIUserContext(user);
    void* made = nullptr;
    EXPECT_EQ(1, scCreateSessionContext(&info, &made));
    context = static_cast<ISessionContext*>(made);
    EXPECT_EQ(1, scSetCurrentSessionContext(context));
  }
  ~AsUser() {
    scSetCurrentSessionContext(nullptr);
    if (context) context->Release();
  }
  AsUser(const AsUser&) = delete;
  AsUser& operator=(const AsUser&) = delete;

 private:
  FakeUserInfo info;
  ISessionContext* context = nullptr;
};

class VaultServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    vault = folder.makeFolder("vault");
    options.set(OID_VaultFolder, vault);
    options.set(OID_VaultActivateServer, 1);
    ASSERT_EQ(1, server.initialize(&options));
  }
  // Sends the request; the answer pack when it succeeded, else an empty
  // handle with `ok` false.
  struct Reply {
    bool ok = false;
    unsigned error = 0;
    Pack answer;
  };
  Reply send(Pack& request, int32 id) {
    upkRecPutLong(request.pack, kvkRequestID, id);
    CInterfacePtr<IDataStream> in, out;
    Reply reply;
    EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&in));
    EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&out));
    EXPECT_EQ(1, vuPackToStream(request.pack, in));
    reply.ok = server.handleMessage(in, out) == 1;
    reply.error = takeError();
    u64 size = 0;
    out->getSize(&size);
    if (reply.ok) {
      unsigned char** read = nullptr;
      EXPECT_EQ(1, vuStreamToNewPack(out, &read));
      reply.answer.reset(read);
    } else {
      EXPECT_EQ(0u, size) << "a failed request writes no answer";
    }
    return reply;
  }
  Reply send(int32 id) {
    Pack request;
    return send(request, id);
  }
  // A client's request about the asset `name`, with the header of a current
  // client.
  static Pack about(const std::string& name) {
    Pack request;
    request.putLong(kvkServerVersion, kVaultProtocolVersion).put(kvkUser, "anna").put(kvkName, name);
    return request;
  }
  std::string createAsset(const std::string& name) {
    Pack request = about(name);
    Reply reply = send(request, kVaultCreateNewAsset);
    EXPECT_TRUE(reply.ok) << name << " error " << reply.error;
    return reply.answer.string(kvkName);
  }
  int32 checkIn(const std::string& name, const std::string& comment, int32 date = 100) {
    Pack request = about(name);
    request.put(kvkCheckInUser, "anna").putLong(kvkCheckInDate, date).put(kvkComment, comment);
    Reply reply = send(request, kVaultCreateNewAssetVersion);
    EXPECT_TRUE(reply.ok) << name << " error " << reply.error;
    return reply.answer.longValue(kvkVersion);
  }
  void writeData(const std::string& name, int32 version, const std::string& bytes, bool resource = false) {
    Pack request = about(name);
    request.putLong(kvkVersion, version).putBool(kvkResourceFork, resource).putInt64(kvkPosition, 0).putBytes(
        kvkData, bytes);
    EXPECT_TRUE(send(request, kVaultWriteAssetStream).ok);
  }
  std::string readData(const std::string& name, int32 version, bool resource = false) {
    Pack sizeRequest = about(name);
    sizeRequest.putLong(kvkVersion, version).putBool(kvkResourceFork, resource);
    Reply size = send(sizeRequest, kVaultGetAssetStreamSize);
    if (!size.ok) return "<no file>";
    int64 bytes = 0;
    upkRecGetInt64(size.answer.pack, kvkSize, &bytes);
    Pack request = about(name);
    request.putLong(kvkVersion, version).putBool(kvkResourceFork, resource).putInt64(kvkPosition, 0).putInt64(
        kvkSize, bytes);
    Reply reply = send(request, kVaultReadAssetStream);
    if (!reply.ok) return "<failed>";
    std::string data(size_t(bytes), '\0');
    u32 got = u32(bytes);
    u32 type = 0;
    upkRecGetPtr(reply.answer.pack, kvkData, &type, data.data(), &got);
    return data;
  }
  std::string path(const std::string& relative) const { return folder.path("vault/" + relative); }

  TestFolder folder;
  std::string vault;
  MemoryOptions options;
  CVaultServer server;
};

}  // namespace vault_test

#endif  // VAULT_STORE_TESTS_VAULT_SERVER_FIXTURE_H
